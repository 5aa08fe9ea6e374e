// Showing a page in the user's browser: the difftool side of mathdiff.
#include "cli/browse.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/driver.h"

extern char** environ;

namespace {

// A browser that is still running after this long is left to run: many stay in
// the foreground until the user closes them.
constexpr auto browser_wait = std::chrono::seconds(5);

// Writes text to a fresh page file; its path, or empty with error set.
std::string write_page(const std::string& text, std::string& error) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/mathdiff-XXXXXX.html";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  int fd = mkstemps(name.data(), 5);
  if (fd < 0) {
    error = "cannot make a page file " + path + ": " + std::strerror(errno);
    return "";
  }
  path = name.data();
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      return "";
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return "";
  }
  return path;
}

std::string browser_command() {
  const char* b = std::getenv("BROWSER");
  std::string first = b ? std::string(b).substr(0, std::string(b).find(':')) : "";
  return first.empty() ? "xdg-open" : first;
}

// Runs browser page with standard input from /dev/null; empty on success.
std::string open_page(const std::string& browser, const std::string& page) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv{const_cast<char*>(browser.c_str()), const_cast<char*>(page.c_str()),
                          nullptr};
  pid_t pid;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return "cannot run the browser " + browser + ": " + std::strerror(failed);
  auto deadline = std::chrono::steady_clock::now() + browser_wait;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return "";
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
      return "the browser " + browser + " failed (status " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status)
                                              : 128 + WTERMSIG(status)) +
             ") on " + page;
    }
    usleep(10000);
  }
  return "";
}

}  // namespace

int browse(const std::function<int(std::ostream& out, std::ostream& err)>& page,
           std::ostream& err) {
  std::ostringstream text;
  if (int status = page(text, err); status != exit_ok) return status;
  std::string error;
  std::string path = write_page(text.str(), error);
  if (!path.empty()) error = open_page(browser_command(), path);
  if (!error.empty()) {
    err << "mathdiff: error: " << error << "\n";
    return exit_error;
  }
  return exit_ok;
}
