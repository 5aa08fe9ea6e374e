// Fuzz target over batch mode: any bytes as JSON Lines give one record per non-blank
// line, each a JSON object with the line's "id" (or null) and either the result or an
// "error"; a line that is a JSON object with an "id" gets that id back, one that is
// not JSON (a number out of range, a NUL byte included) an error with id null; the
// records are the same on one thread and on three. Pairs of files are left out, but for paths
// that name standard input (refused) or nothing, and the batch's own files below.
//
// The same lines then run as the program runs them, `mathdiff --batch -o FILE IN`, from
// a file in a scratch folder. The words @IN, @OUT, @SAME and @LINK in the input stand
// for the paths of that folder's files: the input, the output, a hard link to the
// input and a symbolic link to it. The input's size picks FILE: the output file (three
// sizes in six), or the input under one of its three names. An output that is the
// input is refused, exit status 2, and no file changes; otherwise the output file
// holds exactly the records above, but that a record naming a file of the batch is
// refused, and nothing else is left in the folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/program.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t memory = std::size_t{64} << 20;

std::string run_with(const std::string& text, unsigned jobs, std::size_t& failed) {
  byte_stream in(text_reader(text));
  std::ostringstream out, progress;
  batch_options o;
  o.jobs = jobs;
  o.memory = memory;
  failed = run_batch(in, out, progress, o);
  if (!progress.str().empty()) std::abort();
  return out.str();
}

// The scratch folder of the -o runs, made once and removed at exit.
struct scratch {
  fs::path dir, in, out, same, link;
  scratch() {
    std::string name = (fs::temp_directory_path() / "mathdiff-batch-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    dir = name;
    in = dir / "in.jsonl";
    out = dir / "out.jsonl";
    same = dir / "same.jsonl";
    link = dir / "link.jsonl";
  }
  ~scratch() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  static const scratch& get() {
    static const scratch s;
    return s;
  }
  // The files as each run starts: the input holding text, its two links, and an
  // output that already exists (so that a record can name it).
  void reset(const std::string& text) const {
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) fs::remove(e.path(), ignored);
    write(in, text);
    write(out, previous);
    fs::create_hard_link(in, same);
    fs::create_symlink(in.filename(), link);
  }
  static void write(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
    if (!f.flush()) std::abort();
  }
  bool names_a_file(const nlohmann::json& path) const {
    return path.is_string() && (path == in.string() || path == out.string() ||
                                path == same.string() || path == link.string());
  }
  // MathML, so that a record reading it without -o gets a result.
  static inline const std::string previous = "<math><mi>x</mi></math>\n";
};

// text with each placeholder word replaced by the scratch path it stands for.
std::string placed(std::string text) {
  const scratch& s = scratch::get();
  for (const auto& [word, path] : {std::pair{"@SAME", &s.same}, std::pair{"@LINK", &s.link},
                                   std::pair{"@OUT", &s.out}, std::pair{"@IN", &s.in}}) {
    const std::string w = word, p = path->string();
    for (std::size_t at = 0; (at = text.find(w, at)) != std::string::npos; at += p.size())
      text.replace(at, w.size(), p);
  }
  return text;
}

// A path a batch line may name here: one that is refused or cannot exist.
bool harmless(const nlohmann::json& path) {
  if (!path.is_string()) return true;
  if (scratch::get().names_a_file(path)) return true;
  const std::string& p = path.get_ref<const std::string&>();
  return p == "-" || p == "/dev/stdin" || p == "/proc/self/fd/0" || p == "/dev/fd/0" ||
         (p.rfind("/nonexistent/", 0) == 0 && p.find("/..") == std::string::npos);
}

bool names_a_batch_file(const nlohmann::json& line) {
  if (!line.is_object()) return false;
  for (const char* side : {"source", "target"})
    if (line.contains(side) && scratch::get().names_a_file(line[side])) return true;
  return false;
}

// An output record as JSON: every record is JSON a strict reader takes (a byte that is
// no character is written \xHH, never as a lone surrogate).
nlohmann::json parse_record(const std::string& record) {
  return nlohmann::json::parse(record, nullptr, false);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) v.push_back(line);
  return v;
}

// `mathdiff --batch -o FILE IN` over text, from the files as reset() left them, checked
// against the records memory_records the same lines gave without -o.
void run_to_file(const std::string& text, const std::vector<nlohmann::json>& lines,
                 const std::string& memory_records) {
  const scratch& s = scratch::get();
  const fs::path* targets[] = {&s.out, &s.out, &s.out, &s.in, &s.same, &s.link};
  const fs::path& file = *targets[text.size() % 6];
  environment env;
  env.in = text_reader("");
  env.memory = memory;
  std::ostringstream out, err;
  int status = program({"--batch", "-j", "2", "-o", file.string(), s.in.string()}, env, out, err);
  if (!out.str().empty()) std::abort();
  std::set<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(s.dir))
    left.insert(e.path().filename().string());
  if (left != std::set<std::string>{"in.jsonl", "out.jsonl", "same.jsonl", "link.jsonl"})
    std::abort();
  if (slurp(s.in) != text || slurp(s.same) != text || !fs::is_symlink(s.link)) std::abort();
  if (&file != &s.out) {
    if (status != 2 || err.str().find("refused") == std::string::npos) std::abort();
    if (slurp(s.out) != scratch::previous) std::abort();
    return;
  }
  std::vector<std::string> got = split_lines(slurp(s.out)),
                           expected = split_lines(memory_records);
  if (got.size() != lines.size() || expected.size() != lines.size()) std::abort();
  std::size_t failed = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    nlohmann::json j = parse_record(got[i]);
    if (!j.is_object() || !j.contains("id")) std::abort();
    bool refused = j.contains("error") && j["error"].is_string() &&
                   j["error"].get_ref<const std::string&>().find("refused") != std::string::npos;
    failed += j.contains("error");
    if (!names_a_batch_file(lines[i])) {
      if (got[i] != expected[i]) std::abort();
      continue;
    }
    // Read without -o, a file of the batch gave a result: with -o it is refused.
    nlohmann::json before = parse_record(expected[i]);
    if (got[i] != expected[i] && !refused) std::abort();
    if (!before.contains("error") && !lines[i].contains("tokens") && !refused) std::abort();
  }
  if (status != (failed ? 1 : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = placed(std::string(reinterpret_cast<const char*>(data), size));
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
  // The batch's files as the -o run will find them, so that a record reading one
  // reads the same bytes in every run.
  scratch::get().reset(text);
  std::size_t failed_one, failed_three;
  std::string one = run_with(text, 1, failed_one);
  if (run_with(text, 3, failed_three) != one || failed_three != failed_one) std::abort();
  std::size_t records = 0, errors = 0;
  std::istringstream output(one);
  for (std::string record; std::getline(output, record); ++records) {
    nlohmann::json j = parse_record(record);
    if (!j.is_object() || !j.contains("id") || records >= lines.size()) std::abort();
    bool error = j.contains("error");
    if (error == j.contains("cost") || (error && !j["error"].is_string())) std::abort();
    const nlohmann::json& line = lines[records];
    if (line.is_discarded() && (!error || !j["id"].is_null())) std::abort();
    if (line.is_object() && line.contains("id") && j["id"] != line["id"]) std::abort();
    errors += error;
  }
  if (records != lines.size() || errors != failed_one) std::abort();
  run_to_file(text, lines, one);
  return 0;
}
