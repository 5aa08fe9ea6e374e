// Batch mode: one pair per JSON Lines input line, read as a record (compare/record.h)
// and served within the batch's one memory budget.
#include "cli/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "compare/memory_limit.h"
#include "compare/record.h"
#include "compare/serve.h"
#include "view/record.h"

namespace {

// A file by device and inode.
struct file_id {
  dev_t dev = 0;
  ino_t ino = 0;
  bool known = false;
};

file_id id_of_fd(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

// What a batch line's paths may not name: standard input and the batch's own input.
struct refused {
  file_id in = id_of_fd(STDIN_FILENO), batch;

  bool names(const std::string& path) const {
    if (path == "-") return true;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;  // the comparison says why
    for (const file_id& f : {in, batch})
      if (f.known && f.dev == st.st_dev && f.ino == st.st_ino) return true;
    return false;
  }
};

// What one batch runs with.
struct context {
  refused inputs;
  compare::request defaults;  // the command line's comparison options
  memory_pool* pool = nullptr;  // nothing: memory is the cap of each comparison
  std::size_t memory = 0;
  unsigned jobs = 1;
};

// Standard input and the batch's own input, named by a record's files: refused, for
// reading them would swallow the lines of the batch.
std::string refusal(const compare::request& req, const context& cx) {
  if (req.token_input) return "";
  for (const compare::side* side : {&req.source, &req.target})
    if (side->kind == compare::side::from::file && cx.inputs.names(side->value))
      return file_name(side->value) +
             ": refused: a record cannot read standard input or the batch's own input";
  return "";
}

// The record served within the shared budget. It first takes an equal share, which
// never waits when every running comparison does; if that is too little it takes the
// whole budget and runs alone. A record thus either succeeds or fails as it does with
// the whole budget, whatever the number of jobs.
std::string record_of(const std::string& line, std::size_t number, const context& cx,
                      bool& ok) {
  ok = false;
  std::string id = "null";
  try {
    auto attempt = [&](std::size_t memory) {
      compare::record rec = compare::read_record(line, number, cx.defaults);
      id = rec.id;
      compare::result got;
      if (!rec.req) {
        got.error = rec.error;
        return got;
      }
      if (std::string no = refusal(*rec.req, cx); !no.empty()) {
        got.error = no;
        return got;
      }
      rec.req->memory = memory;
      return compare::serve(*rec.req);
    };
    compare::result got;
    if (!cx.pool || !cx.pool->total()) {
      got = attempt(cx.memory);
    } else {
      const std::size_t all = cx.pool->total(), share = std::max<std::size_t>(1, all / cx.jobs);
      if (share < all) {
        reservation r(*cx.pool, share);
        got = attempt(share);
      }
      if (share >= all || (!got && got.out_of_memory)) {
        reservation r(*cx.pool, all);
        got = attempt(all);
      }
    }
    ok = static_cast<bool>(got);
    return record_line(id, got);
  } catch (const std::bad_alloc&) {
    return error_line(id, "out of memory");
  }
}

// The next line of in without its line end; false at the end. A line longer than
// limit (0: none) is read to its end but not kept: line is then empty and long set.
bool next_line(byte_stream& in, std::string& line, std::size_t limit, bool& long_line) {
  line.clear();
  long_line = false;
  bool any = false;
  for (std::string_view chunk; !(chunk = in.available()).empty();) {
    any = true;
    std::size_t end = chunk.find('\n');
    std::string_view part = chunk.substr(0, end);
    if (!long_line && limit && line.size() + part.size() > limit) {
      long_line = true;
      std::string().swap(line);
    }
    if (!long_line) line.append(part);
    if (end != std::string_view::npos) {
      in.consume(end + 1);
      return true;
    }
    in.consume(chunk.size());
  }
  return any;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Draws "done/total pairs, pairs per second, time left" at most five times a second.
class meter {
 public:
  meter(std::ostream& out, bool on, std::size_t expected)
      : out_(out), on_(on), expected_(expected), start_(clock::now()), last_(start_) {}
  void tick(std::size_t done, bool force = false) {
    if (!on_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? done / seconds : 0;
    char buf[160];
    if (expected_ && rate > 0 && done <= expected_) {
      long left = static_cast<long>((expected_ - done) / rate + 0.5);
      std::snprintf(buf, sizeof buf, "\r%zu/%zu pairs, %.0f pairs/s, %ld:%02ld left   ", done,
                    expected_, rate, left / 60, left % 60);
    } else {
      std::snprintf(buf, sizeof buf, "\r%zu pairs, %.0f pairs/s   ", done, rate);
    }
    out_ << buf << std::flush;
  }
  void end(std::size_t done) {
    if (!on_) return;
    tick(done, true);
    out_ << "\n" << std::flush;
  }

 private:
  using clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool on_;
  std::size_t expected_;
  clock::time_point start_, last_;
  std::mutex mutex_;
};

}  // namespace

std::string batch_record(const std::string& line, std::size_t number,
                         const compare::request& defaults, bool& ok) {
  context cx;
  cx.defaults = defaults;
  cx.memory = defaults.memory;
  return record_of(line, number, cx, ok);
}

std::size_t line_limit(std::size_t memory_budget) {
  // Two texts of the input limit, escaped to twice their size, and the rest.
  return memory_budget ? 4 * input_limit(memory_budget) + (std::size_t{64} << 10) : 0;
}

namespace {

// One line of a batch from reading to writing.
struct slot {
  std::string line, record;
  std::size_t number = 0;
  bool done = false, ok = false;
};

// The lines being compared and the records waiting for those before them, in input
// order; workers take the next line not yet taken.
class window {
 public:
  window(std::size_t most, std::size_t most_bytes) : most_(most), most_bytes_(most_bytes) {}

  // Adds a line to compare, or a record already made.
  void add(slot s) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ += s.line.size();
    slots_.push_back(std::move(s));
    work_.notify_one();
  }

  // The next slot to compare (nothing when the window closed or ended): blocks when
  // there is none yet unless ending is allowed.
  slot* take(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopped_) return nullptr;
      while (next_ < slots_.size() && slots_[next_].done) ++next_;
      if (next_ < slots_.size()) return &slots_[next_++];
      if (ended_ || !wait) return nullptr;
      work_.wait(lock);
    }
  }

  void finish(slot& s, std::string record, bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    s.record = std::move(record);
    s.ok = ok;
    s.done = true;
    held_ -= s.line.size();
    std::string().swap(s.line);
    ready_.notify_all();
  }

  // Hands each finished record at the front to write (false: stop) in order. With
  // all, until the window is empty, else until it has room for another line; while it
  // waits, this thread compares lines too (so no worker thread is needed).
  template <class Write, class Compare>
  bool drain(bool all, Write write, Compare compare) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (!slots_.empty() && slots_.front().done) {
        slot s = std::move(slots_.front());
        slots_.pop_front();
        if (next_ > 0) --next_;
        lock.unlock();
        bool written = write(s);
        lock.lock();
        if (!written) {
          stopped_ = true;
          work_.notify_all();
          return false;
        }
      }
      if (slots_.empty() || (!all && slots_.size() < most_ && held_ <= most_bytes_)) return true;
      while (next_ < slots_.size() && slots_[next_].done) ++next_;
      if (next_ < slots_.size()) {
        slot& s = slots_[next_++];
        lock.unlock();
        compare(s);
        lock.lock();
      } else {
        ready_.wait(lock);
      }
    }
  }

  void end() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    work_.notify_all();
  }

 private:
  std::size_t most_, most_bytes_;
  std::deque<slot> slots_;  // a slot's address holds while it is in the deque
  std::size_t next_ = 0;    // index of the first slot perhaps not handed out
  std::size_t held_ = 0;
  bool ended_ = false, stopped_ = false;
  std::mutex mutex_;
  std::condition_variable work_, ready_;
};

}  // namespace

std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o) {
  const unsigned jobs = o.jobs ? o.jobs : default_jobs();
  compare::prepare_threads();
  meter bar(progress, o.progress, o.expected);
  memory_pool pool(o.memory);
  context cx;
  cx.defaults = o.defaults;
  cx.inputs.batch = id_of_fd(o.input_fd);
  cx.pool = &pool;
  cx.memory = o.memory;
  cx.jobs = jobs;
  const std::size_t longest = line_limit(o.memory);
  // Room for every thread to have a line and a few more to go on with while the first
  // one is slow; lines held stay within an eighth of the budget beyond one line.
  window w(std::size_t{4} * jobs + 4, o.memory ? o.memory / 8 : SIZE_MAX);
  std::atomic<std::size_t> finished{0};
  std::size_t failed = 0;
  auto compare = [&](slot& s) {
    bool good;
    std::string record = record_of(s.line, s.number, cx, good);
    w.finish(s, std::move(record), good);
    bar.tick(++finished);
  };
  auto write = [&](slot& s) {
    s.record += '\n';
    out.write(s.record.data(), static_cast<std::streamsize>(s.record.size()));
    out.flush();  // one write per record: a record is out whole or not at all
    failed += !s.ok;
    return static_cast<bool>(out);
  };
  auto work = [&] {
    while (slot* s = w.take(true)) compare(*s);
  };
  std::vector<std::thread> threads;
  try {
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there are do the work.
  }
  std::size_t number = 0;
  std::string line;
  bool long_line, writing = true;
  while (writing && next_line(in, line, longest, long_line)) {
    ++number;
    slot s;
    s.number = number;
    if (long_line) {
      s.record = error_line("null", "line " + std::to_string(number) +
                                          " is longer than the limit of " +
                                          std::to_string(longest) + " bytes");
      s.done = true;
      bar.tick(++finished);
    } else if (blank(line)) {
      continue;
    } else {
      s.line = std::move(line);
    }
    w.add(std::move(s));
    writing = w.drain(false, write, compare);
  }
  w.end();
  if (writing) w.drain(true, write, compare);
  for (std::thread& t : threads) t.join();
  bar.end(finished);
  return failed;
}

unsigned default_jobs() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t count_lines(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::ifstream f(path, std::ios::binary);
  std::size_t n = 0;
  std::string line;
  while (std::getline(f, line)) n += !blank(line);
  return n;
}
