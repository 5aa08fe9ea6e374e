// The command line: token lists on standard input, two files, two documents' formulas,
// or a batch of pairs; every comparison is a request to the comparison layer.
#include "cli/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/batch.h"
#include "cli/browse.h"
#include "cli/driver.h"
#include "cli/git.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/textconv.h"
#include "compare/serve.h"
#include "view/result_pages.h"
#include "view/json_report.h"
#include "view/text_report.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: mathdiff [FORMAT] [--exit-code]                token lists on standard input\n"
    "       mathdiff [FORMAT] [--exit-code] SOURCE TARGET  the first formula of each file\n"
    "       mathdiff --tokens SOURCE TARGET                the token lists of two files\n"
    "       mathdiff --latex [-e] SOURCE TARGET            LaTeX files, or with -e formulas\n"
    "       mathdiff [FORMAT] [--exit-code] [--latex] --all OLD NEW  every formula of two\n"
    "                                                      documents\n"
    "       mathdiff [FORMAT] --nth N[,M] SOURCE TARGET    formula N (and M) instead\n"
    "       mathdiff --batch [-j N] [FILE|-]               JSON Lines of pairs\n"
    "       mathdiff --git-setup [--global] [--difftool]   set up git to use mathdiff\n"
    "       mathdiff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "       mathdiff --textconv FILE | --browse SOURCE TARGET\n"
    "       mathdiff --help | --version\n"
    "FORMAT is --json or --html.\n";

const char about[] =
    "Compares two MathML expressions and reports how to turn the first (SOURCE) into\n"
    "the second (TARGET): the depth-weighted cost, then the insert, modify and delete\n"
    "operations with the lines of SOURCE they concern. An insert names the two source\n"
    "lines it falls between (0 when it comes before the first).\n"
    "\n"
    "Files ending in .html or .htm, and files whose content is an HTML page (an HTML\n"
    "doctype, or an <html> root without the XHTML namespace), are read as HTML pages,\n"
    "any other as XML (MathML or XHTML). Without files, standard input holds the\n"
    "source tokens ended by \".\", the target tokens ended by \".\", and one source line\n"
    "per source token ended by -1. A file named - is standard input (only one of\n"
    "SOURCE and TARGET can be).\n"
    "\n";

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

unsigned threads(const settings& s) { return s.jobs ? s.jobs : default_jobs(); }

// The request the options make, for files or (without them) token input.
compare::request request_of(const settings& s, const environment& env, std::size_t budget) {
  compare::request r = s.req;
  r.memory = budget;
  r.threads = threads(s);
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

// Writes the result to FILE for -o, replacing it only once the result is whole.
int to_file(const std::string& path, const std::function<void(outcome&)>& make, bool exit_code,
            std::ostream& err) {
  std::ostringstream buffer;
  int status = respond(make, exit_code, buffer, err);
  if (status == exit_error) return status;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << buffer.str();
  f.close();
  if (!f) {
    write_error(err, file_name(path) + ": " + std::strerror(errno));
    return exit_error;
  }
  return status;
}

int comparison(const settings& s, const environment& env, std::ostream& out, std::ostream& err) {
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
                                : to_file(s.output, make, s.exit_code, err);
  if (status != exit_error)
    for (const std::string& n : notes) err << "mathdiff: note: " << n << "\n";
  return status;
}

int batch(const settings& s, const environment& env, std::ostream& out, std::ostream& err) {
  batch_options b;
  b.jobs = threads(s);
  // The pairs compared at once share one budget, each taking what it needs.
  b.memory = s.max_memory ? *s.max_memory : env.memory;
  b.progress = &err == &std::cerr && isatty(STDERR_FILENO);
  b.defaults = s.req;
  std::string path = s.files.empty() ? "-" : s.files[0];
  int fd = -1;
  read_fn source = env.in;
  if (path != "-") {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      write_error(err, file_name(path) + ": " + std::strerror(errno));
      return exit_error;
    }
    source = fd_reader(fd);
    b.input_fd = fd;
    if (b.progress) b.expected = count_lines(path);
  }
  byte_stream in(source);
  std::ofstream file;
  std::ostream* to = &out;
  if (!s.output.empty()) {
    file.open(s.output, std::ios::binary | std::ios::trunc);
    if (!file) {
      write_error(err, file_name(s.output) + ": " + std::strerror(errno));
      return exit_error;
    }
    to = &file;
  }
  std::size_t failed = run_batch(in, *to, err, b);
  if (fd >= 0) close(fd);
  if (!in.error().empty()) {
    write_error(err, file_name(path) + ": " + in.error());
    return exit_error;
  }
  to->flush();
  if (!*to) {
    write_error(err, "cannot write the results");
    return exit_error;
  }
  if (failed) {
    err << "mathdiff: " << failed << (failed == 1 ? " pair" : " pairs") << " failed\n";
    return 1;
  }
  return exit_ok;
}

// The --html --all page of two files: every formula of both.
void diff_page(const std::vector<std::string>& files, const environment& env, outcome& o) {
  settings s;
  s.files = files;
  s.html = true;
  s.all = true;
  compare::result got = compare::serve(request_of(s, env, env.memory));
  if (!got) {
    o.error = got.error;
    return;
  }
  written(s, env, got, o);
}

// The modes git calls: every word after the option is git's, taken as it is.
std::optional<int> git_modes(const std::vector<std::string>& args, const environment& env,
                             std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "--git") return git_diff(rest, out, err);
  if (args[0] == "--textconv" && rest.size() == 1) return textconv(rest[0], out, err);
  if (args[0] == "--browse" && rest.size() == 2)
    return browse(
        [&](std::ostream& page, std::ostream& e) {
          return respond([&](outcome& r) { diff_page(rest, env, r); }, false, page, e);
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

std::string help_text() { return std::string(usage) + "\n" + about + options_help() + git_help; }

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
