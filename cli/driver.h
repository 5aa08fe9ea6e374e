// The command-line driver: read the three input lists, make the one request, write the report.
#pragma once

#include <cstddef>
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

constexpr int exit_ok = 0;
constexpr int exit_error = 2;

/// How a result is written: the plain report, or JSON.
using format = std::string (*)(const var&);

/// The script for a checked input, computed on a stack deep enough for it; nothing
/// when memory runs out or passes memory bytes (0: no cap of its own).
std::optional<var> compare(const input& in, std::size_t memory);

/// compare with most of the memory the process can have (memory_limit()).
std::optional<var> compare(const input& in);

/// Writes text to out and returns 0; or, when error is set or out fails, writes one
/// "mathdiff: error: " line to err and returns 2.
int finish(const std::string& text, const std::string& error, std::ostream& out,
           std::ostream& err);

/// Token mode: input lists from in, the result to out, errors to err. Returns the
/// exit status: 0 with a result, 2 with one error line and nothing on out.
int run(std::istream& in, std::ostream& out, std::ostream& err, format how = report);
