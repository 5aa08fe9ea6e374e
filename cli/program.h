// The command line: token lists on standard input, or two MathML files.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "compare/read.h"

/// What the program runs with besides its arguments.
struct environment {
  read_fn in;                   // standard input
  bool in_is_terminal = false;   // standard input is a terminal
  std::size_t memory = 0;        // the memory budget in bytes; 0: no limit
  bool out_is_terminal = false;  // standard output is a terminal (for --color=auto)
};

/// The whole program for the arguments after the program name. Returns the exit
/// status: 0 on success (with --exit-code: 0 when equal, 1 when they differ), 2 on a
/// usage error or an error in the input.
int program(const std::vector<std::string>& args, const environment& env, std::ostream& out,
            std::ostream& err);

/// What --help writes.
std::string help_text();
