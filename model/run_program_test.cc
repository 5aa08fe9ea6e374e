// Tests for running other programs: input and output through pipes of any size,
// arguments passed as they are (no shell), status, signals, a missing program and
// the time, output and address space limits.
#include "model/run_program.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RunProgram, InputAndOutput) {
  std::string big(3 << 20, 'x');  // far more than a pipe holds
  child_result r = run_program({"cat"}, big, 60s);
  EXPECT_EQ(r.end, child_end::exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, big);
}

TEST(RunProgram, ArgumentsReachNoShell) {
  child_result r = run_program({"printf", "%s|%s", "$(echo no); `x` *", "a b"}, "", 60s);
  EXPECT_EQ(r.out, "$(echo no); `x` *|a b");
}

TEST(RunProgram, StatusErrorOutputAndEnvironment) {
  child_result r =
      run_program({"sh", "-c", "echo \"$GREETING\" >&2; exit 3"}, "", 60s, {{"GREETING", "hello"}});
  EXPECT_EQ(r.end, child_end::exited);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "hello\n");
}

TEST(RunProgram, Signal) {
  child_result r = run_program({"sh", "-c", "kill -9 $$"}, "", 60s);
  EXPECT_EQ(r.end, child_end::signalled);
  EXPECT_EQ(r.status, 9);
}

TEST(RunProgram, MissingProgram) {
  child_result r = run_program({"/nonexistent/program"}, "x", 60s);
  EXPECT_EQ(r.end, child_end::not_started);
  EXPECT_EQ(r.status, ENOENT);
}

TEST(RunProgram, TimeLimitStopsTheWholeGroup) {
  // The child's own child holds the pipes open; both must go.
  child_result r = run_program({"sh", "-c", "sleep 60 & sleep 60"}, "", 300ms);
  EXPECT_EQ(r.end, child_end::timed_out);
}

TEST(RunProgram, OutputLimitIsNamedAsSuch) {
  child_result r = run_program({"yes"}, "", 60s, {}, 1 << 20);
  EXPECT_EQ(r.end, child_end::too_much_output);
  EXPECT_GT(r.out.size(), std::size_t{1} << 20);
}

TEST(RunProgram, AddressSpaceLimitHolds) {
  // 400 MB asked of a child held to 200 MB of address space fails in the child.
  std::string script = "import sys\ntry:\n  b = bytearray(400 << 20)\nexcept MemoryError:\n  sys.exit(7)\n";
  child_result r = run_program({"python3", "-c", script}, "", 60s, {}, 1 << 20, 200 << 20);
  EXPECT_EQ(r.end, child_end::exited);
  EXPECT_EQ(r.status, 7);
  r = run_program({"python3", "-c", script}, "", 60s);
  EXPECT_EQ(r.status, 0);
}

TEST(RunProgram, ChildThatStopsReading) {
  child_result r = run_program({"true"}, std::string(1 << 20, 'x'), 60s);
  EXPECT_EQ(r.end, child_end::exited);
  EXPECT_EQ(r.status, 0);
}

}  // namespace
