// The command-line driver: read the three input lists, make the one request, write the report.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "model/forest.h"
#include "model/records.h"

/// The three lists read from the input.
struct input {
  forest src;
  forest dst;
  ints lines;
};

/// Reads and checks the input. On bad input returns nothing and sets error to a
/// one-line description (without the "mathdiff: error: " prefix).
std::optional<input> read_input(std::istream& in, std::string& error);

/// The report for a script: the cost line and the Insert, Modify and Delete sections.
std::string report(const var& v);

/// The whole program: input from in, report to out, errors to err. Returns the exit
/// status: 0 with a report, 2 with one error line and nothing on out.
int run(std::istream& in, std::ostream& out, std::ostream& err);
