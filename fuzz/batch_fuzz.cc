// Fuzz target over batch mode: any bytes as JSON Lines give one record per non-blank
// line, each a JSON object with the line's "id" (or null) and either the result or an
// "error"; a line that is a JSON object with an "id" gets that id back, one that is
// not JSON (a number out of range, a NUL byte included) an error with id null; the
// records are the same on one thread and on three. Pairs of files are left out, but for paths
// that name standard input (refused) or nothing.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "tests/test_util.h"

namespace {

std::string run_with(const std::string& text, unsigned jobs, std::size_t& failed) {
  byte_stream in(text_reader(text));
  std::ostringstream out, progress;
  batch_options o;
  o.jobs = jobs;
  o.memory = std::size_t{64} << 20;
  failed = run_batch(in, out, progress, o);
  if (!progress.str().empty()) std::abort();
  return out.str();
}

// A path a batch line may name here: one that is refused or cannot exist.
bool harmless(const nlohmann::json& path) {
  if (!path.is_string()) return true;
  const std::string& p = path.get_ref<const std::string&>();
  return p == "-" || p == "/dev/stdin" || p == "/proc/self/fd/0" || p == "/dev/fd/0" ||
         (p.rfind("/nonexistent/", 0) == 0 && p.find("/..") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<nlohmann::json> lines;  // parsed, or discarded for a line that is not JSON
  {
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
      if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      // A NUL byte makes the line an error record (a parser may stop at it).
      nlohmann::json j = line.find('\0') != std::string::npos
                             ? nlohmann::json(nlohmann::json::value_t::discarded)
                             : nlohmann::json::parse(line, nullptr, false);
      if (j.is_object())
        for (const char* side : {"source", "target"})
          if (j.contains(side) && !harmless(j[side])) return 0;
      lines.push_back(std::move(j));
    }
  }
  std::size_t failed_one, failed_three;
  std::string one = run_with(text, 1, failed_one);
  if (run_with(text, 3, failed_three) != one || failed_three != failed_one) std::abort();
  std::size_t records = 0, errors = 0;
  std::istringstream output(one);
  for (std::string record; std::getline(output, record); ++records) {
    nlohmann::json j = nlohmann::json::parse(record, nullptr, false);
    if (!j.is_object() || !j.contains("id") || records >= lines.size()) std::abort();
    bool error = j.contains("error");
    if (error == j.contains("cost") || (error && !j["error"].is_string())) std::abort();
    const nlohmann::json& line = lines[records];
    if (line.is_discarded() && (!error || !j["id"].is_null())) std::abort();
    if (line.is_object() && line.contains("id") && j["id"] != line["id"]) std::abort();
    errors += error;
  }
  if (records != lines.size() || errors != failed_one) std::abort();
  return 0;
}
