// Program entry point.
#include <iostream>

#include "cli/program.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return program(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
