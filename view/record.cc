// Batch output records.
#include "view/record.h"

#include "view/json_report.h"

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
  json_value body = json_pair(r.pair->script, json_of(*r.pair->src), json_of(*r.pair->dst));
  for (auto& f : body.fields) v.add(std::move(f.first), std::move(f.second));
  return write_one_line(v);
}
