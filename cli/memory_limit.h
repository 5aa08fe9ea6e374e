// How much memory a comparison may take before it is stopped with an error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// The default budget: 80% of the smaller of physical memory and the control group's
/// limit (cgroup v1 or v2, the process's own group and its parents), as it was on the
/// first call: it is worked out once per process. 0 if unknown.
std::size_t memory_limit();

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
