#pragma once
#include <string>

#include "util/Date.h"

namespace fssreg {

// The file version of an executable as "MAJOR.MINOR.RELEASE" (the build number
// left out), read from the version marker every executable of the program
// carries; empty when the file has no marker or cannot be read.
std::string FileVersionText(const std::string& path);

// The date of the last modification of the running executable (local time);
// a null date when it cannot be read.
Date ExeFileDate();

}  // namespace fssreg
