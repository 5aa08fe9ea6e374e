// Writing -o FILE so that FILE is replaced only by a whole result.
#include "cli/atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "compare/read.h"

namespace {

// Writes all of text to fd; false with errno set when it cannot.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string failed(const std::string& path) {
  return file_name(path) + ": " + std::strerror(errno);
}

// What a file made now gets: 0666 less the umask.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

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
  std::string target = path;
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe is not replaced: it gets the text as it is.
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && write_all(fd, text);
    if (!ok) error = failed(path);
    if (fd >= 0 && close(fd) != 0 && ok) {
      error = failed(path);
      ok = false;
    }
    return ok;
  }
  // Through a link to the file it names, so that the link stays.
  if (exists) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) target = real;
    // A file that could not be written is not replaced either.
    if (access(target.c_str(), W_OK) != 0) {
      error = failed(path);
      return false;
    }
  }
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? "" : dir) + "." + base + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = failed(path);
    return false;
  }
  temp = name.data();
  bool ok = fchmod(fd, exists ? st.st_mode & 07777 : new_file_mode()) == 0 &&
            write_all(fd, text);
  if (!ok) error = failed(path);
  if (close(fd) != 0 && ok) {
    error = failed(path);
    ok = false;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error = failed(path);
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}
