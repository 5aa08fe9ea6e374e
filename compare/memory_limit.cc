// How much memory a comparison may take before it is stopped with an error.
//
// Linux hands out memory it does not have and kills the process later, so running
// out is not reliably reported by the allocator; the engine sizes its table first and
// stops with an error when it would pass this budget.
#include "compare/memory_limit.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

// A whole file holding one unsigned number (and a newline); nothing for "max" or junk.
std::optional<std::size_t> number_in(const std::filesystem::path& p) {
  std::string text = slurp(p);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::size_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The smallest limit in file under dir and every parent of dir up to top.
std::optional<std::size_t> smallest_up(std::filesystem::path top, std::string_view group,
                                       const char* file) {
  std::optional<std::size_t> best;
  std::filesystem::path dir = top;
  std::vector<std::filesystem::path> chain{dir};
  std::string g(group);
  std::size_t start = 0;
  while (start < g.size()) {
    std::size_t slash = g.find('/', start);
    if (slash == std::string::npos) slash = g.size();
    std::string part = g.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == "." || part == "..") continue;
    dir /= part;
    chain.push_back(dir);
  }
  for (const auto& d : chain)
    if (std::optional<std::size_t> v = number_in(d / file); v && (!best || *v < *best)) best = v;
  return best;
}

}  // namespace

std::optional<std::size_t> cgroup_limit(std::string_view cgroup_file,
                                        const std::filesystem::path& root) {
  std::optional<std::size_t> best;
  auto keep = [&](std::optional<std::size_t> v) {
    if (v && (!best || *v < *best)) best = v;
  };
  std::size_t start = 0;
  while (start < cgroup_file.size()) {
    std::size_t end = cgroup_file.find('\n', start);
    if (end == std::string_view::npos) end = cgroup_file.size();
    std::string_view line = cgroup_file.substr(start, end - start);
    start = end + 1;
    // hierarchy-ID:controller-list:path
    std::size_t a = line.find(':'), b = a == std::string_view::npos ? a : line.find(':', a + 1);
    if (b == std::string_view::npos) continue;
    std::string_view controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
    if (line.substr(0, a) == "0" && controllers.empty()) {
      keep(smallest_up(root, path, "memory.max"));  // v2
      continue;
    }
    std::size_t c = 0;
    while (c <= controllers.size()) {
      std::size_t comma = controllers.find(',', c);
      if (comma == std::string_view::npos) comma = controllers.size();
      if (controllers.substr(c, comma - c) == "memory")
        keep(smallest_up(root / "memory", path, "memory.limit_in_bytes"));  // v1
      c = comma + 1;
    }
  }
  return best;
}

std::size_t default_budget(std::size_t physical, std::optional<std::size_t> group) {
  std::size_t limit = physical;
  if (group && *group && (!limit || *group < limit)) limit = *group;
  return limit / 10 * 8;
}

std::size_t memory_limit() {
  // Worked out once: a library caller comparing many pairs would otherwise read the
  // control group's files for every one.
  static const std::size_t budget = [] {
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    std::size_t physical = pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * page : 0;
    return default_budget(physical, cgroup_limit(slurp("/proc/self/cgroup"), "/sys/fs/cgroup"));
  }();
  return budget;
}

std::optional<std::size_t> parse_size(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  std::uint64_t whole = 0;
  auto [after, ec] = std::from_chars(p, end, whole);
  if (ec != std::errc{} || after == p) return std::nullopt;
  p = after;
  std::uint64_t frac = 0, scale = 1;
  if (p != end && *p == '.') {
    ++p;
    const char* digits = p;
    while (p != end && *p >= '0' && *p <= '9') {
      if (scale < 1000000000000ull) frac = frac * 10 + (*p - '0'), scale *= 10;
      ++p;
    }
    if (p == digits) return std::nullopt;
  }
  std::uint64_t unit = 1;
  if (p != end) {
    switch (*p) {
      case 'K':
      case 'k':
        unit = 1ull << 10;
        break;
      case 'M':
      case 'm':
        unit = 1ull << 20;
        break;
      case 'G':
      case 'g':
        unit = 1ull << 30;
        break;
      case 'T':
      case 't':
        unit = 1ull << 40;
        break;
      default:
        return std::nullopt;
    }
    ++p;
    if (p != end && (*p == 'B' || *p == 'b')) ++p;
  }
  if (p != end) return std::nullopt;
  if (frac && unit == 1) return std::nullopt;  // no fractions of a byte
  constexpr std::uint64_t most = std::numeric_limits<std::size_t>::max();
  if (whole > most / unit) return std::nullopt;
  // frac / scale of a unit: unit <= 2^40 and frac < 10^12, so compute in long double.
  long double part = static_cast<long double>(frac) / scale * unit;
  std::uint64_t bytes = whole * unit;
  if (static_cast<long double>(most - bytes) < part) return std::nullopt;
  return static_cast<std::size_t>(bytes + static_cast<std::uint64_t>(part));
}

std::string gigabytes(std::size_t bytes) {
  double gb = static_cast<double>(bytes) / (1ull << 30);  // the unit of --max-memory
  char text[64];
  std::snprintf(text, sizeof text, "%.2g", gb);
  if (gb >= 10) std::snprintf(text, sizeof text, "%.0f", gb);
  return text;
}

std::size_t memory_pool::reserve(std::size_t n) {
  if (!total_) return 0;
  n = std::min(n, total_);
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t ticket = next_++;
  changed_.wait(lock, [&] { return serving_ == ticket && free_ >= n; });
  free_ -= n;
  ++serving_;
  changed_.notify_all();
  return n;
}

void memory_pool::release(std::size_t n) {
  if (!total_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  free_ += n;
  changed_.notify_all();
}
