// -o FILE written whole or not at all: the output goes to a new file beside FILE,
// which replaces FILE only when it is complete, so that an error keeps FILE as it was.
// A FILE that is no regular file (/dev/null, a pipe) is written in place. Ended by
// SIGINT, SIGTERM or SIGHUP (where nothing else handles them), the process removes the
// new file first.
#pragma once

#include <string>
#include <vector>

class output_file {
 public:
  /// Makes the temporary file beside path; on failure error() says why.
  explicit output_file(std::string path);
  /// Removes the temporary file unless commit() succeeded.
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  /// The descriptor to write to; -1 when the file could not be made.
  int fd() const { return fd_; }
  /// Writes all of text; false (error() set) when it could not.
  bool write(const std::string& text);
  /// Flushes the file and puts it in FILE's place, with FILE's permissions when FILE
  /// existed; false (error() set, FILE kept) when it could not.
  bool commit();
  /// Why the last step failed: "FILE: reason".
  const std::string& error() const { return error_; }

 private:
  std::string path_, final_, temp_, error_;
  int fd_ = -1;
  bool committed_ = false, direct_ = false;  // direct: no regular file, written in place
};

/// Whether path names the same file (device and inode) as one of inputs ("-" and
/// names that do not exist name none). Sets which to that input.
bool is_an_input(const std::string& path, const std::vector<std::string>& inputs,
                 std::string& which);

/// Writes text to path as a whole, as output_file (cli/output_file.h) does: on failure
/// returns false and sets error to "FILE: what", and path keeps what it held.
bool write_whole(const std::string& path, const std::string& text, std::string& error);
