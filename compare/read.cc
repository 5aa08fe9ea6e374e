// Reading a whole input, a file or standard input, within a byte limit.
//
// Everything goes through read(2) on a descriptor so that an error part-way is seen
// as an error (a stream's rdbuf() copy would stop there silently), and so that a
// test can put a failing source in its place.
#include "compare/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstring>
#include <istream>
#include <utility>

namespace {

constexpr std::size_t chunk = std::size_t{64} << 10;
constexpr std::size_t input_share = 32;

std::string too_large(std::size_t limit) {
  return "too large: more than the input limit of " + std::to_string(limit) + " bytes";
}

// Closes a descriptor on every path out.
struct fd_closer {
  int fd;
  ~fd_closer() { ::close(fd); }
};

}  // namespace

read_fn fd_reader(int fd) {
  return [fd](char* buf, std::size_t n) -> long {
    for (;;) {
      ssize_t got = ::read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  };
}

read_fn string_reader(std::string text) {
  auto t = std::make_shared<std::string>(std::move(text));
  auto at = std::make_shared<std::size_t>(0);
  return [t, at](char* buf, std::size_t n) -> long {
    std::size_t k = std::min(n, t->size() - *at);
    t->copy(buf, k, *at);
    *at += k;
    return static_cast<long>(k);
  };
}

read_fn stream_reader(std::istream& in) {
  return [&in](char* buf, std::size_t n) -> long {
    try {
      return static_cast<long>(in.rdbuf()->sgetn(buf, static_cast<std::streamsize>(n)));
    } catch (...) {
      errno = EIO;
      return -1;
    }
  };
}

std::size_t input_limit(std::size_t memory_budget) {
  // At least one byte: a limit of 0 would mean none.
  return memory_budget ? std::max<std::size_t>(1, memory_budget / input_share) : 0;
}

byte_stream::byte_stream(read_fn source, std::size_t limit)
    : source_(std::move(source)), limit_(limit) {}

std::string_view byte_stream::available() {
  if (at_ == end_ && !done_) {
    buffer_.resize(chunk);
    at_ = end_ = 0;
    // One byte more than the limit allows tells a longer input from one that fits.
    std::size_t want = limit_ && limit_ - delivered_ < chunk ? limit_ - delivered_ + 1 : chunk;
    if (over_) {
      error_ = too_large(limit_);
      done_ = true;
    } else if (long got = (errno = 0, source_(buffer_.data(), want)); got < 0) {
      error_ = std::string("cannot read: ") + std::strerror(errno ? errno : EIO);
      done_ = true;
    } else if (got == 0) {
      done_ = true;
    } else {
      end_ = static_cast<std::size_t>(got);
      // The bytes within the limit are delivered; the error comes when more are needed.
      if (limit_ && end_ > limit_ - delivered_) {
        end_ = limit_ - delivered_;
        over_ = true;
      }
      delivered_ += end_;
      if (end_ == 0) return available();
    }
  }
  return std::string_view(buffer_).substr(at_, end_ - at_);
}

bool read_rest(byte_stream& in, std::string& text) {
  for (std::string_view s = in.available(); !s.empty(); s = in.available()) {
    text.append(s);
    in.consume(s.size());
  }
  return in.error().empty();
}

std::string file_name(const std::string& path) {
  if (path == "-") return "standard input";
  bool plain = true;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
  if (plain) return path;
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : path) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

bool read_file(const std::string& path, std::size_t limit, std::string& text, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = file_name(path) + ": " + std::strerror(errno);
    return false;
  }
  fd_closer closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && limit &&
      static_cast<unsigned long long>(st.st_size) > limit) {
    error = file_name(path) + ": too large: " + std::to_string(st.st_size) +
            " bytes, more than the input limit of " + std::to_string(limit) + " bytes";
    return false;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  byte_stream in(fd_reader(fd), limit);
  if (!read_rest(in, text)) {
    error = file_name(path) + ": " + in.error();
    return false;
  }
  return true;
}
