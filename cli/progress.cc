// A progress line for long comparisons, on standard error when it is a terminal.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr double quiet_seconds = 0.3;     // never before this much has passed
constexpr double long_seconds = 1.0;      // only when the whole takes longer
constexpr double between_seconds = 0.25;  // redraws at most this often

void put(const char* text, int n) {
  if (n > 0 && write(STDERR_FILENO, text, static_cast<std::size_t>(n)) < 0) return;
}

}  // namespace

bool progress_line::wanted() const { return isatty(STDERR_FILENO) == 1; }

void progress_line::update(std::uint64_t done, std::uint64_t total) {
  clock::time_point now = clock::now();
  double spent = std::chrono::duration<double>(now - start_).count();
  if (done == 0 || total == 0 || spent < quiet_seconds) return;
  if (shown_ && std::chrono::duration<double>(now - last_).count() < between_seconds) return;
  double share = static_cast<double>(done) / static_cast<double>(total);
  if (share > 1) share = 1;
  double left = spent / share - spent;
  if (!shown_ && spent + left < long_seconds) return;
  char text[160];
  int n = std::snprintf(text, sizeof text,
                        "\r\033[Kmathdiff: %3.0f%% of the table, %.1fM cells/s, about %.0f s left",
                        share * 100, static_cast<double>(done) / spent / 1e6, left);
  put(text, n);
  shown_ = true;
  last_ = now;
}

void progress_line::erase() {
  if (!shown_) return;
  put("\r\033[K", 4);
  shown_ = false;
}
