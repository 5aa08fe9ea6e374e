// -o FILE written whole or not at all.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compare/read.h"

namespace {

// The temporary file being written, removed if a signal ends the process first: a
// fixed buffer, as a signal handler may touch nothing else.
char pending[4096];
volatile std::sig_atomic_t pending_set = 0;

void remove_pending(int sig) {
  if (pending_set) ::unlink(pending);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void watch(const std::string& temp) {
  if (temp.size() >= sizeof pending || pending_set) return;  // one at a time
  temp.copy(pending, temp.size());
  pending[temp.size()] = '\0';
  pending_set = 1;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // Only where nothing else handles the signal.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
      std::signal(sig, remove_pending);
  }
}

void unwatch(const std::string& temp) {
  if (pending_set && temp == pending) pending_set = 0;
}

}  // namespace

output_file::output_file(std::string path) : path_(std::move(path)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device or pipe (/dev/null, /dev/stdout) is written as it is: it cannot be
    // replaced, and holds nothing to keep.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = file_name(path_) + ": " + std::strerror(errno);
    direct_ = true;
    return;
  }
  // A link is followed: the file it names is replaced, not the link.
  std::string target = path_;
  if (char* real = ::realpath(path_.c_str(), nullptr)) {
    target = real;
    ::free(real);
  }
  // Beside FILE, so that the rename stays within one file system.
  std::string dir = ".", base = target;
  if (std::size_t slash = target.rfind('/'); slash != std::string::npos) {
    dir = slash == 0 ? "/" : target.substr(0, slash);
    base = target.substr(slash + 1);
  }
  final_ = target;
  if (base.empty()) {
    error_ = file_name(path_) + ": " + std::strerror(EISDIR);
    return;
  }
  temp_ = (dir == "/" ? "/" : dir + "/") + "." + base + ".mathdiff-XXXXXX";
  std::vector<char> name(temp_.begin(), temp_.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = file_name(path_) + ": " + std::strerror(errno);
    temp_.clear();
    return;
  }
  temp_.assign(name.data());
  watch(temp_);
  // The permissions FILE has, or those a new file gets under the umask.
  mode_t mode;
  if (::stat(final_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd_, mode);
}

output_file::~output_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  unwatch(temp_);
}

bool output_file::write(const std::string& text) {
  if (fd_ < 0) return false;
  for (std::size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = file_name(path_) + ": " + std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool output_file::commit() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
  if (!direct_ && ::fsync(fd) != 0 && errno != EINVAL) {
    error_ = file_name(path_) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (direct_) {
    committed_ = true;
    if (::close(fd) != 0) {
      error_ = file_name(path_) + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  if (::close(fd) != 0 || ::rename(temp_.c_str(), final_.c_str()) != 0) {
    error_ = file_name(path_) + ": " + std::strerror(errno);
    return false;
  }
  committed_ = true;
  return true;
}

bool is_an_input(const std::string& path, const std::vector<std::string>& inputs,
                 std::string& which) {
  struct stat out;
  if (stat(path.c_str(), &out) != 0) return false;
  for (const std::string& in : inputs) {
    struct stat s;
    if (in != "-" && stat(in.c_str(), &s) == 0 && s.st_dev == out.st_dev &&
        s.st_ino == out.st_ino) {
      which = in;
      return true;
    }
  }
  return false;
}

bool write_whole(const std::string& path, const std::string& text, std::string& error) {
  output_file file(path);
  if (file.fd() < 0 || !file.write(text) || !file.commit()) {
    error = file.error();
    return false;
  }
  return true;
}
