// The command line: token lists on standard input, or two MathML files.
#include "cli/program.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <new>
#include <sstream>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "cli/json.h"
#include "cli/memory_limit.h"
#include "mathml/convert.h"
#include "mathml/document.h"
#include "mathml/hints.h"
#include "view/html_page.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: mathdiff [--json | --html]                token lists on standard input\n"
    "       mathdiff [--json | --html] SOURCE TARGET  the first <math> element of each file\n"
    "       mathdiff --tokens SOURCE TARGET           print the token lists for the two files\n"
    "       (with files: --html-input or --xml-input to choose how they are read)\n"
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
    "  --json     write the result as one JSON object (schema 1)\n"
    "  --html     write the result as one self-contained HTML page: both formulas\n"
    "             side by side with the changed nodes marked, and the operations\n"
    "             under them, to standard output\n"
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
    "Exit status: 0 on success, 2 on a usage error or bad input.\n";

struct options {
  bool json = false, html = false, tokens = false, help = false, version = false;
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
    } else if (a == "--html") {
      o.html = true;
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
    } else {
      problem = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (!o.files.empty() && o.files.size() != 2)
    problem = "give two files, SOURCE and TARGET, or none";
  else if (o.tokens && o.files.empty())
    problem = "--tokens needs SOURCE and TARGET";
  else if (o.input_syntax && o.files.empty())
    problem = "--html-input and --xml-input need SOURCE and TARGET";
  else if (o.tokens && o.json)
    problem = "--tokens and --json cannot be combined";
  else if (o.tokens && o.html)
    problem = "--tokens and --html cannot be combined";
  else if (o.json && o.html)
    problem = "--json and --html cannot be combined";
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

// A file's first formula and its tokens.
struct loaded {
  mathml::formula formula;
  mathml::expression e;
};

// As mathml::convert_file, keeping the formula for the page and the places.
std::optional<loaded> load(const std::string& path, std::string& error,
                           std::optional<mathml::syntax> kind) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ":0: cannot read: " + std::strerror(EISDIR);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = path + ":0: cannot read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string content = text.str();
  bool html_like = false;
  std::optional<mathml::document> d = mathml::parse(
      content, kind ? *kind : mathml::detect(path, content), error, &html_like);
  if (d && d->formulas.empty()) error = std::to_string(d->last_line) + ": no <math> element";
  if (!d || d->formulas.empty()) {
    error = path + ":" + error + mathml::hint(content, path, html_like);
    return std::nullopt;
  }
  loaded l{std::move(d->formulas.front()), {}};
  l.e = mathml::convert(l.formula);
  return l;
}

// Per token, where the start tag of its element begins.
std::vector<place> places(const loaded& l) {
  std::vector<place> out(l.e.origin.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int32_t n = l.e.origin[i];
    if (n >= 0 && static_cast<std::size_t>(n) < l.formula.nodes.size())
      out[i] = {l.formula.nodes[n].line, l.formula.nodes[n].column};
  }
  return out;
}

// The result in the format the options ask for.
std::string written(const options& o, const anchored& a, const page_side& src,
                    const page_side& dst, const std::vector<place>* src_places = nullptr,
                    const std::vector<place>* dst_places = nullptr) {
  if (o.json) return json_report(a, {src.tokens, src_places}, {dst.tokens, dst_places});
  if (o.html) return html_page(a, src, dst);
  return report(a.script);
}

// Token mode with --json or --html, which name the nodes of both forests.
int compare_tokens(const options& o, std::istream& is, std::ostream& out, std::ostream& err) {
  std::string error, text;
  try {
    if (std::optional<input> in = read_input(is, error)) {
      if (std::optional<anchored> a = compare(*in, error, o.max_memory))
        text = written(o, *a, {"source", in->src}, {"target", in->dst});
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return finish(text, error, out, err);
}

int compare_files(const options& o, std::ostream& out, std::ostream& err) {
  std::string error, text;
  try {
    std::optional<loaded> src = load(o.files[0], error, o.input_syntax);
    std::optional<loaded> dst;
    if (src) dst = load(o.files[1], error, o.input_syntax);
    if (dst && o.tokens) {
      text = tokens_text(src->e, dst->e);
    } else if (dst && src->e.tokens.empty()) {
      error = o.files[0] + ":" + std::to_string(src->e.math_line) + ": the <math> element is empty";
    } else if (dst) {
      input in{std::move(src->e.tokens), std::move(dst->e.tokens), std::move(src->e.lines)};
      std::vector<place> sp = places(*src), dp = places(*dst);
      if (std::optional<anchored> a = compare(in, error, o.max_memory))
        text = written(o, *a, {o.files[0], in.src, &src->formula, &src->e.origin},
                       {o.files[1], in.dst, &dst->formula, &dst->e.origin}, &sp, &dp);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return finish(text, error, out, err);
}

}  // namespace

int program(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  std::string problem;
  std::optional<options> o = parse(args, problem);
  if (!o) {
    err << "mathdiff: error: " << problem << "\n" << usage;
    return exit_error;
  }
  if (!o->memory_given) o->max_memory = memory_limit();
  if (o->help) return finish(std::string(usage) + "\n" + help, "", out, err);
  if (o->version) return finish("mathdiff " MATHDIFF_VERSION "\n", "", out, err);
  if (o->files.empty() && (o->json || o->html)) return compare_tokens(*o, in, out, err);
  if (o->files.empty()) return run(in, out, err, report, o->max_memory);
  return compare_files(*o, out, err);
}
