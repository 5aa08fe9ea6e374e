// Many comparisons at once within one memory budget: the batch server behind the
// command line's --batch, the library's diff_many and batch, and the Python module.
//
// Each record first takes an equal share of the budget, which never waits while every
// running comparison does; if it fails with that share it runs again alone with the
// whole budget. A LaTeX record also holds 512 MB of the budget (at most all of it) for
// its converter process while it runs, so that the converters at once are bounded by
// the budget. A record thus either succeeds or fails as it does with the whole
// budget, and the answers never depend on the number of jobs. Threads are made as the
// records come, at most one per core and one per record waiting; a thread that cannot
// be made leaves its work to the others, and a comparison that finds no memory is run
// again alone, or answered "out of memory": no record is ever left unanswered.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "compare/record.h"
#include "compare/result.h"

namespace compare {

/// A file by device and inode.
struct file_id {
  unsigned long long dev = 0, ino = 0;
  bool known = false;
  static file_id of_fd(int fd);
  static file_id of_path(const std::string& path);
  bool operator==(const file_id& o) const {
    return known && o.known && dev == o.dev && ino == o.ino;
  }
};

/// One answered record.
struct answer {
  std::size_t number = 0;  // input line number, from 1
  std::string id = "null";  // the record's "id" as JSON text
  result got;  // got.kind says why it failed
};

struct many_options {
  unsigned jobs = 0;        // records compared at once; 0: one per core
  std::size_t memory = 0;   // the one budget of all of them; 0: none
  /// Files no record may read besides standard input: the batch's input, its output.
  std::vector<file_id> refused;
  /// Called on the calling thread between records, while a long comparison on it fills
  /// its table, and at least ten times a second while it waits; true stops the batch.
  std::function<bool()> interrupted;
  /// Called on any thread (one at a time) after each record, with the number done.
  std::function<void(std::size_t done)> progress;
};

/// The next record's line and its number (false at the end); error, when set, is the
/// message of the answer that stands for it (a line too long), which then has "id" null.
using next_line_fn =
    std::function<bool(std::string& line, std::size_t& number, std::string& error)>;
/// What a record's line asks for, with memory as its budget; called on any thread, once
/// per attempt.
using make_record_fn =
    std::function<record(const std::string& line, std::size_t number, std::size_t memory)>;
/// Takes each answer in input order on the calling thread; false stops the batch.
using deliver_fn = std::function<bool(answer&)>;

struct many_outcome {
  std::size_t failed = 0;    // answers delivered that were errors
  bool interrupted = false;  // interrupted() said stop; later records were not answered
  bool stopped = false;      // deliver said stop
};

/// Serves every record next gives, answering each through deliver in input order as
/// soon as it and those before it are done.
many_outcome serve_many(const next_line_fn& next, const make_record_fn& make,
                        const deliver_fn& deliver, const many_options& o);

/// Why a path may not be read by a record ("" when it may): it is standard input ("-"
/// or the same file), one of the refused files, or no regular file (a FIFO would block
/// the batch). A path that does not exist is left to the comparison to name.
std::string refusal_of(const std::string& path, const std::vector<file_id>& refused);

/// The threads jobs (0: one per core) asks for, at most one per core: the records
/// serve_many compares at once, or the threads of one large comparison.
unsigned batch_threads(unsigned jobs);

}  // namespace compare
