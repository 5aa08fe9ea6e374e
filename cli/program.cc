// The command line: token lists on standard input, two files, two documents' formulas,
// or a batch of pairs; every comparison is a request to the comparison layer.
#include "cli/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/output_file.h"
#include "cli/batch.h"
#include "cli/browse.h"
#include "cli/driver.h"
#include "cli/folders.h"
#include "cli/git.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/textconv.h"
#include "compare/serve.h"
#include "frontends/notations.h"
#include "compare/serve_many.h"
#include "view/result_pages.h"
#include "view/json_report.h"
#include "view/text_report.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

// The usage lines after those of the notations.
const char usage_rest[] =
    "       mathdiff [FORMAT] [--exit-code] [--read-as KIND] --all OLD NEW  every formula\n"
    "                                                      of two documents, or folders\n"
    "       mathdiff [FORMAT] --nth N[,M] SOURCE TARGET    formula N (and M) instead\n"
    "       mathdiff --batch [-j N] [FILE|-]               JSON Lines of pairs\n"
    "       mathdiff --git-setup [--global] [--difftool]   set up git to use mathdiff\n"
    "       mathdiff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "       mathdiff --textconv [--read-as KIND] FILE\n"
    "       mathdiff --browse [--read-as KIND] SOURCE TARGET\n"
    "       mathdiff --help | --version\n"
    "FORMAT is --json or --html.\n";

// The usage lines, one for each notation that takes formulas as text.
std::string usage() {
  std::string out =
      "usage: mathdiff [FORMAT] [--exit-code]                token lists on standard input\n"
      "       mathdiff [FORMAT] [--exit-code] SOURCE TARGET  the first formula of each file\n"
      "       mathdiff --tokens SOURCE TARGET                the token lists of two files\n";
  for (const frontends::notation& n : frontends::notations()) {
    if (!n.formula_text) continue;
    std::string head = "       mathdiff ";
    head.append(n.flag).append(" [-e] SOURCE TARGET");
    head.resize(std::max<std::size_t>(head.size() + 1, 54), ' ');
    out.append(head).append(n.title).append(" files, or with -e formulas\n");
  }
  return out + usage_rest;
}

const char about[] =
    "Compares two MathML expressions and reports how to turn the first (SOURCE) into\n"
    "the second (TARGET): the depth-weighted cost, then the insert, modify and delete\n"
    "operations with the lines of SOURCE they concern. An insert names the two source\n"
    "lines it falls between (0 when it comes before the first).\n"
    "\n";

const char about_rest[] =
    "any other as XML (MathML or XHTML). Without files, standard input holds the source\n"
    "tokens ended by \".\", the target tokens ended by \".\", and one source line per\n"
    "source token ended by -1. A file named - is standard input (only one of SOURCE\n"
    "and TARGET can be).\n"
    "\n";

// Which files are read how when --read-as leaves it to them.
std::string by_name() {
  std::string out =
      "Files ending in .html or .htm, and files whose content is an HTML page (an HTML\n"
      "doctype, or an <html> root without the XHTML namespace), are read as HTML pages,\n";
  for (const frontends::notation& n : frontends::notations())
    if (!n.extension.empty())
      out.append("files ending in ").append(n.extension).append(" are read as ")
          .append(n.title).append(" (as ").append(n.flag).append(" reads them),\n");
  return out + about_rest;
}

const char git_help[] =
    "\n"
    "Modes git runs (see the README's \"Use with git\"):\n"
    "  --git        git's external diff: the reports of every changed formula\n"
    "  --textconv   every formula of FILE as one line per node, and the text between\n"
    "  --browse     open the diff page of SOURCE and TARGET in $BROWSER or xdg-open\n"
    "\n"
    "Exit status: 0 on success (with --exit-code: 0 equal, 1 different), 2 on a usage\n"
    "error or bad input; with --batch, 1 when some pair failed.\n";

compare::side side_of(const settings& s, std::size_t k) {
  compare::side d;
  d.value = s.files[k];
  if (s.expressions) {
    d.kind = compare::side::from::text;
    d.name = k == 0 ? "first expression" : "second expression";
  }
  return d;
}

// The request the options make, for files or (without them) token input.
compare::request request_of(const settings& s, const environment& env, std::size_t budget) {
  compare::request r = s.req;
  r.memory = budget;
  r.threads = compare::batch_threads(s.jobs);
  r.standard_input = env.in;
  if (s.all) r.scope.kind = compare::scope::what::all;
  if (s.tokens) r.action = compare::action::tokens;
  if (!s.files.empty()) {
    r.source = side_of(s, 0);
    r.target = side_of(s, 1);
  }
  return r;
}

std::string joined(const forest& words, const char* end) {
  std::string out;
  for (const std::string& w : words) out += w + " ";
  return out + end + "\n";
}

std::string tokens_text(const mathml::expression& src, const mathml::expression& dst) {
  forest lines;
  for (std::int32_t l : src.lines) lines.push_back(std::to_string(l));
  return joined(src.tokens, ".") + joined(dst.tokens, ".") + joined(lines, "-1");
}

// How the page heads a side: the file as given, "standard input" for "-".
std::string title_of(const settings& s, std::size_t k) {
  if (s.files.empty()) return "-";  // both on standard input: the page names it
  if (s.expressions) return k ? "second expression" : "first expression";
  return s.files[k] == "-" ? "standard input" : s.files[k];
}

bool colored(const settings& s, const environment& env) {
  if (s.color == when::always) return true;
  if (s.color == when::never || !s.output.empty() || !env.out_is_terminal) return false;
  const char* term = std::getenv("TERM");
  return !std::getenv("NO_COLOR") && !(term && std::string(term) == "dumb");
}

// The result written as the options ask.
void written(const settings& s, const environment& env, const compare::result& got,
             outcome& o) {
  bool color = colored(s, env);
  if (s.all) {
    o.differ = got.changed + got.moved + got.added + got.removed + got.text.size() != 0;
    if (s.json) o.text = json_documents(got);
    else if (s.html) o.text = documents_page(got, title_of(s, 0), title_of(s, 1));
    else o.text = documents_report(got, color);
    return;
  }
  const compare::pair& p = *got.pair;
  if (s.tokens) {
    o.text = tokens_text(p.src->expr, p.dst->expr);
    return;
  }
  o.differ = p.script.script.count != 0;
  if (s.json)
    o.text = json_report(p.script, json_of(*p.src), json_of(*p.dst));
  else if (s.html)
    o.text = pair_page(p, title_of(s, 0), title_of(s, 1));
  else
    o.text = report(p.script.script, color);
}

// Writes the result to FILE for -o, replacing it only once the result is whole and
// written; never when FILE is one of the inputs.
int to_file(const std::string& path, const std::vector<std::string>& inputs,
            const std::function<void(outcome&)>& make, bool exit_code, std::ostream& err) {
  std::string input;
  if (is_an_input(path, inputs, input)) {
    write_error(err, "-o " + file_name(path) + " is the input " + file_name(input) +
                         ": the report would replace what it compares");
    return exit_error;
  }
  std::ostringstream buffer;
  int status = respond(make, exit_code, buffer, err);
  if (status == exit_error) return status;
  std::string error;
  if (!write_whole(path, buffer.str(), error)) {
    write_error(err, error);
    return exit_error;
  }
  return status;
}

// One document of two folders compared: its section of the report, or an error.
struct folder_section {
  std::string text;         // the text report's section ("" when nothing changed)
  json_value json;          // its JSON object
  std::string error;        // "" when it was compared
  bool differ = false;
};

folder_section folder_document(const settings& s, const environment& env, std::size_t budget,
                               const paired_document& d, std::vector<std::string>& notes) {
  folder_section out;
  const std::string old_path = below(s.files[0], d.path), new_path = below(s.files[1], d.path);
  compare::request r = request_of(s, env, budget);
  r.source = compare::side::file(old_path);
  r.target = compare::side::file(new_path);
  r.source.absent = !d.in_old;
  r.target.absent = !d.in_new;
  r.none_is_empty = true;  // a document without formulas is still a document
  const char* state = !d.in_old ? "added" : !d.in_new ? "removed" : "compared";
  out.json = json_value::object(true);
  out.json.add("path", json_value::string(d.path));
  out.json.add("state", json_value::string(state));
  compare::result got = compare::serve(r);
  if (!got) {
    out.error = got.error;
    out.json.add("error", json_value::string(got.error));
    return out;
  }
  notes.insert(notes.end(), got.notes.begin(), got.notes.end());
  out.differ = !d.in_old || !d.in_new || got.changed + got.moved + got.added + got.removed != 0;
  out.json.add("formulas", json_alignment(got));
  if (!out.differ) return out;
  std::string head = !d.in_old ? "Added document " : !d.in_new ? "Removed document " : "Document ";
  out.text = head + d.path + "\n" + documents_report(got, colored(s, env));
  return out;
}

// --all OLD_DIR NEW_DIR: the documents of two folders paired by their paths, as diff
// -r pairs files; each pair compared as --all compares two documents. A pair that
// fails is an error line, and the others are still compared.
int folders(const settings& s, const environment& env, std::ostream& out, std::ostream& err) {
  if (s.html) {
    write_error(err, "--html makes the page of two documents, not of two folders (--browse "
                     "shows a page for each changed document)");
    return exit_error;
  }
  const std::size_t budget = s.max_memory ? *s.max_memory : env.memory;
  std::string error;
  std::vector<paired_document> docs = pair_folders(s.files[0], s.files[1], error);
  if (!error.empty()) {
    write_error(err, error);
    return exit_error;
  }
  std::vector<std::string> notes, errors;
  auto make = [&](outcome& o) {
    json_value all = json_value::array(true);
    std::size_t unchanged = 0;
    for (const paired_document& d : docs) {
      folder_section f = folder_document(s, env, budget, d, notes);
      if (!f.error.empty()) errors.push_back(f.error);
      o.differ = o.differ || f.differ;
      unchanged += f.error.empty() && !f.differ;
      if (!f.text.empty()) o.text += (o.text.empty() ? "" : "\n") + f.text;
      all.push(std::move(f.json));
    }
    if (s.json) {
      o.text = write_readable(all);
    } else if (unchanged) {
      o.text += (o.text.empty() ? "" : "\n") + std::to_string(unchanged) +
                (unchanged == 1 ? " document" : " documents") + " unchanged\n";
    }
  };
  std::vector<std::string> inputs;
  for (const paired_document& d : docs)
    for (std::size_t k : {0, 1}) inputs.push_back(below(s.files[k], d.path));
  int status = s.output.empty() ? respond(make, s.exit_code, out, err)
                                : to_file(s.output, inputs, make, s.exit_code, err);
  for (const std::string& e : errors) write_error(err, e);
  if (status != exit_error)
    for (const std::string& n : notes) diagnostics::write_note(err, n);
  return errors.empty() ? status : exit_error;
}

int comparison(const settings& s, const environment& env, std::ostream& out, std::ostream& err) {
  if (s.all && s.files.size() == 2 && (is_folder(s.files[0]) || is_folder(s.files[1]))) {
    if (is_folder(s.files[0]) && is_folder(s.files[1])) return folders(s, env, out, err);
    write_error(err, "--all compares two documents or two folders, not a folder and a file");
    return exit_error;
  }
  const std::size_t budget = s.max_memory ? *s.max_memory : env.memory;
  // Someone at a terminal may not know that the program is waiting for them.
  if (s.files.empty() && env.in_is_terminal)
    err << "mathdiff: reading token lists from standard input (see mathdiff --help)\n";
  byte_stream tokens(env.in, input_limit(budget));
  std::vector<std::string> notes;
  auto make = [&](outcome& o) {
    compare::request r = request_of(s, env, budget);
    if (s.files.empty()) r.token_input = &tokens;
    progress_line shown;
    if (!s.all && shown.wanted())
      r.progress = [&](std::uint64_t done, std::uint64_t total) { shown.update(done, total); };
    compare::result got = compare::serve(r);
    shown.erase();
    if (!got) {
      o.error = got.error;
      return;
    }
    notes = got.notes;
    written(s, env, got, o);
  };
  int status = s.output.empty() ? respond(make, s.exit_code, out, err)
                                : to_file(s.output, s.files, make, s.exit_code, err);
  if (status != exit_error)
    for (const std::string& n : notes) diagnostics::write_note(err, n);
  return status;
}

int batch(const settings& s, const environment& env, std::ostream& out, std::ostream& err) {
  batch_options b;
  b.jobs = s.jobs;
  // The pairs compared at once share one budget, each taking what it needs.
  b.memory = s.max_memory ? *s.max_memory : env.memory;
  b.progress = &err == &std::cerr && isatty(STDERR_FILENO);
  b.defaults = s.req;
  b.output = s.output;
  return batch_command(s.files.empty() ? "-" : s.files[0], b, env.in, out, err, b.progress);
}

// The --html --all page of two files: every formula of both. git difftool names a side
// that does not exist (an added or deleted file) /dev/null, as git's driver is told; a
// version without formulas holds none, as there.
void diff_page(const std::vector<std::string>& files, const environment& env,
               const frontends::notation* read, outcome& o) {
  settings s;
  s.files = files;
  s.html = true;
  s.all = true;
  compare::request r = request_of(s, env, env.memory);
  r.read = read;
  r.source.absent = files[0] == "/dev/null";
  r.target.absent = files[1] == "/dev/null";
  r.none_is_empty = true;
  compare::result got = compare::serve(r);
  if (!got) {
    o.error = got.error;
    return;
  }
  written(s, env, got, o);
}

// --browse OLD_DIR NEW_DIR (git difftool -d): a page for each document that differs.
int browse_folders(const std::vector<std::string>& dirs, const environment& env,
                   const frontends::notation* read, std::ostream& err) {
  std::string error;
  std::vector<paired_document> docs = pair_folders(dirs[0], dirs[1], error);
  if (!error.empty()) {
    write_error(err, error);
    return exit_error;
  }
  int status = exit_ok;
  for (const paired_document& d : docs) {
    std::vector<std::string> files{d.in_old ? below(dirs[0], d.path) : "/dev/null",
                                   d.in_new ? below(dirs[1], d.path) : "/dev/null"};
    std::ostringstream page;
    bool differ = false;
    int made = respond(
        [&](outcome& o) {
          diff_page(files, env, read, o);
          differ = o.differ;
        },
        false, page, err);
    if (made != exit_ok) {  // the error is said; the other documents are still shown
      status = made;
      continue;
    }
    if (!differ && d.in_old && d.in_new) continue;
    int shown = browse(
        [&](std::ostream& out, std::ostream&) {
          out << page.str();
          return exit_ok;
        },
        err);
    if (shown != exit_ok) status = shown;
  }
  return status;
}

// Whether word is a short form of --read-as (--latex, --html-input, ...).
bool short_reading(const std::string& word) {
  const compare::option* read_as = compare::find_option("read_as");
  for (const option_row& r : option_table())
    if (r.comparison == read_as && r.value && word == r.name) return true;
  return false;
}

// The options of reading (--read-as KIND and its short forms) at the front of words,
// taken out of them, as the command line's own table reads them.
bool reading_options(std::vector<std::string>& words, const frontends::notation*& read,
                     std::string& problem) {
  for (;;) {
    if (words.empty()) return true;
    const std::string& w = words[0];
    std::size_t taken = w == "--read-as"                                        ? 2
                        : w.rfind("--read-as=", 0) == 0 || short_reading(w) ? 1
                                                                            : 0;
    if (taken == 0) return true;
    if (taken > words.size()) return static_cast<bool>(parse_options(words, problem));
    std::vector<std::string> option(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
    option.insert(option.end(), {"a", "b"});  // a comparison's two files, for the parser
    std::optional<settings> s = parse_options(option, problem);
    if (!s) return false;
    read = s->req.read;
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
  }
}

// The modes git calls: every word after the option is git's, taken as it is.
std::optional<int> git_modes(const std::vector<std::string>& args, const environment& env,
                             std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "--git") return git_diff(rest, out, err);
  const frontends::notation* read = nullptr;  // detect
  if (args[0] == "--textconv" || args[0] == "--browse") {
    std::string problem;
    if (!reading_options(rest, read, problem)) {
      write_error(err, problem);
      return exit_error;
    }
  }
  if (args[0] == "--textconv" && rest.size() == 1) return textconv(rest[0], read, out, err);
  if (args[0] == "--browse" && rest.size() == 2 && is_folder(rest[0]) && is_folder(rest[1]))
    return browse_folders(rest, env, read, err);
  if (args[0] == "--browse" && rest.size() == 2)
    return browse(
        [&](std::ostream& page, std::ostream& e) {
          return respond([&](outcome& r) { diff_page(rest, env, read, r); }, false, page, e);
        },
        err);
  if (args[0] == "--textconv" || args[0] == "--browse") {
    write_error(err, args[0] + (args[0] == "--browse" ? " takes SOURCE and TARGET" : " takes FILE"));
    return exit_error;
  }
  return std::nullopt;
}

std::string own_path() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "mathdiff" : p.string();
}

}  // namespace

std::string help_text() {
  return usage() + "\n" + about + by_name() + options_help() + git_help;
}

int program(const std::vector<std::string>& args, const environment& env, std::ostream& out,
            std::ostream& err) {
  if (std::optional<int> status = git_modes(args, env, out, err)) return *status;
  std::string problem;
  std::optional<settings> s = parse_options(args, problem);
  if (!s) {
    write_error(err, problem);
    err << "Try 'mathdiff --help'.\n";
    return exit_error;
  }
  auto text = [&](const std::string& t) {
    return respond([&](outcome& r) { r.text = t; }, false, out, err);
  };
  if (s->help) return text(help_text());
  if (s->version) return text("mathdiff " MATHDIFF_VERSION "\n");
  if (s->git_setup) return git_setup({s->global, s->difftool, own_path()}, out, err);
  if (s->batch) return batch(*s, env, out, err);
  return comparison(*s, env, out, err);
}
