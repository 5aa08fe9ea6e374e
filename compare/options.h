// The options of a comparison, declared once: each has one name, its key, in a batch
// record, the library and the Python module, and the command line spells it with
// "--" and "-" for "_" (ignore_grouping is --ignore-grouping).
#pragma once

#include <string>
#include <vector>

#include "compare/request.h"

namespace compare {

struct option {
  const char* key;   // "ignore_grouping"
  const char* arg;   // the value's form ("N[,M]", "KIND"); nullptr for a flag
  const char* help;  // for --help: one or more lines
  /// Sets what the option says on r; a problem is one line.
  void (*set)(request& r, const std::string& value, std::string& problem);
};

/// Every comparison option.
const std::vector<option>& options();

/// The option of that key, or nullptr.
const option* find_option(const std::string& key);

/// The command line's name of an option: "--" and the key with "-" for "_".
std::string flag_of(const char* key);

}  // namespace compare
