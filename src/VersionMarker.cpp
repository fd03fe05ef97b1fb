// Compiled into every executable of the program (an interface source of
// fssreg_core): the file version of the build as a marked text that
// FileVersionText finds in the executable file, since an ELF file has no
// version resource of its own.
#define FSSREG_STR2(x) #x
#define FSSREG_STR(x) FSSREG_STR2(x)

namespace {
[[gnu::used]] volatile const char kFileVersionMarker[] =
    "\0FSSREG-FILEVERSION:" FSSREG_STR(FSSREG_VERSION_MAJOR) "." FSSREG_STR(
        FSSREG_VERSION_MINOR) "." FSSREG_STR(FSSREG_VERSION_PATCH) "." FSSREG_STR(FSSREG_VERSION_TWEAK) "\0";
}  // namespace
