// How the command line answers: the result on standard output or one error line, and
// the exit status.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "model/diagnostics.h"

constexpr int exit_ok = 0;
constexpr int exit_differ = 1;  // only with --exit-code
constexpr int exit_error = 2;

using diagnostics::write_error;

/// What a run made: the text for standard output or an error, and whether the
/// compared sides differ.
struct outcome {
  std::string text;
  std::string error;
  bool differ = false;
};

/// Whether the write that just failed failed because its reader closed the pipe
/// (the program ignores SIGPIPE, so such a write fails with EPIPE).
bool reader_gone();

/// Runs make and writes what it made: the text to out, or one error line to err. An
/// exception make throws is an error: "out of memory" for std::bad_alloc, "internal
/// error: ..." for anything else. Returns the exit status: 0, or with exit_code 1
/// when the sides differ; 2 on an error or when out fails (without a line when
/// its reader has gone, as in "mathdiff ... | head").
int respond(const std::function<void(outcome&)>& make, bool exit_code, std::ostream& out,
            std::ostream& err);
