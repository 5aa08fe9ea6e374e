// The command line: token lists on standard input, or two MathML files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// The whole program for the arguments after the program name. Returns the exit
/// status: 0 on success, 2 on a usage error or an error in the input.
int program(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);
