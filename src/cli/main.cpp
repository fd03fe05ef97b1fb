#include <iostream>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::cerr << "usage: fssreg-cli [--home DIR] [--yes|--no] COMMAND ...\n";
  return 2;
}
