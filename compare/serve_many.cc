// Many comparisons at once within one memory budget.
#include "compare/serve_many.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "compare/memory_limit.h"
#include "compare/serve.h"
#include "frontends/notations.h"
#include "model/diagnostics.h"

namespace compare {

file_id file_id::of_fd(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          true};
}

file_id file_id::of_path(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          true};
}

std::string refusal_of(const std::string& path, const std::vector<file_id>& refused) {
  const std::string standard =
      file_name(path) + ": refused: a record cannot read standard input or the batch's own "
                        "input or output";
  if (path == "-") return standard;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";  // the comparison says why
  const file_id f{static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), true};
  if (f == file_id::of_fd(STDIN_FILENO)) return standard;
  for (const file_id& r : refused)
    if (f == r) return standard;
  if (!S_ISREG(st.st_mode))
    return file_name(path) + ": refused: not a regular file (a pipe or device could block "
                             "the batch)";
  return "";
}

unsigned batch_threads(unsigned jobs) {
  // Asked once: the count is read from /sys each time.
  static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return jobs == 0 ? cores : std::min(jobs, cores);
}

namespace {

// One record from reading to answering.
struct slot {
  std::string line;
  std::size_t number = 0;
  bool done = false;
  bool again = false;  // its comparison threw: it runs again alone
  answer ans;
};

// The records being compared and the answers waiting for those before them, in input
// order; workers take the next record not yet taken.
class window {
 public:
  window(std::size_t most, std::size_t most_bytes) : most_(most), most_bytes_(most_bytes) {}

  void add(slot s) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ += s.line.size();
    slots_.push_back(std::move(s));
    work_.notify_one();
  }

  // Whether a worker waits for work.
  bool idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return idle_ > 0;
  }

  // The next slot to compare, waiting for one; nothing when the window ended or stopped.
  slot* take() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stopped_) return nullptr;
      while (next_ < slots_.size() && slots_[next_].done) ++next_;
      if (next_ < slots_.size()) return &slots_[next_++];
      if (ended_) return nullptr;
      ++idle_;
      work_.wait(lock);
      --idle_;
    }
  }

  // Allocates nothing, so that it can follow a comparison that found no memory.
  void finish(slot& s) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    s.done = true;
    held_ -= s.line.size();
    if (!s.again) std::string().swap(s.line);  // a slot to run again keeps its line
    ready_.notify_all();
  }

  // Hands each finished slot at the front to write (false: stop) in order: with all,
  // until the window is empty, else until it has room for another line. While it
  // waits it compares slots itself when compare_here, and calls poll at least ten times
  // a second (true: stop).
  template <class Write, class Compare, class Poll>
  bool drain(bool all, bool compare_here, Write write, Compare compare, Poll poll) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      while (!slots_.empty() && slots_.front().done) {
        slot s = std::move(slots_.front());
        slots_.pop_front();
        if (next_ > 0) --next_;
        lock.unlock();
        bool written = write(s);
        lock.lock();
        if (!written) return stop(lock);
      }
      if (slots_.empty() || (!all && slots_.size() < most_ && held_ <= most_bytes_)) return true;
      lock.unlock();
      bool stopping = poll();
      lock.lock();
      if (stopping) return stop(lock);
      while (next_ < slots_.size() && slots_[next_].done) ++next_;
      if (compare_here && next_ < slots_.size()) {
        slot& s = slots_[next_++];
        lock.unlock();
        compare(s);
        lock.lock();
      } else {
        ready_.wait_for(lock, std::chrono::milliseconds(100));
      }
    }
  }

  void end() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    work_.notify_all();
  }

 private:
  bool stop(std::unique_lock<std::mutex>&) {
    stopped_ = true;
    work_.notify_all();
    return false;
  }

  std::size_t most_, most_bytes_;
  std::deque<slot> slots_;  // a slot's address holds while it is in the deque
  std::size_t next_ = 0;    // index of the first slot perhaps not handed out
  std::size_t held_ = 0;
  unsigned idle_ = 0;
  bool ended_ = false, stopped_ = false;
  std::mutex mutex_;
  std::condition_variable work_, ready_;
};

// What a converter process (node running KaTeX or MathJax, its heap capped at 512 MB)
// may take beside the comparison it converts for.
constexpr std::size_t converter_bytes = std::size_t{512} << 20;

// Whether a request's notation is read by a converter process.
bool converts(const frontends::notation* n) { return n && !n->markup; }

// What one batch runs with.
class server {
 public:
  server(const make_record_fn& make, const many_options& o, unsigned threads)
      : make_(make), o_(o), pool_(o.memory), threads_(threads) {}

  std::atomic<bool> cancel{false};

  // Asks interrupted() on the calling thread; sets cancel when it says stop.
  bool poll() {
    if (!cancel && o_.interrupted && o_.interrupted()) cancel = true;
    return cancel;
  }

  // The slot's answer within the shared budget: an equal share first, then, if that
  // fails, the whole budget alone.
  void serve_slot(slot& s, bool here) {
    const std::size_t all = pool_.total();
    if (!all) {
      s.ans = attempt(s, 0, here);
      return;
    }
    const std::size_t share = std::max<std::size_t>(1, all / threads_);
    bool retry = true;
    if (share < all) s.ans = attempt(s, share, here, &retry);
    if (share >= all || (retry && !s.ans.got)) s.ans = attempt(s, all, here);
  }

 private:
  // retry, when given, is set false when more memory cannot change the answer.
  answer attempt(const slot& s, std::size_t memory, bool here, bool* retry = nullptr) {
    answer a;
    a.number = s.number;
    if (retry) *retry = false;
    record rec = make_(s.line, s.number, memory);
    a.id = rec.id;
    if (!rec.req) {
      a.got.error = rec.error;
      a.got.kind = failure::input;
      return a;
    }
    if (!rec.req->token_input)
      for (const side* sd : {&rec.req->source, &rec.req->target})
        if (sd->kind == side::from::file && !sd->absent)
          if (std::string no = refusal_of(sd->value, o_.refused); !no.empty()) {
            a.got.error = std::move(no);
            a.got.kind = failure::refused;
            return a;
          }
    rec.req->memory = memory;
    rec.req->cancel = &cancel;
    // The budget's part taken while it runs: its memory, and for LaTeX the converter
    // process beside it, so that converters at once are as many as the budget holds.
    const std::size_t all = pool_.total();
    const std::size_t held =
        !all ? 0
             : std::min(all, memory + (converts(rec.req->read) ? converter_bytes : 0));
    reservation taken(pool_, held);
    if (cancel) {  // stopped while it waited: no converter or file is started
      a.got.error = "interrupted";
      a.got.kind = failure::interrupted;
      return a;
    }
    if (here && o_.interrupted) {
      // Asked now and then while the table fills, on this thread: the fill calls it.
      auto last = std::chrono::steady_clock::now();
      rec.req->progress = [this, last](std::uint64_t, std::uint64_t) mutable {
        auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds(50)) return;
        last = now;
        try {
          poll();
        } catch (...) {
          cancel = true;
        }
      };
    }
    a.got = serve(*rec.req);
    if (!a.got) {
      if (cancel) a.got.kind = failure::interrupted;
      if (retry) *retry = a.got.kind != failure::interrupted;
    }
    return a;
  }

  const make_record_fn& make_;
  const many_options& o_;
  memory_pool pool_;
  unsigned threads_;
};

// The answer that stands for a record that found no memory even alone: it allocates
// nothing (the strings are short), so that it can be made when nothing else can.
void ran_out(slot& s) noexcept {
  s.ans.id = "null";
  s.ans.got = result{};
  s.ans.got.error = diagnostics::out_of_memory;
  s.ans.got.kind = failure::memory;
  s.ans.number = s.number;
}

}  // namespace

many_outcome serve_many(const next_line_fn& next, const make_record_fn& make,
                        const deliver_fn& deliver, const many_options& o) {
  prepare_threads();
  const unsigned threads = batch_threads(o.jobs);
  server sv(make, o, threads);
  many_outcome out;
  // Room for every thread to have a record and a few more to go on with while the
  // first one is slow; lines held stay within an eighth of the budget beyond one line.
  window w(std::size_t{4} * threads + 4, o.memory ? o.memory / 8 : SIZE_MAX);
  std::mutex progress_mutex;
  std::size_t finished = 0;
  auto tick = [&]() noexcept {
    if (!o.progress) return;
    std::lock_guard<std::mutex> lock(progress_mutex);
    try {
      o.progress(++finished);
    } catch (...) {
    }
  };
  // A comparison that throws (memory ran out while the error was being made) is
  // marked to run again alone; nothing here allocates after the throw.
  auto compare = [&](slot& s, bool here) noexcept {
    try {
      sv.serve_slot(s, here);
    } catch (...) {
      s.again = true;
    }
    w.finish(s);
    tick();
  };
  auto write = [&](slot& s) {
    if (s.again) {
      try {
        sv.serve_slot(s, true);
      } catch (...) {
        ran_out(s);
      }
    }
    out.failed += !s.ans.got;
    return deliver(s.ans);
  };
  std::vector<std::thread> pool;
  bool more_threads = threads > 1;
  auto work = [&] {
    while (slot* s = w.take()) compare(*s, false);
  };
  auto grow = [&] {
    if (!more_threads || w.idle()) return;
    try {
      pool.emplace_back(work);
    } catch (...) {
      more_threads = false;  // the threads there are do the work
    }
    if (pool.size() >= threads) more_threads = false;
  };
  auto here = [&](slot& s) { compare(s, true); };
  auto poll = [&] { return sv.poll(); };
  bool going = true;
  std::size_t number = 0;
  for (;;) {
    if (sv.poll()) {
      going = false;
      break;
    }
    slot s;
    std::string error;
    s.number = ++number;
    if (!next(s.line, s.number, error)) break;
    number = s.number;
    if (!error.empty()) {
      s.line.clear();
      s.ans.number = s.number;
      s.ans.got.error = std::move(error);
      s.ans.got.kind = failure::input;
      s.done = true;
      tick();
    }
    const bool waiting = !s.done;
    w.add(std::move(s));
    if (waiting) grow();
    if (!(going = w.drain(false, pool.empty(), write, here, poll))) break;
  }
  w.end();
  if (going) going = w.drain(true, pool.empty(), write, here, poll);
  if (!going) {
    out.interrupted = sv.cancel;
    out.stopped = !sv.cancel;
    w.end();
  }
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace compare
