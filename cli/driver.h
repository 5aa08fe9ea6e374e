// The command-line driver: read the three input lists, make the one request, write the report.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/memory_limit.h"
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

/// The anchored script for a checked input, using at most max_memory bytes (0: no
/// limit), with a progress line on standard error when that is a terminal and the
/// comparison is long. Nothing when memory does not suffice; error then says why.
std::optional<anchored> compare(const input& in, std::string& error,
                                std::size_t max_memory = memory_limit());

/// Writes text to out and returns 0; or, when error is set or out fails, writes one
/// "mathdiff: error: " line to err and returns 2.
int finish(const std::string& text, const std::string& error, std::ostream& out,
           std::ostream& err);

/// Token mode: input lists from in, the result to out, errors to err. Returns the
/// exit status: 0 with a result, 2 with one error line and nothing on out.
int run(std::istream& in, std::ostream& out, std::ostream& err, format how = report,
        std::size_t max_memory = memory_limit());
