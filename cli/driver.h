// The command-line driver: read the three input lists, make the one request, write the report.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/memory_limit.h"
#include "cli/read.h"
#include "model/forest.h"
#include "model/records.h"

/// The three lists read from the input.
struct input {
  forest src;
  forest dst;
  ints lines;
  // The lines an empty source reports its inserts between (a <math/> element's own);
  // a source with tokens uses 0 and its last line.
  std::int32_t empty_lo = 0, empty_hi = 0;
};

/// Reads and checks the token input of standard input. On bad input returns nothing
/// and sets error to a one-line description (without the "mathdiff: error: "
/// prefix); a read error or an input over the stream's limit is "standard input: ...".
std::optional<input> read_input(byte_stream& in, std::string& error);

/// The same from a stream, without a limit.
std::optional<input> read_input(std::istream& in, std::string& error);

/// The report for a script: the cost line and the Insert, Modify and Delete sections.
std::string report(const var& v);

constexpr int exit_ok = 0;
constexpr int exit_differ = 1;  // only with --exit-code
constexpr int exit_error = 2;

/// How a result is written: the plain report, or JSON.
using format = std::string (*)(const var&);

/// Writes the one error line "mathdiff: error: WHAT".
void write_error(std::ostream& err, const std::string& what);

/// Runs fn; an exception it throws becomes error: "out of memory" for std::bad_alloc,
/// "internal error: ..." for anything else (a std::length_error is a fault in the
/// program, not a lack of memory). Returns whether fn returned normally.
bool guarded(const std::function<void()>& fn, std::string& error);

/// The anchored script for a checked input, using at most max_memory bytes (0: no
/// limit), with a progress line on standard error when that is a terminal, the
/// comparison is long and progress is set. Nothing, with error set, when memory does
/// not suffice (what the pair needs and the limit, or "out of memory") or the program
/// fails.
std::optional<anchored> compare(const input& in, std::string& error,
                                std::size_t max_memory = memory_limit(), bool progress = true);

/// What a run made: the text for standard output or an error, and whether the
/// compared sides differ.
struct outcome {
  std::string text;
  std::string error;
  bool differ = false;
};

/// Compares a checked input within max_memory bytes and writes the result as how says.
outcome compared(const input& in, format how, std::size_t max_memory = memory_limit());

/// Runs make (guarded) and writes what it made: the text to out, or one error line to
/// err. Returns the exit status: 0, or with exit_code 1 when the sides differ; 2 on an
/// error or when out fails.
int respond(const std::function<void(outcome&)>& make, bool exit_code, std::ostream& out,
            std::ostream& err);

/// Token mode: input lists from in, the result to out, errors to err. Returns the
/// exit status: 0 with a result (1 when they differ, with exit_code), 2 with one error
/// line and nothing on out.
int run(byte_stream& in, std::ostream& out, std::ostream& err, format how = report,
        bool exit_code = false, std::size_t max_memory = memory_limit());

/// Token mode on a stream, without a limit.
int run(std::istream& in, std::ostream& out, std::ostream& err, format how = report);
