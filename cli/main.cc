// Program entry point.
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "compare/memory_limit.h"
#include "cli/program.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early makes a write fail, and the program exit 2
  // quietly (through git, 0), instead of being killed by the signal.
  signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  environment env{fd_reader(STDIN_FILENO), isatty(STDIN_FILENO) == 1, memory_limit(),
                  isatty(STDOUT_FILENO) == 1};
  return program(std::vector<std::string>(argv + 1, argv + argc), env, std::cout, std::cerr);
}
