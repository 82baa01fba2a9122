// Headless command line of the migration wizard.
#include <cstring>
#include <iostream>

namespace {

void PrintHelp() {
  std::cout <<
      "tk7import: Import von TK7 + PK2 ohne Fenster\n"
      "\n"
      "Aufruf: tk7import [Optionen]\n"
      "  --help          diese Hilfe\n";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
  }
  PrintHelp();
  return 2;
}
