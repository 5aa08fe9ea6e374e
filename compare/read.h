// Reading a whole input, a file or standard input, within a byte limit.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

/// Reads up to n bytes into buf as read(2) does: the count, 0 at the end, or -1 with
/// errno set. A test can stand in for a file descriptor with one of these.
using read_fn = std::function<long(char* buf, std::size_t n)>;

/// read(2) on fd, retried when interrupted.
read_fn fd_reader(int fd);

/// Reads the bytes of text, which it keeps.
read_fn string_reader(std::string text);

/// Reads from a stream's buffer; -1 (EIO) when the buffer reports an error.
read_fn stream_reader(std::istream& in);

/// The bytes an input may have for a memory budget (0: unknown, no limit): a 32nd, since
/// a byte of input can become up to sixteen bytes of tokens and lines, and the
/// comparison needs the other half of the budget at least. Never 0 for a budget of a
/// few bytes.
std::size_t input_limit(std::size_t memory_budget);

/// A buffered stream of bytes from a read_fn that ends early, remembering why, on a
/// read error or when a byte after the first limit bytes (0: no limit) is needed.
class byte_stream {
 public:
  explicit byte_stream(read_fn source, std::size_t limit = 0);

  /// The bytes available now, reading more when none are left; empty at the end.
  std::string_view available();
  /// Consumes n bytes of available().
  void consume(std::size_t n) { at_ += n; }

  /// Why the stream ended early ("cannot read: ..." or "too large: ..."); empty when
  /// it has not, or ended at the true end of the input.
  const std::string& error() const { return error_; }

 private:
  read_fn source_;
  std::size_t limit_;
  std::size_t delivered_ = 0;
  std::string buffer_;
  std::size_t at_ = 0, end_ = 0;
  bool done_ = false, over_ = false;
  std::string error_;
};

/// Appends the rest of in to text. Returns false, with in.error() set, when the input
/// ended early.
bool read_rest(byte_stream& in, std::string& text);

/// How a file is named in an error line: "standard input" for "-", else the path,
/// quoted with control bytes, '"' and '\' escaped when it holds a control byte.
std::string file_name(const std::string& path);

/// Reads the whole file at path (not "-"). A regular file larger than limit is refused
/// by its size before it is read. On failure returns false and sets error to
/// "NAME: what" (NAME as file_name gives it).
bool read_file(const std::string& path, std::size_t limit, std::string& text, std::string& error);
