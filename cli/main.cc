// Program entry point.
#include <unistd.h>

#include <iostream>

#include "compare/memory_limit.h"
#include "cli/program.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  environment env{fd_reader(STDIN_FILENO), isatty(STDIN_FILENO) == 1, memory_limit(),
                  isatty(STDOUT_FILENO) == 1};
  return program(std::vector<std::string>(argv + 1, argv + argc), env, std::cout, std::cerr);
}
