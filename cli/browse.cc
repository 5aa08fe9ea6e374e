// Showing a page in the user's browser: the difftool side of mathdiff.
#include "cli/browse.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

#include "cli/driver.h"
#include "model/run_program.h"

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

// The commands $BROWSER names, as xdg-open reads it: a colon-separated list, each
// entry split at white space into an argument vector, "%s" in it standing for the
// page ("%%" for a "%"), the page appended when no "%s" is there. xdg-open when
// $BROWSER is unset or names nothing.
std::vector<std::vector<std::string>> browser_commands(const char* variable,
                                                       const std::string& page) {
  std::vector<std::vector<std::string>> commands;
  std::string list = variable ? variable : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = std::min(list.find(':', start), list.size());
    std::istringstream entry(list.substr(start, end - start));
    start = end + 1;
    std::vector<std::string> argv;
    bool placed = false;
    for (std::string word; entry >> word;) {
      std::string arg;
      for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == 's') {
          arg += page, placed = true, ++i;
        } else if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') {
          arg += '%', ++i;
        } else {
          arg += word[i];
        }
      }
      argv.push_back(std::move(arg));
    }
    if (argv.empty()) continue;
    if (!placed) argv.push_back(page);
    commands.push_back(std::move(argv));
  }
  if (commands.empty()) commands.push_back({"xdg-open", page});
  return commands;
}

// Runs a browser command with standard input from /dev/null; empty on success.
std::string open_page(const std::vector<std::string>& command, const std::string& page) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string& browser = command[0];
  // The browser gets SIGPIPE back, which this program ignores.
  posix_spawnattr_t attr;
  child_attributes(attr);
  pid_t pid;
  int failed = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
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
  // Each command in turn until one succeeds; the last one's failure is reported.
  if (!path.empty())
    for (const std::vector<std::string>& command : browser_commands(std::getenv("BROWSER"), path))
      if ((error = open_page(command, path)).empty()) break;
  if (!error.empty()) {
    write_error(err, error);
    return exit_error;
  }
  return exit_ok;
}
