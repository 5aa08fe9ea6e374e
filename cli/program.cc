// The command line: token lists on standard input, or two MathML files.
#include "cli/program.h"

#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/browse.h"
#include "cli/driver.h"
#include "cli/git.h"
#include "cli/json.h"
#include "cli/textconv.h"
#include "cli/memory_limit.h"
#include "mathml/convert.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: mathdiff [--json]                  token lists on standard input\n"
    "       mathdiff [--json] SOURCE TARGET    the first <math> element of each file\n"
    "       mathdiff --tokens SOURCE TARGET    print the token lists for the two files\n"
    "       (with files: --html-input or --xml-input to choose how they are read)\n"
    "       mathdiff --git-setup [--global] [--difftool]   set up git to use mathdiff\n"
    "       mathdiff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "       mathdiff --textconv FILE | --browse SOURCE TARGET\n"
    "       mathdiff --help | --version\n";

const char help[] =
    "Compares two MathML expressions and reports how to turn the first (SOURCE) into\n"
    "the second (TARGET): the depth-weighted cost, then the insert, modify and delete\n"
    "operations with the lines of SOURCE they concern.\n"
    "\n"
    "Files ending in .html or .htm, and files whose content is an HTML page (an HTML\n"
    "doctype, or an <html> root without the XHTML namespace), are read as HTML pages,\n"
    "any other as XML (MathML or XHTML). Without files, standard input holds the\n"
    "source tokens ended by \".\", the target tokens ended by \".\", and one source line\n"
    "per source token ended by -1.\n"
    "\n"
    "  --json     write the result as one JSON object\n"
    "  --tokens   write the token lists the two files are compared as\n"
    "  --max-memory SIZE\n"
    "             stop with an error instead of using more than SIZE bytes (K, M, G, T\n"
    "             suffixes; default 80% of the physical or control group memory; 0 for\n"
    "             no limit)\n"
    "  --html-input  read both files as HTML pages\n"
    "  --xml-input   read both files as XML\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "With git (see the README's \"Use with git\"):\n"
    "  --git-setup  set diff.mathdiff.command and diff.mathdiff.textconv in this\n"
    "               repository's config (--global: in yours) and print the\n"
    "               .gitattributes lines; --difftool also sets difftool.mathdiff.cmd\n"
    "  --git        git's external diff: the reports of every changed formula\n"
    "  --textconv   every formula of FILE as one line per node\n"
    "  --browse     open the diff page of SOURCE and TARGET in $BROWSER or xdg-open\n"
    "\n"
    "Exit status: 0 on success, 2 on a usage error or bad input.\n";

struct options {
  bool json = false, tokens = false, help = false, version = false;
  bool git_setup = false, global = false, difftool = false;
  std::optional<mathml::syntax> input_syntax;  // forced by --html-input or --xml-input
  std::vector<std::string> files;
  std::size_t max_memory = 0;
  bool memory_given = false;
};

std::optional<options> parse(const std::vector<std::string>& args, std::string& problem) {
  options o;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_files || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
    } else if (a == "--max-memory" || a.rfind("--max-memory=", 0) == 0) {
      std::string value;
      if (a == "--max-memory") {
        if (i + 1 == args.size()) {
          problem = "--max-memory needs a SIZE";
          return std::nullopt;
        }
        value = args[++i];
      } else {
        value = a.substr(std::string("--max-memory=").size());
      }
      std::optional<std::size_t> size = parse_size(value);
      if (!size) {
        problem = "--max-memory: \"" + value.substr(0, 40) + "\" is not a size such as 500M or 2G";
        return std::nullopt;
      }
      o.max_memory = *size;
      o.memory_given = true;
    } else if (a == "--") {
      only_files = true;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--tokens") {
      o.tokens = true;
    } else if (a == "--html-input" || a == "--xml-input") {
      mathml::syntax kind = a == "--html-input" ? mathml::syntax::html : mathml::syntax::xml;
      if (o.input_syntax && *o.input_syntax != kind) {
        problem = "--html-input and --xml-input cannot be combined";
        return std::nullopt;
      }
      o.input_syntax = kind;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--git-setup" || a == "--global" || a == "--difftool") {
      (a == "--git-setup" ? o.git_setup : a == "--global" ? o.global : o.difftool) = true;
    } else {
      problem = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if ((o.global || o.difftool) && !o.git_setup)
    problem = "--global and --difftool go with --git-setup";
  else if (o.git_setup && (o.json || o.tokens || !o.files.empty()))
    problem = "--git-setup takes no files and no other options";
  if (!o.files.empty() && o.files.size() != 2)
    problem = "give two files, SOURCE and TARGET, or none";
  else if (o.tokens && o.files.empty())
    problem = "--tokens needs SOURCE and TARGET";
  else if (o.input_syntax && o.files.empty())
    problem = "--html-input and --xml-input need SOURCE and TARGET";
  else if (o.tokens && o.json)
    problem = "--tokens and --json cannot be combined";
  if (!problem.empty()) return std::nullopt;
  return o;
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

int compare_files(const options& o, std::ostream& out, std::ostream& err) {
  std::string error, text;
  try {
    std::optional<mathml::expression> src = mathml::convert_file(o.files[0], error, o.input_syntax);
    std::optional<mathml::expression> dst;
    if (src) dst = mathml::convert_file(o.files[1], error, o.input_syntax);
    if (dst && o.tokens) {
      text = tokens_text(*src, *dst);
    } else if (dst && src->tokens.empty()) {
      error = o.files[0] + ":" + std::to_string(src->math_line) + ": the <math> element is empty";
    } else if (dst) {
      input in{std::move(src->tokens), std::move(dst->tokens), std::move(src->lines)};
      if (std::optional<anchored> v = compare(in, error, o.max_memory))
        text = o.json ? json_report(v->script) : report(v->script);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return finish(text, error, out, err);
}

// The diff page of two files.
int diff_page(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  options o;
  o.files = files;
  std::ostringstream report;
  int status = compare_files(o, report, err);
  if (status != exit_ok) return status;
  std::string text = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>mathdiff</title>\n<pre>";
  for (char c : report.str())
    text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  return finish(text + "</pre>\n", "", out, err);
}

// The modes git calls: every word after the option is git's, taken as it is.
std::optional<int> git_modes(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err) {
  if (args.empty()) return std::nullopt;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "--git") return git_diff(rest, out, err);
  if (args[0] == "--textconv" && rest.size() == 1) return textconv(rest[0], out, err);
  if (args[0] == "--browse" && rest.size() == 2)
    return browse([&](std::ostream& page, std::ostream& e) { return diff_page(rest, page, e); },
                  err);
  if (args[0] == "--textconv" || args[0] == "--browse")
    return finish("", args[0] + (args[0] == "--browse" ? " takes SOURCE and TARGET" : " takes FILE"),
                  out, err);
  return std::nullopt;
}

std::string own_path() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "mathdiff" : p.string();
}

}  // namespace

int program(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  if (std::optional<int> status = git_modes(args, out, err)) return *status;
  std::string problem;
  std::optional<options> o = parse(args, problem);
  if (!o) {
    err << "mathdiff: error: " << problem << "\n" << usage;
    return exit_error;
  }
  if (!o->memory_given) o->max_memory = memory_limit();
  if (o->help) return finish(std::string(usage) + "\n" + help, "", out, err);
  if (o->version) return finish("mathdiff " MATHDIFF_VERSION "\n", "", out, err);
  if (o->git_setup) return git_setup({o->global, o->difftool, own_path()}, out, err);
  if (o->files.empty()) return run(in, out, err, o->json ? json_report : report, o->max_memory);
  return compare_files(*o, out, err);
}
