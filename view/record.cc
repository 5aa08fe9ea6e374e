// Batch output records.
#include "view/record.h"

#include "view/json_report.h"

// Builds the one-line JSON records of a batch run, one for each result. A failed result goes
// straight to the error record, before its pair or counts are read. The id is added as raw JSON,
// so the caller must pass it already encoded, whereas the error text is added as a JSON string.
std::string error_line(const std::string& id, const std::string& error) {
  json_value v = json_value::object();
  v.add("id", json_value::raw(id));
  v.add("error", json_value::string(error));
  return write_one_line(v);
}

std::string record_line(const std::string& id, const compare::result& r) {
  if (!r) return error_line(id, r.error);
  json_value v = json_value::object();
  v.add("id", json_value::raw(id));
  if (!r.pair) {  // every formula of two documents
    for (const auto& [name, n] : {std::pair{"changed", r.changed}, {"moved", r.moved},
                                  {"added", r.added}, {"removed", r.removed},
                                  {"unchanged", r.unchanged}})
      v.add(name, json_value::raw(std::to_string(n)));
    v.add("alignment", json_alignment(r));
    return write_one_line(v);
  }
  json_value body = json_pair(r.pair->script, json_of(*r.pair->src), json_of(*r.pair->dst));
  // Moves the pair's fields up beside the id, so the record stays one flat object.
  for (auto& f : body.fields) v.add(std::move(f.first), std::move(f.second));
  return write_one_line(v);
}
