// Converters on node: one process for many formulas, restarted after a formula that
// kills it.
#include "frontends/node_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "model/diagnostics.h"
#include "model/run_program.h"
#include "model/utf8.h"

namespace frontends {

namespace {

// node's heap, and its whole address space (node alone reserves about 1 GB of it):
// an expansion bomb ends in "out of memory", not in a machine out of memory.
constexpr int heap_mb = 512;
constexpr std::size_t address_space = std::size_t{2} << 30;

struct settings {
  std::vector<std::string> argv;
  std::string program;
  bool node = true;
  long seconds = 30;
};

// The module's absolute path: the npm package, else the first system module there.
std::string module_of(const node_converter& c, bool& fallback) {
  fallback = false;
  std::error_code ec;
  if (std::string dir = node_modules_dir(); !dir.empty()) {
    std::filesystem::path p = std::filesystem::path(dir) / c.package;
    if (std::filesystem::is_regular_file(p / "package.json", ec)) return p.string();
  }
  for (const std::string& m : c.system_modules)
    if (std::filesystem::path(m).is_absolute() && std::filesystem::exists(m, ec)) {
      fallback = true;
      return m;
    }
  return "";
}

settings converter(const node_converter& c, const std::string& module) {
  settings s;
  s.argv = {"node", "--max-old-space-size=" + std::to_string(heap_mb), "-e", c.script, module};
  s.program = "node";
  if (const char* other = std::getenv(c.program_variable.c_str()); other && *other) {
    s.argv = {s.program = other};
    s.node = false;
  }
  if (const char* limit = std::getenv(c.timeout_variable.c_str()); limit && *limit)
    s.seconds = std::max(1L, std::strtol(limit, nullptr, 10));
  return s;
}

// A byte count as a reader takes it in: "256 MB", "48 KB", "900 bytes".
std::string bytes(std::size_t n) {
  if (n >= (std::size_t{1} << 20)) return std::to_string(n >> 20) + " MB";
  if (n >= 1024) return std::to_string(n >> 10) + " KB";
  return std::to_string(n) + " bytes";
}

// Why a run stopped before it answered for every item.
std::string stopped_why(const child_result& r, long seconds, std::size_t max_output) {
  switch (r.end) {
    case child_end::timed_out:
      return "the converter did not finish within " + std::to_string(seconds) + " seconds";
    case child_end::too_much_output:
      return "the converter's output passed its limit of " + bytes(max_output);
    default:
      break;
  }
  if (r.err.find("out of memory") != std::string::npos ||
      r.err.find("Cannot allocate memory") != std::string::npos)
    return "the converter ran out of memory (it may use " + std::to_string(heap_mb) +
           " MB of heap)";
  if (r.end == child_end::signalled)
    return "the converter was stopped by signal " + std::to_string(r.status);
  std::string said = one_line(r.err);
  return "the converter failed with status " + std::to_string(r.status) +
         (said.empty() ? "" : ": " + said.substr(0, 300));
}

// The whole run cannot happen: the program or the module is missing.
std::optional<std::string> cannot_run(const child_result& r, const settings& s,
                                      const node_converter& c) {
  if (r.end == child_end::not_started)
    return s.program + ": " + std::strerror(r.status) + "; " + c.install_hint;
  if (r.end != child_end::exited) return std::nullopt;
  if (r.status == 3 && s.node) return c.name + " is not installed; " + c.install_hint;
  if (r.status == 127) return s.program + " was not found; " + c.install_hint;
  return std::nullopt;
}

std::chrono::milliseconds left(std::chrono::steady_clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                  std::chrono::steady_clock::now());
  return std::max(ms, std::chrono::milliseconds(1));
}

const std::vector<std::pair<std::string, std::string>> node_env = {{"NODE_OPTIONS", ""},
                                                                   {"NODE_PATH", ""}};

// Another converter, once per formula, with the definitions before it prepended.
std::optional<std::vector<conversion_result>> run_other(const std::vector<conversion_item>& items,
                                                        const settings& s, const node_converter& c,
                                                        std::string& error, std::size_t max_output) {
  std::size_t used = 0;
  std::vector<conversion_result> out(items.size());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(s.seconds);
  std::string defs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].definition) {
      defs += items[i].text + "\n";
      out[i].kind = conversion_result::converted;
      continue;
    }
    child_result r = run_program(s.argv, defs + items[i].text, left(deadline), {},
                                 max_output - std::min(used, max_output));
    used += r.out.size();
    if (std::optional<std::string> why = cannot_run(r, s, c)) {
      error = *why;
      return std::nullopt;
    }
    if (r.end == child_end::exited && r.status == 0) {
      out[i] = {conversion_result::converted, std::move(r.out), {}};
    } else if (r.end == child_end::exited && r.status == 1) {
      std::string said = one_line(r.err);
      out[i] = {conversion_result::input_error,
                said.empty() ? std::string("the converter rejected the formula") : said,
                {}};
    } else {
      out[i] = {conversion_result::converter_failed, stopped_why(r, s.seconds, max_output), {}};
    }
  }
  return out;
}

// One answer line of the script.
conversion_result answer(const nlohmann::json& j) {
  conversion_result k;
  if (j.is_object() && j.contains("mathml") && j["mathml"].is_string()) {
    k = {conversion_result::converted, j["mathml"].get<std::string>(), {}};
    if (auto u = j.find("unknown"); u != j.end() && u->is_array())
      for (const nlohmann::json& name : *u)
        if (name.is_string()) k.unknown.push_back(one_line(name.get<std::string>()));
  } else if (j.is_object() && j.contains("ok")) {
    k = {conversion_result::converted, "", {}};
  } else if (j.is_object() && j.contains("error") && j["error"].is_string()) {
    k = {j.value("input", false) ? conversion_result::input_error
                                 : conversion_result::converter_failed,
         one_line(j["error"].get<std::string>()),
         {}};
  } else {
    k = {conversion_result::converter_failed, "the converter's answer cannot be read", {}};
  }
  return k;
}

}  // namespace

std::string node_modules_dir() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path base;
  if (cache && *cache) {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".cache";
  }
  if (!base.is_absolute()) return "";
  return (base / "mathdiff" / "npm" / "node_modules").string();
}

std::string one_line(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = utf8::length_at(text, i);
    if (n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {  // C1
      unsigned char d = static_cast<unsigned char>(text[i + 1]);
      out += "\\u00";
      out += hex[d >> 4];
      out += hex[d & 15];
    } else if (n == 0 || diagnostics::is_control(c)) {
      diagnostics::append_hex(out, c);
      n = 1;
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::optional<std::vector<conversion_result>> run_node_converter(
    const node_converter& c, const std::vector<conversion_item>& items, std::string& error,
    bool* fallback, std::size_t max_output) {
  if (max_output == 0 || max_output > max_converter_output) max_output = max_converter_output;
  bool system = false;
  std::string module = module_of(c, system);
  if (fallback) *fallback = system;
  settings s = converter(c, module);
  if (!s.node) return run_other(items, s, c, error, max_output);
  if (module.empty()) {
    error = c.name + " is not installed; " + c.install_hint;
    return std::nullopt;
  }
  std::size_t used = 0;  // output bytes of the runs so far
  std::vector<conversion_result> out(items.size());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(s.seconds);
  std::size_t next = 0;  // the first item without a result
  while (next < items.size()) {
    // The definitions already made come again before the items left.
    nlohmann::json input = nlohmann::json::array();
    std::size_t prefix = 0;
    auto add = [&](const conversion_item& it) {
      input.push_back({{"text", it.text}, {"display", it.display}, {"def", it.definition}});
    };
    for (std::size_t i = 0; i < next; ++i)
      if (items[i].definition) add(items[i]), ++prefix;
    for (std::size_t i = next; i < items.size(); ++i) add(items[i]);
    child_result r =
        run_program(s.argv, input.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    left(deadline), node_env, max_output - std::min(used, max_output),
                    address_space);
    if (std::optional<std::string> why = cannot_run(r, s, c)) {
      error = *why;
      return std::nullopt;
    }
    std::size_t line = 0, at = next, answered = 0;
    for (std::size_t b = 0, e; (e = r.out.find('\n', b)) != std::string::npos; b = e + 1) {
      answered = e + 1;
      if (line++ < prefix) continue;
      if (at == items.size()) break;
      out[at++] =
          answer(nlohmann::json::parse(r.out.begin() + b, r.out.begin() + e, nullptr, false));
    }
    used += answered;  // what is kept of this run's output
    if (at == items.size()) break;
    // The item being converted when the run stopped fails; the rest go on in a new run
    // unless time is up, the converter failed by itself (every exception of the
    // converter's is an answer, so an exit status with no answer would come again), or
    // the output passed its limit with half of it spent on what was kept.
    std::string why = stopped_why(r, s.seconds, max_output);
    bool time_up = r.end == child_end::timed_out || line < prefix ||
                   (r.end == child_end::exited && at == next) ||
                   (r.end == child_end::too_much_output && used >= max_output / 2);
    for (std::size_t i = at; i < (time_up ? items.size() : at + 1); ++i)
      out[i] = {conversion_result::converter_failed, why, {}};
    next = time_up ? items.size() : at + 1;
  }
  return out;
}

}  // namespace frontends
