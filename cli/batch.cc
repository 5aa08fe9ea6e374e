// Batch mode: one pair per JSON Lines input line.
#include "cli/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <istream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/json.h"
#include "cli/pair.h"

namespace {

using json = nlohmann::json;

std::string error_record(const std::string& id, const std::string& error) {
  return "{\"id\": " + id + ", \"error\": " + json_string(error) + "}";
}

// The one string field name of j, or an error.
const std::string* text_field(const json& j, const char* name, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return nullptr;
  if (!it->is_string()) {
    error = std::string("\"") + name + "\" is not a string";
    return nullptr;
  }
  return it->get_ptr<const std::string*>();
}

pair_result compare_record(const json& j, std::size_t memory) {
  pair_result o;
  const char* names[] = {"source", "target", "source_mathml", "target_mathml", "tokens"};
  const std::string* f[5];
  for (int i = 0; i < 5; ++i) {
    f[i] = text_field(j, names[i], o.error);
    if (!o.error.empty()) return o;
  }
  int forms = (f[0] || f[1]) + (f[2] || f[3]) + (f[4] != nullptr);
  if (forms != 1 || (f[0] && !f[1]) || (f[1] && !f[0]) || (f[2] && !f[3]) || (f[3] && !f[2])) {
    o.error =
        "give \"source\" and \"target\", or \"source_mathml\" and \"target_mathml\", or "
        "\"tokens\"";
    return o;
  }
  if (f[0]) return compare_paths(*f[0], *f[1], memory);
  if (f[2]) return compare_texts(*f[2], *f[3], false, memory);
  return compare_tokens(*f[4], memory);
}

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

std::string one_line(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    // Strings hold no raw line ends, so every one is layout: drop it and the indent.
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    if (!out.empty() && out.back() == ',') out += ' ';
  }
  return out;
}

std::string batch_record(const std::string& line, std::size_t number, std::size_t memory,
                         bool& ok) {
  ok = false;
  const std::string where = "line " + std::to_string(number);
  std::string id = "null";
  try {
    json j;
    try {
      j = json::parse(line);
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      std::size_t at = what.find("] ");
      return error_record(id, where + " is not JSON: " +
                                  (at == std::string::npos ? what : what.substr(at + 2)));
    }
    if (!j.is_object()) return error_record(id, where + " is not a JSON object");
    auto it = j.find("id");
    if (it == j.end()) return error_record(id, where + " has no \"id\"");
    id = it->dump(-1, ' ', false, json::error_handler_t::replace);
    pair_result o = compare_record(j, memory);
    if (!o.script) return error_record(id, o.error);
    std::string body = one_line(pair_json(o));
    ok = true;
    return "{\"id\": " + id + ", " + body.substr(1);
  } catch (const std::bad_alloc&) {
    return error_record(id, "out of memory");
  }
}

std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o) {
  unsigned jobs = o.jobs ? o.jobs : default_jobs();
  prepare_threads();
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
        records[i] = batch_record(lines[i], numbers[i], o.memory, good);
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
