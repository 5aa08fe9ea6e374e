// \input files: opened one path component at a time below the document's folder,
// none of them followed when it is a symbolic link, so that what is read is what
// the folder holds, whatever links a cloned repository brings.
#include "compare/includes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "compare/read.h"

namespace compare {

namespace {

// Closes a descriptor on every path out.
struct fd_owner {
  int fd = -1;
  explicit fd_owner(int f) : fd(f) {}
  fd_owner(const fd_owner&) = delete;
  fd_owner& operator=(const fd_owner&) = delete;
  ~fd_owner() {
    if (fd >= 0) ::close(fd);
  }
};

// The parts of a relative name, without "." and empty ones; or why it is not read.
std::string parts_of(const std::string& name, std::vector<std::string>& parts) {
  if (name[0] == '/') return "an absolute name is not read";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return "a name with control characters is not read";
  for (std::size_t b = 0; b <= name.size();) {
    std::size_t e = name.find('/', b);
    if (e == std::string::npos) e = name.size();
    std::string part = name.substr(b, e - b);
    if (part == "..") return "a name with .. is not read";
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    b = e + 1;
  }
  return parts.empty() ? "no file name" : "";
}

enum class opened { file, absent, refused };

// Opens the file at parts below dir without following a link; why says what refused it.
opened open_below(int dir, const std::vector<std::string>& parts, int& fd, std::string& why) {
  std::unique_ptr<fd_owner> at;
  int cur = dir;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK : O_DIRECTORY);
    int next = ::openat(cur, parts[k].c_str(), flags);
    if (next < 0) {
      if (errno == ENOENT) return opened::absent;
      struct stat st {};
      if (::fstatat(cur, parts[k].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        why = "a symbolic link is not followed";
      else if (errno == ENOTDIR)
        return opened::absent;
      else
        why = std::strerror(errno);
      return opened::refused;
    }
    at = std::make_unique<fd_owner>(next);
    cur = next;
  }
  fd = at->fd;
  at->fd = -1;
  return opened::file;
}

}  // namespace

latex::file_reader include_reader(std::string folder, std::size_t limit, std::size_t used) {
  auto left = std::make_shared<std::size_t>(used < limit ? limit - used : 0);
  return [folder = std::move(folder), limit, left](const std::string& name) {
    latex::included got;
    std::vector<std::string> parts;
    got.why = name.empty() ? "no file name" : parts_of(name, parts);
    if (!got.why.empty()) return got;
    fd_owner dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
      got.why = std::strerror(errno);
      return got;
    }
    got.why = "no such file";
    for (const char* suffix : {".tex", ""}) {
      std::vector<std::string> candidate = parts;
      candidate.back() += suffix;
      int raw = -1;
      std::string why;
      opened o = open_below(dir.fd, candidate, raw, why);
      if (o == opened::absent) continue;
      if (o == opened::refused) {
        got.why = why;
        return got;
      }
      fd_owner file(raw);
      struct stat st {};
      if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        got.why = "not a regular file";
        return got;
      }
      const std::string over = "the document and the files it includes pass the input limit of " +
                               std::to_string(limit) + " bytes";
      if (limit && static_cast<unsigned long long>(st.st_size) > *left) {
        got.kind = latex::included::refused;
        got.why = over;
        return got;
      }
      // A file that grows while it is read is stopped at what is left.
      byte_stream in(fd_reader(file.fd), limit ? std::max<std::size_t>(*left, 1) : 0);
      if (!read_rest(in, got.text)) {
        bool too_large = in.error().rfind("too large", 0) == 0;
        got.kind = too_large ? latex::included::refused : latex::included::missing;
        got.why = too_large ? over : in.error();
        got.text.clear();
        return got;
      }
      if (limit) *left -= std::min(*left, got.text.size());
      got.kind = latex::included::read;
      for (const std::string& p : candidate) got.file += (got.file.empty() ? "" : "/") + p;
      got.why.clear();
      return got;
    }
    return got;
  };
}

latex::file_reader no_include_reader(std::string why) {
  return [why = std::move(why)](const std::string&) {
    latex::included got;
    got.why = why;
    return got;
  };
}

}  // namespace compare
