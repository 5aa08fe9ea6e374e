// The command line: token lists on standard input, or two MathML files.
#include "cli/program.h"

#include <istream>
#include <new>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "cli/json.h"
#include "cli/latex.h"
#include "mathml/convert.h"
#include "mathml/kept_attributes.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: mathdiff [--json]                  token lists on standard input\n"
    "       mathdiff [--json] SOURCE TARGET    the first <math> element of each file\n"
    "       mathdiff --tokens SOURCE TARGET    print the token lists for the two files\n"
    "       mathdiff --latex [-e] SOURCE TARGET  LaTeX files, or with -e formulas\n"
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
    "  --json     write the result as one JSON object\n"
    "  --tokens   write the token lists the two files are compared as\n"
    "  --html-input  read both files as HTML pages\n"
    "  --xml-input   read both files as XML\n"
    "  --latex    SOURCE and TARGET are LaTeX (.tex files), converted by KaTeX\n"
    "  -e         with --latex: SOURCE and TARGET are the formulas themselves\n"
    "  --ignore-grouping   an mrow of one child is that child; an mrow inside a row\n"
    "                      (mrow, math, msqrt, mstyle, mtd, ...) is spliced into it\n"
    "  --ignore-invisible  drop invisible operators (U+2061 to U+2064) and mspace\n"
    "  --ignore-style      replace mstyle, mpadded and mphantom by their children\n"
    "  --normalise         all three --ignore options\n"
    "  --keep-attributes NAME[,NAME...]\n"
    "             compare these attributes too: <mfrac[linethickness=0]>, x[mathcolor=red]\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 on success, 2 on a usage error or bad input.\n";

struct options {
  bool json = false, tokens = false, help = false, version = false;
  std::optional<mathml::syntax> input_syntax;  // forced by --html-input or --xml-input
  bool latex = false, expressions = false;  // LaTeX in: files, or -e formulas
  mathml::convert_options convert;          // normalisation and kept attributes
  std::vector<std::string> files;
};

// The options for LaTeX and normalisation; false when a is none of them.
bool formula_option(const std::vector<std::string>& args, std::size_t& i, options& o,
                    std::string& problem) {
  const std::string& a = args[i];
  const std::string keep = "--keep-attributes";
  if (a == "--latex") {
    o.latex = true;
  } else if (a == "-e") {
    o.expressions = true;
  } else if (a == "--ignore-grouping") {
    o.convert.normal.grouping = true;
  } else if (a == "--ignore-invisible") {
    o.convert.normal.invisible = true;
  } else if (a == "--ignore-style") {
    o.convert.normal.style = true;
  } else if (a == "--normalise" || a == "--normalize") {
    o.convert.normal.grouping = o.convert.normal.invisible = o.convert.normal.style = true;
  } else if (a == keep || a.compare(0, keep.size() + 1, keep + "=") == 0) {
    std::string list;
    if (a == keep) {
      if (i + 1 >= args.size()) {
        problem = "--keep-attributes needs a list of attribute names";
        return true;
      }
      list = args[++i];
    } else {
      list = a.substr(keep.size() + 1);
    }
    for (std::string& name : mathml::attribute_names(list))
      o.convert.keep_attributes.push_back(std::move(name));
    if (o.convert.keep_attributes.empty()) problem = "--keep-attributes needs a list of attribute names";
  } else {
    return false;
  }
  return true;
}

std::optional<options> parse(const std::vector<std::string>& args, std::string& problem) {
  options o;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_files || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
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
    } else if (formula_option(args, i, o, problem)) {
      if (!problem.empty()) return std::nullopt;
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
  else if (o.expressions && !o.latex)
    problem = "-e needs --latex";
  else if (o.latex && o.files.empty())
    problem = "--latex needs SOURCE and TARGET";
  else if (!o.convert.keep_attributes.empty() && o.files.empty())
    problem = "--keep-attributes needs SOURCE and TARGET";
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

// The expression of SOURCE (k = 0) or TARGET (k = 1): a MathML or LaTeX file, or
// a LaTeX formula.
std::optional<mathml::expression> load(const options& o, std::size_t k, std::string& error) {
  if (o.latex && o.expressions)
    return convert_latex(o.files[k], k == 0 ? "first expression" : "second expression", error,
                         o.convert);
  if (o.latex) return convert_latex_file(o.files[k], error, o.convert);
  return mathml::convert_file(o.files[k], error, o.input_syntax, o.convert);
}

// Token input under the normalisation rules.
int run_normalised(const options& o, std::istream& is, std::ostream& out, std::ostream& err) {
  std::string error, text;
  try {
    if (std::optional<input> in = read_input(is, error)) {
      ints no_lines;
      mathml::normalise_tokens(in->src, in->lines, o.convert.normal);
      mathml::normalise_tokens(in->dst, no_lines, o.convert.normal);
      if (in->src.empty())
        error = "the source forest is empty after normalisation";
      else if (std::optional<var> v = compare(*in))
        text = o.json ? json_report(*v) : report(*v);
      else
        error = "out of memory";
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return finish(text, error, out, err);
}

int compare_files(const options& o, std::ostream& out, std::ostream& err) {
  std::string error, text;
  try {
    std::optional<mathml::expression> src = load(o, 0, error);
    std::optional<mathml::expression> dst;
    if (src) dst = load(o, 1, error);
    if (dst && o.tokens) {
      text = tokens_text(*src, *dst);
    } else if (dst && src->tokens.empty()) {
      error = o.files[0] + ":" + std::to_string(src->math_line) + ": the <math> element is empty";
    } else if (dst) {
      input in{std::move(src->tokens), std::move(dst->tokens), std::move(src->lines)};
      if (std::optional<var> v = compare(in))
        text = o.json ? json_report(*v) : report(*v);
      else
        error = "out of memory";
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
  if (o->help) return finish(std::string(usage) + "\n" + help, "", out, err);
  if (o->version) return finish("mathdiff " MATHDIFF_VERSION "\n", "", out, err);
  if (o->files.empty() && o->convert.normal.any()) return run_normalised(*o, in, out, err);
  if (o->files.empty()) return run(in, out, err, o->json ? json_report : report);
  return compare_files(*o, out, err);
}
