// The command line's options, declared once: each row says its name, its argument,
// the modes it applies to, what it cannot be combined with and, for the options of a
// comparison, the name it has in a batch record, the library and the Python module.
// --help, the man page and the batch record keys are checked against this table.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compare/options.h"
#include "compare/request.h"

/// The modes of the command line: where a comparison option applies.
enum mode : unsigned {
  token_mode = compare::to_tokens,  // token lists on standard input
  pair_mode = compare::to_pair,     // SOURCE TARGET: one formula of each
  all_mode = compare::to_documents, // --all OLD NEW
  batch_mode = compare::to_batch,   // --batch
  any_mode = compare::to_every,
};

/// When the text report is coloured.
enum class when { auto_, always, never };

/// What the options said.
struct settings {
  bool json = false, html = false, tokens = false, exit_code = false;
  when color = when::auto_;
  std::string output;  // -o FILE; "" for standard output
  bool all = false, batch = false;
  unsigned jobs = 0;  // 0: one per core (also -j 0)
  std::optional<std::size_t> max_memory;
  bool expressions = false;  // -e: the formulas themselves
  /// What the comparison options said: how the sides are read, what is taken out of
  /// them, which formulas.
  compare::request req;
  bool help = false, version = false;
  bool git_setup = false, global = false, difftool = false;
  std::vector<std::string> files;
  std::vector<std::string> given;  // the table names of the options given
  std::string spelled;             // the last option as it was spelt
  /// Per comparison option given: the name it was given by and its value.
  std::map<std::string, std::pair<std::string, std::string>> said;
};

struct option_row {
  const char* name;        // "--ignore-grouping"
  const char* short_name;  // "-j", or nullptr
  const char* arg;         // "N", "SIZE"...; nullptr for a flag
  bool optional_arg;       // "--color[=WHEN]": the value only after "="
  unsigned modes;          // where it applies
  const char* conflicts;  // space-separated names of options it cannot go with
  const char* help;       // one or more lines for --help, without the name
  /// Sets what the option says; a problem is one line without "mathdiff: error: ".
  void (*set)(settings& s, const std::string& value, std::string& problem);
  /// For an option of the comparison: the comparison option it is, whose key names it
  /// in a batch record, the library and the Python module.
  const compare::option* comparison = nullptr;
  /// For a short form of a comparison option (--latex): the value it stands for.
  const char* value = nullptr;
};


/// Every option, in the order --help lists them.
const std::vector<option_row>& option_table();

/// The options and files of args (the modes git calls are not among them). On a
/// problem returns nothing and sets problem to one line.
std::optional<settings> parse_options(const std::vector<std::string>& args, std::string& problem);

/// The option list of --help, from the table.
std::string options_help();

/// The comparison options at the front of args (as a git driver's command line in
/// git's config gives them: "--normalise", "--read-as=latex", "--nth 2"), parsed as
/// the command line parses them, with the same conflicts; returns the number of
/// arguments they took (the rest start there), or nothing with problem set.
std::optional<std::size_t> parse_comparison_options(const std::vector<std::string>& args,
                                                    compare::request& r, std::string& problem);
