// How much memory a comparison may take before it is stopped with an error.
//
// Linux hands out memory it does not have and kills the process later, so running
// out is not reliably reported by the allocator; the engine stops itself first.
#include "cli/memory_limit.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

std::size_t cgroup_limit() {
  std::ifstream f("/sys/fs/cgroup/memory.max");
  std::string word;
  if (!(f >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
    return 0;  // "max", or no cgroup v2
  return std::stoull(word);
}

}  // namespace

std::size_t memory_limit() {
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  std::size_t limit = pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * page : 0;
  if (std::size_t group = cgroup_limit(); group && (!limit || group < limit)) limit = group;
  return limit / 10 * 8;
}
