// Batch mode: one pair per JSON Lines input line, one result line per pair, in
// input order.
//
// An input line is a record (compare/record.h), its "id" echoed as written. Its output
// line is the --json object on one line with "id" first, or
// {"id": ..., "error": "..."} with the message the single-pair command would give.
// Blank lines are skipped. A path naming standard input ("-", /dev/stdin, or the same
// file by device and inode), the batch's own input or output, or anything but a
// regular file is refused: reading it would swallow the lines of the batch, or block.
// A line holding a NUL byte is an error record.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "compare/read.h"
#include "compare/request.h"

/// The output line (without line end) for input line number (from 1); ok is false
/// for an error record. A line that is no object with an "id" gets "id" null and an
/// error naming its number. defaults are the options the record's keys add to, and
/// its memory cap (0: none).
std::string batch_record(const std::string& line, std::size_t number,
                         const compare::request& defaults, bool& ok);

struct batch_options {
  unsigned jobs = 0;         // threads; 0: one per core
  std::size_t memory = 0;    // the budget all comparisons at once share; 0: none
  bool progress = false;     // draw a progress line on the progress stream
  std::size_t expected = 0;  // number of input lines when known (for the time left)
  int input_fd = -1;         // the descriptor the batch reads, when not standard input
  std::string output;        // -o FILE, which no record may read either
  compare::request defaults;  // the command line's comparison options
};

/// The longest batch line the budget allows (0: no limit): an eighth of it plus 64 KB,
/// room for two texts of the input limit escaped to twice their size.
std::size_t line_limit(std::size_t memory_budget);

/// Reads every line of in, writes one record per pair to out in input order, each as
/// soon as it and those before it are done, in one write, and returns the number of
/// error records written. Output never depends on jobs: each comparison takes what it
/// needs from the one budget. A read error ends the batch after the lines before it
/// (in.error() then says why); a failed write ends it at once (out then fails).
std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o);

/// The whole --batch mode: reads path ("-": standard input, read by standard_input),
/// writes to -o o.output (whole or not at all: on an error FILE is kept) or out, and
/// returns the exit status: 0, 1 when any pair failed, 2 on an error (an output that
/// is the input, an unreadable input, a failed write), said on err.
int batch_command(const std::string& path, batch_options o, const read_fn& standard_input,
                  std::ostream& out, std::ostream& err, bool err_is_terminal);

/// One thread per core.
unsigned default_jobs();

/// Counts the lines of a regular file; 0 when it cannot be read or is no regular
/// file (a pipe is never read twice).
std::size_t count_lines(const std::string& path);
