// Batch mode: one pair per JSON Lines input line, read as a record (compare/record.h)
// and served by the batch server (compare/serve_many.h) within one memory budget.
#include "cli/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/driver.h"
#include "cli/output_file.h"
#include "compare/record.h"
#include "compare/serve_many.h"
#include "view/record.h"

namespace {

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
  return std::all_of(line.begin(), line.end(), compare::is_json_space);
}

// Draws "done/total pairs, pairs per second, time left" at most five times a second.
class meter {
 public:
  // The line is drawn from the threads that finish records while another writes the
  // records: a stream tied to theirs (std::cerr to std::cout) would flush their buffer
  // from two threads at once, writing records twice, so the tie is undone meanwhile.
  meter(std::ostream& out, bool on, std::size_t expected)
      : out_(out), on_(on), expected_(expected), start_(clock::now()), last_(start_),
        tied_(on ? out.tie(nullptr) : nullptr) {}
  ~meter() {
    if (on_) out_.tie(tied_);
  }
  meter(const meter&) = delete;
  meter& operator=(const meter&) = delete;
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
  std::ostream* tied_;  // the stream out_ was tied to
};

}  // namespace

std::size_t line_limit(std::size_t memory_budget) {
  // Two texts of the input limit, escaped to twice their size, and the rest.
  return memory_budget ? 4 * input_limit(memory_budget) + (std::size_t{64} << 10) : 0;
}

namespace {

// Serves the lines next gives, handing each output line to write.
std::size_t serve_lines(const compare::next_line_fn& next, const batch_options& o,
                        std::ostream& progress,
                        const std::function<bool(const std::string&)>& write) {
  compare::many_options m;
  m.jobs = o.jobs;
  m.memory = o.memory;
  if (o.input_fd >= 0) m.refused.push_back(compare::file_id::of_fd(o.input_fd));
  if (!o.output.empty()) m.refused.push_back(compare::file_id::of_path(o.output));
  meter bar(progress, o.progress, o.expected);
  std::size_t done = 0;
  if (o.progress) m.progress = [&](std::size_t n) { bar.tick(done = n); };
  const compare::request defaults = o.defaults;
  auto make = [&defaults](const std::string& line, std::size_t number, std::size_t memory) {
    compare::request d = defaults;
    d.memory = memory;
    return compare::read_record(line, number, d);
  };
  std::string record;
  auto deliver = [&](compare::answer& a) {
    record = record_line(a.id, a.got);
    return write(record);
  };
  compare::many_outcome got = compare::serve_many(next, make, deliver, m);
  bar.end(done);
  return got.failed;
}

}  // namespace

std::string batch_record(const std::string& line, std::size_t number,
                         const compare::request& defaults, bool& ok) {
  compare::many_options m;
  m.jobs = 1;
  m.memory = defaults.memory;
  bool given = false;
  auto next = [&](std::string& l, std::size_t&, std::string&) {
    if (given) return false;
    given = true;
    l = line;
    return true;
  };
  auto make = [&](const std::string& l, std::size_t, std::size_t memory) {
    compare::request r = defaults;
    r.memory = memory;
    return compare::read_record(l, number, r);
  };
  std::string out;
  auto deliver = [&](compare::answer& a) { return out = record_line(a.id, a.got), true; };
  ok = compare::serve_many(next, make, deliver, m).failed == 0;
  return out;
}

std::size_t run_batch(byte_stream& in, std::ostream& out, std::ostream& progress,
                      const batch_options& o) {
  const std::size_t longest = line_limit(o.memory);
  std::size_t number = 0;
  auto next = [&](std::string& line, std::size_t& at, std::string& error) {
    bool long_line;
    for (;;) {
      if (!next_line(in, line, longest, long_line)) return false;
      at = ++number;
      if (long_line) {
        error = "line " + std::to_string(number) + " is longer than the limit of " +
                std::to_string(longest) + " bytes";
        return true;
      }
      if (!blank(line)) return true;
    }
  };
  auto write = [&](const std::string& record) {
    std::string whole = record + '\n';
    out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    out.flush();  // one write per record: a record is out whole or not at all
    return static_cast<bool>(out);
  };
  return serve_lines(next, o, progress, write);
}

namespace {

// Writes to an output_file through an ostream.
class file_buffer : public std::streambuf {
 public:
  explicit file_buffer(output_file& f) : f_(f) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return f_.write(std::string(s, static_cast<std::size_t>(n))) ? n : 0;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  output_file& f_;
};

}  // namespace

int batch_command(const std::string& path, batch_options o, const read_fn& standard_input,
                  std::ostream& out, std::ostream& err, bool err_is_terminal) {
  int fd = -1;
  read_fn source = standard_input;
  if (path != "-") {
    // A pipe as FILE is waited for: its writer may open it after this.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      write_error(err, file_name(path) + ": " + std::strerror(errno));
      return 2;
    }
    source = fd_reader(fd);
    o.input_fd = fd;
    if (o.progress && err_is_terminal) o.expected = count_lines(path);
  }
  struct closer {
    int fd;
    ~closer() {
      if (fd >= 0) ::close(fd);
    }
  } close_input{fd};
  std::optional<output_file> file;
  std::ostream* to = &out;
  std::unique_ptr<file_buffer> buffer;
  std::unique_ptr<std::ostream> stream;
  if (!o.output.empty()) {
    // An output that is the input would be read as it is replaced.
    compare::file_id in_id = compare::file_id::of_fd(fd >= 0 ? fd : STDIN_FILENO),
                     out_id = compare::file_id::of_path(o.output);
    if (in_id == out_id) {
      write_error(err, file_name(o.output) + ": refused: the output is the batch's input");
      return 2;
    }
    file.emplace(o.output);
    if (file->fd() < 0) {
      write_error(err, file->error());
      return 2;
    }
    buffer = std::make_unique<file_buffer>(*file);
    stream = std::make_unique<std::ostream>(buffer.get());
    to = stream.get();
  }
  byte_stream in(source);
  std::size_t failed = run_batch(in, *to, err, o);
  if (!in.error().empty()) {
    write_error(err, file_name(path) + ": " + in.error());
    return 2;
  }
  to->flush();
  if (!*to) {
    if (!file && reader_gone()) return 2;  // as quietly as a pipeline expects
    write_error(err, file && !file->error().empty() ? file->error() : "cannot write the results");
    return 2;
  }
  if (file && !file->commit()) {
    write_error(err, file->error());
    return 2;
  }
  if (failed) {
    err << "mathdiff: " << failed << (failed == 1 ? " pair" : " pairs") << " failed\n";
    return 1;
  }
  return 0;
}

unsigned default_jobs() { return compare::batch_threads(0); }

std::size_t count_lines(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::ifstream f(path, std::ios::binary);
  std::size_t n = 0;
  std::string line;
  while (std::getline(f, line)) n += !blank(line);
  return n;
}
