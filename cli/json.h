// The result as one JSON object.
#pragma once

#include <string>

#include "model/records.h"

/// {"cost", "count", "insert", "modify", "delete"}: each operation with "label",
/// "line1" and "line2", a modify also with "old" and "new". Labels are written as
/// UTF-8 where they are valid UTF-8; any other byte b as the character U+00b.
std::string json_report(const var& v);

/// s as a JSON string literal, quotes included.
std::string json_string(const std::string& s);
