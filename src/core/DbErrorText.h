#pragma once
#include <exception>
#include <string>

namespace fssreg {

// The text a command shows for an error it ends with. Two database failures
// are named in the system's words first, the server's own text following on
// the next line:
//  - a lock conflict (another copy of the program changes the same records; the
//    write transaction does not wait): "Данные регистра изменяет другая копия
//    программы. Изменения этой команды отменены, повторите её позже."
//  - a connection the server ended or the network lost: "Связь с сервером базы
//    данных регистра прервана. Изменения этой команды отменены."
// Any other error gives its own text.
std::string DbErrorText(const std::exception& error);

}  // namespace fssreg
