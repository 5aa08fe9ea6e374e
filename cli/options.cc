// The command line's options, declared once.
#include "cli/options.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <sstream>

#include "compare/memory_limit.h"
#include "frontends/notations.h"

namespace {

// Keeps the command line's options in one table and drives parsing, the checks on combinations and
// the help text from it. make_table joins the program's own rows with rows generated from the
// notations and from the comparison's options. parse_options looks each argument up there, applies
// it to the settings and records the row's name; once all arguments are read, check judges the
// combination as a whole. parse_comparison_options runs the same parser on just the leading
// comparison options of a list and merges the outcome into an existing request.
void set_color(settings& s, const std::string& v, std::string& problem) {
  // An empty value is what a bare --color arrives with, as its argument is optional.
  if (v.empty() || v == "always") s.color = when::always;
  else if (v == "never") s.color = when::never;
  else if (v == "auto") s.color = when::auto_;
  else problem = "--color takes auto, always or never, not \"" + v.substr(0, 40) + "\"";
}

// A text made once, kept for the table's lifetime.
const char* text_of(std::string text) {
  // Rows hold plain pointers into these strings. A deque leaves its elements in place when it
  // grows, where a vector would move them and leave the pointers of short strings dangling.
  static std::deque<std::string> kept;
  kept.push_back(std::move(text));
  return kept.back().c_str();
}

// The short flags of the notations that take formulas as text: "--latex or --asciimath".
std::string formula_flags() {
  return frontends::in_words(frontends::listed(
      [](const frontends::notation& n) { return std::string(n.flag); },
      [](const frontends::notation& n) { return n.formula_text; }));
}

// Their batch keys: "\"source_latex\"/\"target_latex\" or ...".
std::string formula_keys() {
  return frontends::in_words(frontends::listed(
      [](const frontends::notation& n) {
        return "\"source_" + std::string(n.name) + "\"/\"target_" + std::string(n.name) + "\"";
      },
      [](const frontends::notation& n) { return n.formula_text; }));
}

using S = settings;
using P = std::string;

// The row order is the order of the help. Rows with modes 0 belong to help, version and set-up,
// for which check returns before it compares modes. Line breaks inside the help texts carry no
// meaning, as options_help fills the lines anew.
std::vector<option_row> make_table() {
  std::vector<option_row> t = {
    {"--json", nullptr, nullptr, false, token_mode | pair_mode | all_mode,
     "--html --tokens", "write the result as JSON (schema 1)",
     [](S& s, const P&, P&) { s.json = true; }},
    {"--html", nullptr, nullptr, false, token_mode | pair_mode | all_mode,
     "--json --tokens",
     "write one self-contained HTML page: the formulas side by side with the changed\n"
     "nodes marked, and the operations under them",
     [](S& s, const P&, P&) { s.html = true; }},
    {"--tokens", nullptr, nullptr, false, pair_mode,
 "--json --html --exit-code",
     "write the token lists the two files are compared as",
     [](S& s, const P&, P&) { s.tokens = true; }},
    {"--exit-code", nullptr, nullptr, false, token_mode | pair_mode | all_mode,
 "",
     "exit with 1 when the expressions differ (with --all: when any formula changed,\n"
     "moved, was added or removed), 0 when they are equal",
     [](S& s, const P&, P&) { s.exit_code = true; }},
    {"--verbose", nullptr, nullptr, false, pair_mode | all_mode,
 "",
     "name each formula compared as TeX text in a note of its own",
     [](S& s, const P&, P&) { s.req.verbose = true; }},
    {"--color", nullptr, "WHEN", true, token_mode | pair_mode | all_mode,
 "",
     "colour the operations of the text report: auto (the default: when standard\n"
     "output is a terminal), always (--color alone) or never",
     set_color},
    {"--output", "-o", "FILE", false, any_mode,
 "",
     "write the result to FILE instead of standard output",
     [](S& s, const P& v, P& problem) {
       if (v.empty()) problem = "--output needs a FILE";
       s.output = v;
     }},
    {"--all", nullptr, nullptr, false, all_mode,
 "--nth --tokens",
     "compare every formula of OLD with every formula of NEW: identical ones pair\n"
     "wherever they are (moved when out of order), changed ones by similarity; report\n"
     "each changed, moved, added and removed formula (numbered from 1)",
     [](S& s, const P&, P&) { s.all = true; }},
    {"--batch", nullptr, nullptr, false, batch_mode,
 "",
     text_of("read JSON Lines from FILE or standard input, each an object with an \"id\" and "
             "\"source\"/\"target\" paths, \"source_mathml\"/\"target_mathml\", " +
             formula_keys() + " texts, or \"tokens\", and any of the comparison "
     "options by their keys (\"ignore_grouping\": true, overriding the command line's,\n"
     "false included; \"all\": true for every formula); write per line the --json\n"
     "object with \"id\", or \"id\" and \"error\"; exit status 1 when any pair failed"),
     [](S& s, const P&, P&) { s.batch = true; }},
    {"--jobs", "-j", "N", false, any_mode,
 "",
     "threads: pairs compared at once with --batch, else for one large comparison\n"
     "(default and 0: one per core; never more than the cores)",
     [](S& s, const P& v, P& problem) {
       std::optional<std::size_t> n = compare::option_number(v);
       if (!n || *n > 4096) problem = "-j needs a number of threads from 0 (one per core) to 4096";
       else s.jobs = static_cast<unsigned>(*n);
     }},
    {"--max-memory", nullptr, "SIZE", false, any_mode,
 "",
     "use at most SIZE bytes (K, M, G, T suffixes, e.g. 500M or 2G; 0 for no limit);\n"
     "default 80% of physical or control group memory",
     [](S& s, const P& v, P& problem) {
       // The test below asks whether a size was parsed, not whether it is zero, so a parsed 0 is
       // accepted.
       s.max_memory = parse_size(v);
       if (!s.max_memory)
         problem = "--max-memory: \"" + v.substr(0, 40) + "\" is not a size such as 500M or 2G";
     }},
    {"-e", nullptr, nullptr, false, pair_mode,
 "--all --nth --tokens",
     text_of("with " + formula_flags() + ": SOURCE and TARGET are the formulas themselves"),
     [](S& s, const P&, P&) { s.expressions = true; }},
    {"--git-setup", nullptr, nullptr, false, 0,
 "",
     "set diff.mathdiff.command and diff.mathdiff.textconv in this repository's config\n"
     "and print the .gitattributes lines",
     [](S& s, const P&, P&) { s.git_setup = true; }},
    {"--global", nullptr, nullptr, false, 0,
 "",
     "with --git-setup: in your own git config",
     [](S& s, const P&, P&) { s.global = true; }},
    {"--difftool", nullptr, nullptr, false, 0,
 "",
     "with --git-setup: also set difftool.mathdiff.cmd (the diff page)",
     [](S& s, const P&, P&) { s.difftool = true; }},
    {"--help", "-h", nullptr, false, 0,
 "", "show this help",
     [](S& s, const P&, P&) { s.help = true; }},
    {"--version", nullptr, nullptr, false, 0,
 "", "show the version",
     [](S& s, const P&, P&) { s.version = true; }},
  };
  // The short forms of --read-as, one per notation, before -e.
  const compare::option* read_as = compare::find_option("read_as");
  auto e = std::find_if(t.begin(), t.end(),
                        [](const option_row& r) { return std::string(r.name) == "-e"; });
  // Collected apart and inserted in one call, because an insertion into t would invalidate e. Each
  // row carries its notation's name as a fixed value, so the flag acts like --read-as with that
  // name.
  std::vector<option_row> short_forms;
  for (const frontends::notation& n : frontends::notations())
    short_forms.push_back({text_of(std::string(n.flag)), nullptr, nullptr, false, read_as->where,
                           "", text_of("--read-as " + std::string(n.name) + ": " +
                                       std::string(n.help)),
                           nullptr, read_as, text_of(std::string(n.name))});
  t.insert(e, short_forms.begin(), short_forms.end());
  // The comparison's own options, after --max-memory.
  auto at = std::find_if(t.begin(), t.end(),
                         [](const option_row& r) { return std::string(r.name) == "--max-memory"; });
  // An index rather than an iterator, since each insertion may move the table's storage.
  // --max-memory is row 10, so the first option goes in at 11 and the next at 12, which keeps
  // their own order.
  std::size_t k = static_cast<std::size_t>(at - t.begin()) + 1;
  for (const compare::option& o : compare::options()) {
    // The row keeps the address of o, so the comparison's table must stay in place as long as this
    // one does.
    option_row r{text_of(compare::flag_of(o.key)), nullptr, o.arg, false, o.where, o.not_with, o.help,
                 nullptr, &o};
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(k++), r);
  }
  return t;
}

// Built on first use: the comparison's table may not be built before this file's.
const std::vector<option_row>& table() {
  static const std::vector<option_row> t = make_table();
  return t;
}

// Names must match in full; abbreviations are not accepted. The pointer returned stays valid
// because the table does not change once it is built.
const option_row* find_row(const std::string& name) {
  for (const option_row& r : table())
    if (name == r.name || (r.short_name && name == r.short_name)) return &r;
  // The other spelling leads to the same row, so conflicts and repeats are judged under one name.
  if (name == "--normalize") return find_row("--normalise");
  return nullptr;
}

// Looks for the row's name, not the spelling typed: -j is recorded as --jobs. The conflict lists
// in the table must therefore use row names too.
bool given(const settings& s, const char* name) {
  return std::find(s.given.begin(), s.given.end(), name) != s.given.end();
}

// Takes a single mode, not a set of them; any other value is named as --batch.
const char* mode_name(unsigned m) {
  switch (m) {
    case token_mode: return "token input";
    case pair_mode: return "SOURCE TARGET";
    case all_mode: return "--all";
    default: return "--batch";
  }
}

// What the table says of the options given together: "" when they go together.
std::string check(const settings& s) {
  const bool git = s.git_setup || s.global || s.difftool;
  if (s.help || s.version) {
    // given has an entry per occurrence, so even a repeated --help is refused.
    if (s.given.size() != 1 || !s.files.empty()) return s.spelled + " takes no other arguments";
    return "";
  }
  if (git) {
    if (!s.git_setup) return "--global and --difftool go with --git-setup";
    // The flags count as 0 or 1. With --git-setup --global up to 2 entries are allowed, so adding
    // --json makes 3 and is refused.
    if (!s.files.empty() || s.given.size() > std::size_t{1} + s.global + s.difftool)
      return "--git-setup takes no files and no options but --global and --difftool";
    return "";
  }
  // --batch outranks --all, and both outrank the file count. With --batch --all the mode is batch,
  // which the row of --all lacks, so the answer is that --all does not apply to --batch.
  unsigned m = s.batch ? batch_mode : s.all ? all_mode : s.files.empty() ? token_mode : pair_mode;
  for (const std::string& name : s.given) {
    // The lookup cannot fail here, as parse_options records only names taken from rows.
    const option_row& r = *find_row(name);
    // A named conflict says more than the mode it makes ("-e" with "--all").
    std::istringstream other(r.conflicts);
    // Each given option checks its own list, so a conflict needs stating in one row only: -e names
    // --all, while --all does not name -e.
    for (std::string o; other >> o;)
      if (given(s, o.c_str())) return name + " and " + o + " cannot be combined";
    if (!(r.modes & m)) {
      // Without files, or for an option meant for files, naming the missing arguments helps more
      // than naming the mode.
      if (m == token_mode || r.modes == pair_mode || r.modes == (pair_mode | all_mode))
        return name + " needs SOURCE and TARGET";
      return name + " does not apply to " + mode_name(m);
    }
  }
  if (s.batch && s.files.size() > 1) return "--batch takes one FILE (or none)";
  if (s.batch) return "";
  if (s.all && s.files.size() != 2) return "--all needs two files";
  // No files at all means token input and passes; one file, or three and more, does not.
  if (!s.files.empty() && s.files.size() != 2)
    return "give two files, SOURCE and TARGET, or none";
  if (s.files.size() == 2 && s.files[0] == "-" && s.files[1] == "-")
    return "only one of SOURCE and TARGET can be standard input (-)";
  if (s.expressions && !(s.req.read && s.req.read->formula_text))
    return "-e needs " + formula_flags();
  return "";
}

}  // namespace

const std::vector<option_row>& option_table() { return table(); }

// problem must be empty on entry: the loop runs only while it is, and any text left in it makes
// the call return nothing. Parsing stops at the first problem.
std::optional<settings> parse_options(const std::vector<std::string>& args, std::string& problem) {
  settings s;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size() && problem.empty(); ++i) {
    const std::string& a = args[i];
    // A lone "-" counts as a file and stands for standard input; an empty argument counts as a
    // file too.
    if (only_files || a.empty() || a[0] != '-' || a == "-") {
      s.files.push_back(a);
      continue;
    }
    if (a == "--") {
      only_files = true;
      continue;
    }
    // "--name=VALUE", "-jVALUE", "--name VALUE", "-j VALUE".
    std::string name = a, value;
    bool inline_value = false;
    // Only names with two dashes are split at "=", at the first one, so the value may itself
    // contain "=".
    if (std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inline_value = true;
    }
    const option_row* r = find_row(name);
    if (!r && a.size() > 2 && a[1] != '-') {  // a short option with its value attached
      // "-j4" becomes the name -j with the value 4. A short option that takes no value cannot have
      // anything attached, so flags cannot be bundled and "-hx" is unknown.
      r = find_row(a.substr(0, 2));
      if (r && r->arg) {
        name = a.substr(0, 2);
        value = a.substr(2);
        inline_value = true;
      } else {
        r = nullptr;
      }
    }
    if (!r) {
      problem = "unknown option " + a;
      break;
    }
    if (inline_value && !r->arg) {
      problem = std::string(r->name) + " takes no value";
      break;
    }
    // An optional argument is taken only when attached: in "--color never" the word never is read
    // as a file.
    if (r->arg && !r->optional_arg && !inline_value) {
      if (i + 1 >= args.size()) {
        std::string arg = r->arg;
        problem = std::string(r->name) + " needs " +
                  (arg.rfind("NAME", 0) == 0 ? "a list of attribute names" : "a " + arg);
        break;
      }
      // The next argument is taken whatever it looks like, even with a leading dash, and is
      // skipped by the loop.
      value = args[++i];
    }
    s.given.push_back(r->name);
    s.spelled = name;
    // Rows of the comparison have no setter of their own, so they must go through the option they
    // point to.
    if (r->comparison) {
      const compare::option& o = *r->comparison;
      if (r->value) value = r->value;
      // An option given again with another value, by any of its names, is a conflict.
      auto [said, fresh] = s.said.try_emplace(o.key, r->name, value);
      // said keeps the first name and value given for each key. Two notation flags share the key
      // read_as but differ in value, so they conflict; repeating the same value passes, and list
      // options may be given again with others.
      if (!fresh && !o.list && said->second.second != value) {
        problem = said->second.first + " and " + r->name + " cannot be combined";
        break;
      }
      o.set(s.req, value, problem);
      std::string key = o.key;  // "nth needs ..." -> "--nth needs ..."
      if (problem.rfind(key, 0) == 0) problem = r->name + problem.substr(key.size());
    } else {
      r->set(s, value, problem);
    }
  }
  // Checked only now, since files and options may come in any order and the mode depends on all of
  // them.
  if (problem.empty()) problem = check(s);
  if (!problem.empty()) return std::nullopt;
  return s;
}

std::string options_help() {
  // Each help text filled to 79 columns after a 21-column name.
  constexpr std::size_t indent = 21, width = 79;
  std::string out;
  for (const option_row& r : table()) {
    std::string head = "  ";
    if (r.short_name) head += std::string(r.short_name) + ", ";
    head += r.name;
    if (r.arg) head += r.optional_arg ? std::string("[=") + r.arg + "]" : std::string(" ") + r.arg;
    // At least two spaces part name and text: "--max-memory SIZE" with its indent is 19 wide and
    // gets 2. A head of 20 or more columns has its text start on the next line.
    std::string line = head.size() < indent - 1 ? head + std::string(indent - head.size(), ' ')
                                                : head + "\n" + std::string(indent, ' ');
    std::size_t used = line.size() - (line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
    std::istringstream words(r.help);
    bool first = true;
    for (std::string w; words >> w;) {
      // The 1 is the space before the word. At column 70 a word of 8 still fits, ending at 79,
      // while one of 9 moves to a new line.
      if (!first && used + 1 + w.size() > width) {
        line += "\n" + std::string(indent, ' ');
        used = indent;
      } else if (!first) {
        line += ' ';
        ++used;
      }
      line += w;
      used += w.size();
      first = false;
    }
    out += line + "\n";
  }
  return out;
}

// Returns how many leading arguments were consumed, values included, and leaves the rest to the
// caller. On a problem it returns nothing and r is unchanged.
std::optional<std::size_t> parse_comparison_options(const std::vector<std::string>& args,
                                                    compare::request& r, std::string& problem) {
  std::size_t taken = 0;
  for (; taken < args.size(); ++taken) {
    const std::string& a = args[taken];
    std::string name = a.substr(0, a.find('='));
    const option_row* row = a.rfind("--", 0) == 0 ? find_row(name) : nullptr;
    // The first argument that is not a comparison option ends the run, whether it is a file, a
    // short option or one of the program's own.
    if (!row || !row->comparison) break;
    if (row->arg && a.find('=') == std::string::npos) ++taken;  // "--nth 2"
    if (taken >= args.size()) break;
  }
  taken = std::min(taken, args.size());
  std::vector<std::string> front(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(taken));
  // The two names only make check see a pair of files; parsing does not open them.
  front.insert(front.end(), {"source", "target"});  // as a pair of files takes them
  std::optional<settings> s = parse_options(front, problem);
  if (!s) return std::nullopt;
  // The inputs and limits already in r are carried over before it is replaced. Its other fields,
  // the notation among them, take the parsed or default values.
  s->req.source = r.source;
  s->req.target = r.target;
  s->req.standard_input = r.standard_input;
  s->req.memory = r.memory;
  s->req.threads = r.threads;
  r = std::move(s->req);
  return taken;
}
