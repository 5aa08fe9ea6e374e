// Fuzz target over the whole program in token mode: any bytes on standard input,
// either a report with status 0 or exactly one error line, nothing on standard output
// and status 2. Read again in small pieces the same bytes give the same result; with a
// read error part-way, the same result when the lists ended before it, else the read
// error.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/program.h"
#include "compare/memory_limit.h"
#include "model/diagnostics.h"
#include "tests/test_util.h"

namespace {

void check_contract(int status, const std::string& o, const std::string& e) {
  if (status == 0) {
    if (!e.empty() || o.rfind("Edit Cost is: ", 0) != 0 || o.back() != '\n') std::abort();
  } else {
    const std::string_view prefix = diagnostics::error_prefix;
    bool one_line = e.size() > prefix.size() && e.find('\n') == e.size() - 1;
    if (status != 2 || !o.empty() || e.rfind(prefix, 0) != 0 || !one_line) std::abort();
  }
}

run_result run_in_pieces(const std::string& text, std::size_t piece, std::size_t fail_after) {
  environment env{text_reader(text, fail_after, EIO, piece), false, memory_limit()};
  std::ostringstream out, err;
  int status = program({}, env, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  run_result once = run_in_pieces(text, size + 1, std::string::npos);
  check_contract(once.status, once.out, once.err);

  std::size_t piece = 1 + (size ? data[0] % 13 : 0);
  run_result whole = run_in_pieces(text, piece, std::string::npos);
  if (whole.status != once.status || whole.out != once.out || whole.err != once.err) std::abort();
  run_result broken = run_in_pieces(text, piece, size / 2);
  bool same = broken.status == once.status && broken.out == once.out && broken.err == once.err;
  if (!same && broken.err != "mathdiff: error: standard input: cannot read: Input/output error\n")
    std::abort();
  return 0;
}
