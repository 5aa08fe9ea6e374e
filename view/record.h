// Batch output records: one line of JSON per compared pair.
#pragma once

#include <string>

#include "compare/result.h"

/// The record for a result: {"id": ID, then the --json object's fields} on one line
/// (without line end), or {"id": ID, "error": "..."} when it failed. For every formula
/// of two documents: "id", the counts "changed", "moved", "added", "removed" and
/// "unchanged", and "alignment", the --all --json array.
std::string record_line(const std::string& id, const compare::result& r);

/// The error record {"id": ID, "error": "..."}.
std::string error_line(const std::string& id, const std::string& error);
