// Running another program by argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

/// How a program ended: its exit status (128 + signal number when a signal ended
/// it, -1 when it could not be started), what it wrote, and whether it ran out of
/// time (it was then killed).
struct run_result {
  int status;
  std::string out, err;
  bool timed_out;
};

/// Runs argv[0] (looked up on PATH when it has no '/') with argv as its arguments,
/// input on its standard input, and collects its standard output and error. After
/// timeout_seconds the program is killed. When it cannot be started, status is -1
/// and err says why.
run_result run_program(const std::vector<std::string>& argv, const std::string& input,
                       double timeout_seconds);
