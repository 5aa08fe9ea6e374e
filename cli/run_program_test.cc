// Tests for running other programs: streams, status, missing programs, the limit.
#include "cli/run_program.h"

#include <gtest/gtest.h>

namespace {

// Runs real programs found on the machine, one per row; EXPECT_EQ does not stop the loop, so a
// failing row leaves the later ones still checked.
TEST(RunProgram, Cases) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string input;
    int status;
    std::string out, err;
    bool timed_out;
  };
  // 1 << 20 is 1,048,576 bytes: writing it all to cat before reading anything back would leave
  // both sides blocked on full pipes.
  const std::string big(1 << 20, 'x');  // more than a pipe holds, both ways
  const Case cases[] = {
      {"input comes back", {"cat"}, "a b\n", 0, "a b\n", "", false},
      {"large input and output", {"cat"}, big, 0, big, "", false},
      {"status and error stream", {"sh", "-c", "echo oops >&2; exit 3"}, "", 3, "", "oops\n",
       false},
      {"arguments are not split or expanded", {"printf", "%s|", "a b", "$HOME", "*"}, "", 0,
       "a b|$HOME|*|", "", false},
      {"program that ignores its input", {"true"}, big, 0, "", "", false},
      {"missing program", {"/nonexistent/program"}, "", -1, "",
       "cannot run /nonexistent/program: No such file or directory", false},
      {"killed at the limit", {"sleep", "30"}, "", 128 + 9, "", "", true},
      {"limit holds after outputs close", {"sh", "-c", "exec >&- 2>&-; sleep 30"}, "", 128 + 9,
       "", "", true},
  };
  for (const Case& c : cases) {
    // Half a second serves every row: the sleeping ones must outlast it, ending with status 137
    // (128 + SIGKILL's 9), and the others must finish within it.
    run_result r = run_program(c.argv, c.input, 0.5);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.timed_out, c.timed_out) << c.name;
  }
}

}  // namespace
