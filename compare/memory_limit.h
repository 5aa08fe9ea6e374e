// How much memory a comparison may take before it is stopped with an error.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

/// The default budget: 80% of the smaller of physical memory and the control group's
/// limit (cgroup v1 or v2, the process's own group and its parents), as it was on the
/// first call: it is worked out once per process. 0 if unknown.
std::size_t memory_limit();

/// The budget memory_limit gives for physical memory (0: unknown) and a control
/// group's limit (nothing or 0: none): 80% of the smaller one that is known.
std::size_t default_budget(std::size_t physical, std::optional<std::size_t> group);

/// The smallest memory limit of the control group that cgroup_file (the text of
/// /proc/self/cgroup) names and of its parents, read under root (normally
/// /sys/fs/cgroup); nothing when none is set.
std::optional<std::size_t> cgroup_limit(std::string_view cgroup_file,
                                        const std::filesystem::path& root);

/// A size such as 1048576, 500M, 2G or 1.5G (K, M, G, T: powers of 1024; a B after
/// them is allowed); nothing when malformed or too large.
std::optional<std::size_t> parse_size(std::string_view text);

/// A size in bytes as the error lines show it: in GB of 2^30 bytes (the G of --max-memory),
/// to two significant digits.
std::string gigabytes(std::size_t bytes);

/// One memory budget shared by comparisons running at once: each takes what it needs
/// before it starts and gives it back after, so that together they stay within the
/// budget whatever their number. Requests are served in the order they come, so one
/// that needs the whole budget waits for the running ones and then runs alone.
class memory_pool {
 public:
  /// total: the budget in bytes; 0: no limit (reserve never waits).
  explicit memory_pool(std::size_t total) : total_(total), free_(total) {}
  std::size_t total() const { return total_; }
  /// Waits until n bytes (at most the total) are free and takes them; returns the
  /// bytes taken.
  std::size_t reserve(std::size_t n);
  void release(std::size_t n);

 private:
  std::size_t total_, free_;
  std::uint64_t next_ = 0, serving_ = 0;  // tickets in arrival order
  std::mutex mutex_;
  std::condition_variable changed_;
};

/// Bytes of a pool held for one scope.
class reservation {
 public:
  reservation(memory_pool& pool, std::size_t n) : pool_(pool), bytes_(pool.reserve(n)) {}
  ~reservation() { pool_.release(bytes_); }
  reservation(const reservation&) = delete;
  reservation& operator=(const reservation&) = delete;
  std::size_t bytes() const { return bytes_; }

 private:
  memory_pool& pool_;
  std::size_t bytes_;
};
