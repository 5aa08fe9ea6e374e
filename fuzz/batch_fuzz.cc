// Fuzz target over batch mode: any bytes as JSON Lines give one record per non-blank
// line, each a JSON object with the line's "id" (or null) and either the result or an
// "error"; the records are the same on one thread and on three. Pairs of files are
// left out.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  {
    // Pairs of files would read whatever the paths name (devices too): not here.
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && (j.contains("source") || j.contains("target"))) return 0;
    }
  }
  std::size_t failed_one, failed_three;
  std::string one = run_with(text, 1, failed_one);
  if (run_with(text, 3, failed_three) != one || failed_three != failed_one) std::abort();
  std::size_t lines = 0, errors = 0;
  std::istringstream input(text), output(one);
  for (std::string line; std::getline(input, line);)
    lines += line.find_first_not_of(" \t\r\n") != std::string::npos;
  std::size_t records = 0;
  for (std::string record; std::getline(output, record); ++records) {
    nlohmann::json j = nlohmann::json::parse(record, nullptr, false);
    if (!j.is_object() || !j.contains("id")) std::abort();
    bool error = j.contains("error");
    if (error == j.contains("cost") || (error && !j["error"].is_string())) std::abort();
    errors += error;
  }
  if (records != lines || errors != failed_one) std::abort();
  return 0;
}
