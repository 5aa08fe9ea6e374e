// Batch mode: one pair per JSON Lines input line.
//
// A line is read with a SAX handler that keeps only the pair's fields: the rest of
// the line (the id, extra fields) is checked but never built, so neither deep nesting
// nor a large extra field costs memory or stack, and the id is echoed from the line's
// own text.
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
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/json.h"
#include "cli/memory_limit.h"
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

// The most of a parser message an error record repeats.
constexpr std::size_t message_most = 200;

std::string cut(std::string s, std::size_t most) {
  if (s.size() <= most) return s;
  std::size_t n = most;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80) --n;  // whole characters
  return s.substr(0, n) + "...";
}

// Keeps the pair's fields of a line (each top-level member named like one, or a
// stand-in that is no string for one that is no string) and notes whether the line is
// an object with an "id"; everything else is checked and read past.
class fields_of : public nlohmann::json_sax<json> {
 public:
  json kept = json::object();
  bool object = false, has_id = false;
  std::string error;  // the parser's message, "... at column N"

  bool null() override { return value(nullptr); }
  bool boolean(bool) override { return value(nullptr); }
  bool number_integer(number_integer_t) override { return value(nullptr); }
  bool number_unsigned(number_unsigned_t) override { return value(nullptr); }
  bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
  bool string(string_t& s) override {
    if (depth_ == 1 && wanted_) kept[key_] = std::move(s);
    return true;
  }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) object = true;
    value(nullptr);
    ++depth_;
    return true;
  }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override {
    value(nullptr);
    ++depth_;
    return true;
  }
  bool end_array() override { return --depth_, true; }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      has_id = has_id || k == "id";
      wanted_ = false;
      for (const char* f : {"source", "target", "source_mathml", "target_mathml", "tokens"})
        wanted_ = wanted_ || k == f;
      key_ = std::move(k);
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    std::size_t at = what.find("] ");
    if (at != std::string::npos) what.erase(0, at + 2);
    // The line is one line: its column, not nlohmann's "line 1, column N".
    if (what.rfind("parse error at line ", 0) == 0 && (at = what.find(": ")) != std::string::npos)
      what.erase(0, at + 2);
    error = cut(what, message_most) + " at column " + std::to_string(position);
    return false;
  }

 private:
  // A member value at the top: a stand-in that is no string.
  bool value(std::nullptr_t) {
    if (depth_ == 1 && wanted_) kept[key_] = nullptr;
    return true;
  }
  int depth_ = 0;
  bool wanted_ = false;
  std::string key_;
};

// Past the JSON string starting at i (a quote) in valid JSON text.
std::size_t string_end(std::string_view t, std::size_t i) {
  for (++i; i < t.size() && t[i] != '"'; ++i)
    if (t[i] == '\\') ++i;
  return i + 1;
}

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
  return i;
}

// Past the JSON value starting at i in valid JSON text, without recursion.
std::size_t value_end(std::string_view t, std::size_t i) {
  std::size_t depth = 0;
  do {
    char c = t[i];
    if (c == '"') {
      i = string_end(t, i);
    } else if (c == '{' || c == '[') {
      ++depth, ++i;
    } else if (c == '}' || c == ']') {
      --depth, ++i;
    } else if (depth) {
      ++i;
    } else {
      while (i < t.size() && std::string_view(",}] \t\r\n").find(t[i]) == std::string_view::npos)
        ++i;
    }
  } while (depth && i < t.size());
  return i;
}

// The text of the last top-level member "id" of a valid JSON object, its white space
// outside strings made spaces (it holds no line end then); "null" when there is none.
std::string id_text(std::string_view t) {
  std::string_view found = "null";
  // The parser passes over a byte order mark at the start, and so does this.
  std::size_t i = skip_space(t, t.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0) + 1;  // past '{'
  for (;;) {
    i = skip_space(t, i);
    if (i >= t.size() || t[i] != '"') break;
    std::size_t key_end = string_end(t, i);
    std::string_view key = t.substr(i, key_end - i);
    bool id = key == "\"id\"" ||
              (key.find('\\') != std::string_view::npos && json::parse(key, nullptr, false) == "id");
    i = skip_space(t, skip_space(t, key_end) + 1);  // past ':'
    std::size_t end = value_end(t, i);
    if (id) found = t.substr(i, end - i);
    i = skip_space(t, end);
    if (i >= t.size() || t[i] != ',') break;
    ++i;
  }
  std::string out(found);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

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
  memory_pool* pool = nullptr;  // nothing: memory is the cap of each comparison
  std::size_t memory = 0;
  unsigned jobs = 1;
};

// compare_record within the shared budget. It first takes an equal share, which
// never waits when every running comparison does; if that fails it takes the whole
// budget and runs alone. A record thus either succeeds or fails as it does with the
// whole budget, whatever the number of jobs.
pair_result pooled(const json& j, const context& cx) {
  if (!cx.pool || !cx.pool->total()) return compare_record(j, cx.memory);
  const std::size_t all = cx.pool->total(), share = std::max<std::size_t>(1, all / cx.jobs);
  if (share < all) {
    reservation r(*cx.pool, share);
    pair_result o = compare_record(j, share);
    if (o.script) return o;
  }
  reservation r(*cx.pool, all);
  return compare_record(j, all);
}

std::string record_of(const std::string& line, std::size_t number, const context& cx,
                      bool& ok) {
  ok = false;
  const std::string where = "line " + std::to_string(number);
  std::string id = "null";
  try {
    fields_of f;
    if (!json::sax_parse(line, &f)) return error_record(id, where + " is not JSON: " + f.error);
    if (!f.object) return error_record(id, where + " is not a JSON object");
    if (!f.has_id) return error_record(id, where + " has no \"id\"");
    id = id_text(line);
    for (const char* side : {"source", "target"}) {
      auto it = f.kept.find(side);
      if (it != f.kept.end() && it->is_string() && cx.inputs.names(it->get<std::string>()))
        return error_record(id, file_name(it->get<std::string>()) +
                                    ": refused: a record cannot read standard input or the "
                                    "batch's own input");
    }
    pair_result o = pooled(f.kept, cx);
    if (!o.script) return error_record(id, o.error);
    std::string body = one_line(pair_json(o));
    ok = true;
    return "{\"id\": " + id + ", " + body.substr(1);
  } catch (const std::bad_alloc&) {
    return error_record(id, "out of memory");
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
  context cx;
  cx.memory = memory;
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
  prepare_threads();
  meter bar(progress, o.progress, o.expected);
  memory_pool pool(o.memory);
  context cx;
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
      s.record = error_record("null", "line " + std::to_string(number) +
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
