// Fuzz target over the whole program: any bytes in, either a report with status 0 or
// exactly one error line, nothing on standard output and status 2.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  int status = run(in, out, err);
  const std::string o = out.str(), e = err.str();
  if (status == 0) {
    if (!e.empty() || o.rfind("Edit Cost is: ", 0) != 0 || o.back() != '\n') std::abort();
  } else {
    const std::string prefix = "mathdiff: error: ";
    bool one_line = e.size() > prefix.size() && e.find('\n') == e.size() - 1;
    if (status != 2 || !o.empty() || e.rfind(prefix, 0) != 0 || !one_line) std::abort();
  }
  return 0;
}
