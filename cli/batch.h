// Batch mode: one pair per JSON Lines input line, one result line per pair, in
// input order.
//
// An input line is a record (compare/record.h). Its output line is the --json object on one line with "id" first, or
// {"id": ..., "error": "..."} with the message the single-pair command would give.
// Blank lines are skipped.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "compare/read.h"
#include "compare/request.h"

/// The output line (without line end) for input line number (from 1); ok is false
/// for an error record. A line that is no object with an "id" gets "id" null and an
/// error naming its number. defaults are the options the record's keys add to, and
/// its memory cap.
std::string batch_record(const std::string& line, std::size_t number,
                         const compare::request& defaults, bool& ok);

struct batch_options {
  unsigned jobs = 0;         // threads; 0: one per core
  std::size_t memory = 0;    // cap per comparison; 0: none
  compare::request defaults;  // the command line's comparison options
  bool progress = false;     // draw a progress line on the progress stream
  std::size_t expected = 0;  // number of input lines when known (for the time left)
};

/// Reads every line of in, writes one record per pair to out in input order, and
/// returns the number of error records. Output order never depends on jobs. A read
/// error ends the batch after the lines before it (in.error() then says why).
std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o);

/// One thread per core.
unsigned default_jobs();

/// Counts the lines of a file; 0 when it cannot be read.
std::size_t count_lines(const std::string& path);
