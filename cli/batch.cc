// Batch mode: one pair per JSON Lines input line.
#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "compare/record.h"
#include "compare/serve.h"
#include "view/record.h"

namespace {

// The next line of in without its line end; false at the end.
bool next_line(byte_stream& in, std::string& line) {
  line.clear();
  bool any = false;
  for (std::string_view chunk; !(chunk = in.available()).empty();) {
    any = true;
    std::size_t end = chunk.find('\n');
    line.append(chunk.substr(0, end));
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
  ok = false;
  std::string id = "null";
  try {
    compare::record rec = compare::read_record(line, number, defaults);
    id = rec.id;
    if (!rec.req) return error_line(id, rec.error);
    compare::result r = compare::serve(*rec.req);
    ok = static_cast<bool>(r);
    return record_line(id, r);
  } catch (const std::bad_alloc&) {
    return error_line(id, "out of memory");
  }
}

std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o) {
  unsigned jobs = o.jobs ? o.jobs : default_jobs();
  compare::prepare_threads();
  compare::request defaults = o.defaults;
  defaults.memory = o.memory;
  meter bar(progress, o.progress, o.expected);
  std::size_t failed = 0, done = 0;
  // Lines go in chunks: all threads work on one chunk, which is then written in order.
  const std::size_t chunk = std::max<std::size_t>(256, std::size_t{64} * jobs);
  std::vector<std::string> lines, records;
  std::vector<std::size_t> numbers;
  std::vector<char> ok;
  std::size_t number = 0;
  std::string line;
  bool more = true;
  while (more) {
    lines.clear();
    numbers.clear();
    while (lines.size() < chunk && (more = next_line(in, line))) {
      ++number;
      if (blank(line)) continue;
      lines.push_back(std::move(line));
      numbers.push_back(number);
    }
    records.assign(lines.size(), {});
    ok.assign(lines.size(), 0);
    // Longest lines first, so that a large pair does not start last and hold up
    // the whole chunk; the records still go out in input order.
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return lines[a].size() > lines[b].size();
    });
    std::atomic<std::size_t> next{0}, finished{done};
    auto work = [&] {
      for (std::size_t k; (k = next++) < lines.size();) {
        std::size_t i = order[k];
        bool good;
        records[i] = batch_record(lines[i], numbers[i], defaults, good);
        ok[i] = good;
        bar.tick(++finished);
      }
    };
    std::vector<std::thread> threads;
    try {
      for (unsigned t = 1; t < jobs && t < lines.size(); ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones there are do the work.
    }
    work();
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < records.size(); ++i) {
      out << records[i] << '\n';
      failed += !ok[i];
    }
    out.flush();
    done += lines.size();
  }
  bar.end(done);
  return failed;
}

unsigned default_jobs() { return std::max(1u, std::thread::hardware_concurrency()); }

std::size_t count_lines(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::size_t n = 0;
  std::string line;
  while (std::getline(f, line)) n += !blank(line);
  return n;
}
