// Running another program: by argument vector, never through a shell, with a time
// limit, its standard input given and its output collected.
#pragma once

#include <spawn.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

/// How a run ended.
enum class child_end {
  exited,       // status holds the exit status
  signalled,    // status holds the signal
  timed_out,    // killed (with its process group) when the time limit passed
  too_much_output,  // killed (with its process group) when its output passed max_output
  not_started,  // the program could not be started; status holds the errno
};

struct child_result {
  child_end end = child_end::not_started;
  int status = 0;
  std::string out, err;  // what it wrote to standard output and standard error
};

/// Runs argv[0] (looked up in PATH when it has no '/') with the arguments argv,
/// the environment of this process plus the settings in env (NAME, value), and
/// input on its standard input. Stops it once limit has passed or its output
/// exceeds max_output bytes. address_space, when not 0, caps the child's address
/// space (RLIMIT_AS) in bytes, set before it is given any input. argv must not be
/// empty.
child_result run_program(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::milliseconds limit,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         std::size_t max_output = std::size_t{1} << 28,
                         std::size_t address_space = 0);

/// Spawn attributes for a child that gets SIGPIPE's default action back (this program
/// ignores it), with flags added to POSIX_SPAWN_SETSIGDEF; destroy them after the spawn.
void child_attributes(posix_spawnattr_t& attr, short flags = 0);
