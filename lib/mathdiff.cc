// mathdiff as a library, on top of the command line's comparisons.
#include "mathdiff/mathdiff.h"

#include <mutex>

#include "cli/batch.h"
#include "cli/driver.h"
#include "cli/json.h"
#include "cli/memory_limit.h"
#include "cli/pair.h"

namespace mathdiff {

namespace {

// The parser library is set up once, before any comparison.
void prepare() {
  static std::once_flag once;
  std::call_once(once, prepare_threads);
}

std::size_t cap(const options& o) {
  return o.max_memory == default_memory ? memory_limit() : o.max_memory;
}

result from(pair_result o) {
  result r;
  if (!o.script) {
    r.error = o.error;
    return r;
  }
  const var& v = o.script->script;
  r.cost = v.cost;
  r.count = v.count;
  r.text = report(v);
  r.json = pair_json(o);
  return r;
}

}  // namespace

std::size_t default_budget() { return memory_limit(); }

result diff(const std::string& source, const std::string& target, const options& o) {
  prepare();
  return from(compare_texts(source, target, o.html, cap(o)));
}

result diff_files(const std::string& source_path, const std::string& target_path,
                  const options& o) {
  prepare();
  return from(compare_paths(source_path, target_path, cap(o)));
}

result diff_tokens(const std::string& tokens, const options& o) {
  return from(compare_tokens(tokens, cap(o)));
}

std::string batch_line(const std::string& line, std::size_t number, const options& o,
                       bool* ok) {
  prepare();
  bool good;
  std::string record = batch_record(line, number, cap(o), good);
  if (ok) *ok = good;
  return record;
}

}  // namespace mathdiff
