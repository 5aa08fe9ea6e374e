// The options of a comparison, declared once: each has one name, its key, in a batch
// record, the library and the Python module, and the command line spells it with
// "--" and "-" for "_" (ignore_grouping is --ignore-grouping). The command line's
// rows, the batch keys, the library's fields (set_option) and Python's keywords are
// made from this table or checked against it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "compare/request.h"

namespace compare {

/// Where an option applies: the command line's modes, and the interfaces that serve
/// them (the library's and Python's calls, a batch record).
enum applies : unsigned {
  to_tokens = 1,     // token input
  to_pair = 2,       // one formula of each side
  to_documents = 4,  // every formula of two documents (--all)
  to_batch = 8,      // --batch, a defaults of every record
  to_every = 15,
};

struct option {
  const char* key;   // "ignore_grouping"
  const char* arg;   // the value's form ("N[,M]", "KIND"); nullptr for a flag
  const char* help;  // for --help: one or more lines
  unsigned where;    // the applies bits
  /// The command line's options it cannot go with, space-separated ("--all").
  const char* not_with;
  /// Given again, its values add up (a list); otherwise another value is a conflict.
  bool list;
  /// Sets what the option says on r; a problem is one line. A flag takes "true" (or
  /// "") and "false", which undoes it, whatever set it before.
  void (*set)(request& r, const std::string& value, std::string& problem);
};

/// Every comparison option, in the order they apply: a shorthand before what it
/// stands for (normalise before ignore_grouping), so that a later key overrides it.
const std::vector<option>& options();

/// The option of that key, or nullptr.
const option* find_option(const std::string& key);

/// The command line's name of an option: "--" and the key with "-" for "_".
std::string flag_of(const char* key);

/// A count as an option's value: one to nine decimal digits, nothing else.
std::optional<std::size_t> option_number(const std::string& s);

}  // namespace compare
