// Running another program with posix_spawn, pipes and poll.
#include "model/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Runs a program with its standard input, output and error on pipes, and returns what it wrote and
// how it ended. run_program spawns the child in its own process group with attributes from
// child_attributes, then feeds the input and collects both outputs in one poll loop. One deadline
// covers that loop and the wait for exit after it. On a timeout or too much output the whole group
// is killed and the child is reaped before returning.
extern char** environ;

namespace {

// A pipe whose ends close themselves.
struct pipe_pair {
  int fd[2] = {-1, -1};
  bool open() { return pipe2(fd, O_CLOEXEC) == 0; }
  // Setting the end to -1 makes a second call do nothing, so run_program can close ends early and
  // leave the rest to the destructor.
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  ~pipe_pair() {
    close_end(0);
    close_end(1);
  }
};

// SIGPIPE ignored while the child's standard input is written: a child that stops
// reading early must not end this process.
struct ignore_sigpipe {
  struct sigaction old {};
  ignore_sigpipe() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ign, &old);
  }
  ~ignore_sigpipe() { sigaction(SIGPIPE, &old, nullptr); }
};

std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The "=" is part of the comparison, so replacing PATH does not drop PATHEXT.
    for (const auto& [name, value] : env)
      replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) out.push_back(std::move(entry));
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// The pointers refer into strings, which must stay alive and unchanged while they are used; the
// final null ends the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

child_result run_program(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::milliseconds limit,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         std::size_t max_output, std::size_t address_space) {
  child_result r;
  ignore_sigpipe guard;
  pipe_pair in, out, err;
  if (!in.open() || !out.open() || !err.open()) {
    r.status = errno;
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec but their dup2 copies are not. A copy of the input's write end
  // left in the child would keep it from ever seeing end of input.
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  posix_spawnattr_t attr;
  child_attributes(attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);  // its own group, so that a timeout ends all of it
  std::vector<std::string> args = argv, vars = environment(env);
  std::vector<char*> arg_ptrs = pointers(args), var_ptrs = pointers(vars);
  pid_t pid = -1;
  // posix_spawnp returns the error number instead of setting errno. Reading args[0] requires a
  // non-empty argv.
  int started =
      posix_spawnp(&pid, args[0].c_str(), &actions, &attr, arg_ptrs.data(), var_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (started != 0) {
    r.status = started;
    return r;
  }
  // While this process itself held a write end of out or err, reading that pipe would never reach
  // end of file and the loop below would run to the deadline.
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);
  // posix_spawn cannot set a limit in the child; the child has had no input yet, so
  // setting it now comes before any work it is given.
  if (address_space) {
    struct rlimit cap {};
    cap.rlim_cur = cap.rlim_max = address_space;
    if (prlimit(pid, RLIMIT_AS, &cap, nullptr) != 0) {
      r.status = errno;
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return r;
    }
  }
  // A blocking write of a large input could hang here while the child waits for its own output to
  // be read.
  fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
  if (input.empty()) in.close_end(1);

  auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t written = 0;
  bool stopped = false, too_much = false;
  char buf[65536];
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      stopped = true;
      break;
    }
    pollfd fds[3];
    int n = 0;
    int which[3];
    auto watch = [&](int fd, short events, int id) {
      if (fd < 0) return;
      fds[n] = {fd, events, 0};
      // Closed ends are left out of fds, so which maps a slot back to its stream.
      which[n++] = id;
    };
    watch(out.fd[0], POLLIN, 0);
    watch(err.fd[0], POLLIN, 1);
    watch(in.fd[1], POLLOUT, 2);
    int ready = poll(fds, n, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (int k = 0; k < n && ready > 0; ++k) {
      if (fds[k].revents == 0) continue;
      if (which[k] == 2) {
        ssize_t w = write(in.fd[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A write error such as EPIPE only ends the input; the child's output is still collected.
        if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size())
          in.close_end(1);
        continue;
      }
      pipe_pair& p = which[k] == 0 ? out : err;
      std::string& into = which[k] == 0 ? r.out : r.err;
      ssize_t got = read(p.fd[0], buf, sizeof buf);
      if (got > 0) {
        into.append(buf, static_cast<std::size_t>(got));
        if (r.out.size() + r.err.size() > max_output) stopped = too_much = true;
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        p.close_end(0);
      }
    }
    if (stopped) break;
  }
  // A child still reading its input now gets end of file instead of waiting until the deadline.
  in.close_end(1);
  int status = 0;
  if (stopped) {
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    r.end = too_much ? child_end::too_much_output : child_end::timed_out;
    return r;
  }
  // Both outputs are closed; the program may still be running (it closed them
  // itself): wait for it within what is left of the limit.
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      r.status = errno;
      r.end = child_end::not_started;
      return r;
    }
    // Tested after waitpid, so a program found to have exited in this pass is not reported as
    // timed out.
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.end = child_end::timed_out;
      return r;
    }
    usleep(2000);
  }
  if (WIFEXITED(status)) {
    r.end = child_end::exited;
    r.status = WEXITSTATUS(status);
  } else {
    r.end = child_end::signalled;
    r.status = WTERMSIG(status);
  }
  return r;
}

void child_attributes(posix_spawnattr_t& attr, short flags) {
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so the child needs SIGPIPE put back to its
  // default while ignore_sigpipe is active here.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Setting the flags replaces the whole set, so the caller's flags are merged in here.
  posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGDEF | flags));
}
