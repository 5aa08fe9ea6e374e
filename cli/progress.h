// A progress line for long comparisons, on standard error when it is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class progress_line {
 public:
  /// True when standard error is a terminal: only then is anything ever shown.
  bool wanted() const;
  /// Called as the table fills: shows share, rate and time left once the whole is
  /// expected to take more than about a second, a few times a second at most.
  void update(std::uint64_t done, std::uint64_t total);
  /// Clears the line, if one was shown.
  void erase();

 private:
  using clock = std::chrono::steady_clock;
  clock::time_point start_ = clock::now(), last_{};
  bool shown_ = false;
};
