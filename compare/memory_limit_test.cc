// Tests of the memory budget: sizes on the command line, control group limits and
// the pool that comparisons at once share.
#include "compare/memory_limit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// In "1.5G" the fraction is kept as 5 over 10, so half of 2^30 is added to 2^30, giving 3 * 2^29.
// "18446744073709551616" is 2^64, one past the largest 64-bit value, while "20000000000T" parses
// as a number but overflows once multiplied by its unit.
TEST(MemoryLimit, ParseSize) {
  struct Case {
    const char* text;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {"1048576", 1048576},
      {"500M", std::size_t{500} << 20},
      {"2G", std::size_t{2} << 30},
      {"2GB", std::size_t{2} << 30},
      {"1.5G", std::size_t{3} << 29},
      {"64k", 65536},
      {"1T", std::size_t{1} << 40},
      {"0", 0},
      {"", std::nullopt},
      {"G", std::nullopt},
      {"-1G", std::nullopt},
      {"1.G", std::nullopt},
      {"1.5", std::nullopt},  // no fractions of a byte
      {"2X", std::nullopt},
      {"2GG", std::nullopt},
      {" 2G", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"20000000000T", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_size(c.text), c.want) << '"' << c.text << '"';
}

// The budget is limit / 10 * 8, dividing first. Limits of 5 and 10 times 2^30 divide by 10 without
// remainder, so the expected values are exact.
TEST(MemoryLimit, DefaultIsEightyPercentOfTheSmallerKnownLimit) {
  constexpr std::size_t G = std::size_t{1} << 30;
  struct Case {
    const char* name;
    std::size_t physical;
    std::optional<std::size_t> group;
    std::size_t want;
  };
  const Case cases[] = {
      {"memory alone", 10 * G, std::nullopt, 8 * G},
      {"a smaller control group", 10 * G, 5 * G, 4 * G},
      {"a larger control group", 10 * G, 20 * G, 8 * G},
      {"a control group of 0 sets none", 10 * G, 0, 8 * G},
      {"memory unknown", 0, 5 * G, 4 * G},
      {"nothing known", 0, std::nullopt, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(default_budget(c.physical, c.group), c.want) << c.name;
  // This machine's, from its own memory and control group.
  const std::size_t physical =
      static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE));
  // If this file cannot be opened the text stays empty, cgroup_limit finds no limit, and physical
  // memory alone decides both sides of the comparison.
  std::ifstream f("/proc/self/cgroup");
  std::string cgroup((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(memory_limit(), default_budget(physical, cgroup_limit(cgroup, "/sys/fs/cgroup")));
  // Without this, the check above would also pass if both sides were 0, the value for an unknown
  // limit.
  EXPECT_GT(memory_limit(), 0u);
}

// Stands in for /sys/fs/cgroup: tests put limit files below root_ and pass it to cgroup_limit, so
// the results don't depend on the machine's own groups.
class Cgroup : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        std::filesystem::temp_directory_path() /
        ("mathdiff-cgroup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Writing to the same path again replaces the old text, which is how a test changes a limit
  // between two calls.
  void put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::filesystem::path root_;
};

// The root, user.slice and run.scope are all read. "max" is not a number and is skipped, so the
// parent's 4000000000 wins until the group itself sets 1000.
TEST_F(Cgroup, Version2TakesTheSmallestOnTheWayUp) {
  put("memory.max", "max\n");
  put("user.slice/memory.max", "4000000000\n");
  put("user.slice/run.scope/memory.max", "max\n");
  EXPECT_EQ(cgroup_limit("0::/user.slice/run.scope\n", root_), 4000000000u);
  put("user.slice/run.scope/memory.max", "1000\n");
  EXPECT_EQ(cgroup_limit("0::/user.slice/run.scope\n", root_), 1000u);
}

// Only the line listing the memory controller counts, and its path is looked up below
// root_/memory. The docker folder has no limit file, so the smaller of abc's value and the top one
// is taken.
TEST_F(Cgroup, Version1ReadsTheMemoryController) {
  put("memory/docker/abc/memory.limit_in_bytes", "2147483648\n");
  put("memory/memory.limit_in_bytes", "9223372036854771712\n");
  EXPECT_EQ(
      cgroup_limit("12:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n1:name=systemd:/x\n", root_),
      2147483648u);
}

// A limit counts only if the whole text is a number, so "12x" is dropped rather than read as 12.
// Lines without two colons name no group.
TEST_F(Cgroup, NoLimitOrJunk) {
  put("memory.max", "max\n");
  put("a/memory.max", "12x\n");
  EXPECT_EQ(cgroup_limit("0::/a\n", root_), std::nullopt);
  put("a/memory.max", "99999999999999999999999\n");  // past 64 bits: not a limit
  EXPECT_EQ(cgroup_limit("0::/a\n", root_), std::nullopt);
  EXPECT_EQ(cgroup_limit("", root_), std::nullopt);
  EXPECT_EQ(cgroup_limit("garbage", root_), std::nullopt);
}

}  // namespace

namespace {

// Comparisons at once take their memory from one pool: one that needs it all waits
// for the others, and those asking after it wait behind it (it is never starved).
TEST(MemoryPool, WholeBudgetRunsAloneAndInTurn) {
  memory_pool pool(100);
  std::vector<std::string> order;
  std::mutex m;
  // Three threads append to order, so each push holds m.
  auto note = [&](const char* what) {
    std::lock_guard<std::mutex> lock(m);
    order.push_back(what);
  };
  std::size_t first = pool.reserve(60);
  EXPECT_EQ(first, 60u);
  std::thread whole([&] {
    // The request is cut to 100, so it waits until the first 60 are returned. r is released only
    // after the note, which keeps "small" behind "whole" in the list.
    reservation r(pool, 1000);  // more than there is: the whole budget
    note("whole");
    EXPECT_EQ(r.bytes(), 100u);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // queued before the next
  // 40 bytes are free and this needs 10, but its ticket comes after the waiting one, so it must
  // not start yet.
  std::thread small([&] {
    reservation r(pool, 10);
    note("small");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_TRUE(order.empty()) << "ran beside a reservation or jumped the queue";
  }
  // Noted before the release, because the waiting thread may run and write its own note as soon as
  // the bytes are free.
  note("first done");
  pool.release(first);
  whole.join();
  small.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first done", "whole", "small"}));
  memory_pool unlimited(0);
  EXPECT_EQ(unlimited.reserve(std::size_t{1} << 40), 0u);  // never waits
}

}  // namespace
