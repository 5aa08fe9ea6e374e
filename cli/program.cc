// The command line: token lists on standard input, or two MathML files.
#include "cli/program.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/batch.h"
#include "cli/documents.h"
#include "cli/driver.h"
#include "cli/formulas.h"
#include "cli/json.h"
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
    "       mathdiff [--json] --all OLD NEW    every <math> element of two documents\n"
    "       mathdiff [--json] --nth N[,M] SOURCE TARGET   formula N (and M) instead\n"
    "       mathdiff --batch [-j N] [FILE|-]   JSON Lines of pairs in, of results out\n"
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
    "  --all      compare every formula of OLD with every formula of NEW: pair them by\n"
    "             id, then by a diff over whole formulas; report each changed, added\n"
    "             and removed formula (numbered from 0) and count the unchanged ones\n"
    "  --nth N[,M]  compare formula N of SOURCE with formula M (default N) of TARGET\n"
    "  --batch    read JSON Lines from FILE or standard input, each an object with an\n"
    "             \"id\" and \"source\"/\"target\" paths, \"source_mathml\"/\"target_mathml\"\n"
    "             texts or \"tokens\"; write per line the --json object with \"id\", or\n"
    "             \"id\" and \"error\"; exit status 1 when any pair failed\n"
    "  -j N, --jobs N  compare N pairs at once in --batch (default: one per core)\n"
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
    "Exit status: 0 on success, 2 on a usage error or bad input; --batch: 1 when\n"
    "some pair failed.\n";

struct options {
  bool json = false, tokens = false, help = false, version = false;
  bool all = false, batch = false;
  std::optional<std::pair<std::size_t, std::size_t>> nth;
  unsigned jobs = 0;
  std::optional<mathml::syntax> input_syntax;  // forced by --html-input or --xml-input
  std::vector<std::string> files;
  std::size_t max_memory = 0;
  bool memory_given = false;
};

std::optional<std::size_t> number(const std::string& s) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoul(s);
}

// The value of an option given as "--name=VALUE", "-jVALUE" or "--name VALUE".
bool option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  std::string& value) {
  const std::string& a = args[i];
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0) {
    value = a.substr(name.size() + (a[name.size()] == '=' && name.size() > 2));
    return true;
  }
  if (a != name) return false;
  if (i + 1 < args.size()) value = args[++i];
  return true;
}

// The options --all, --nth, --batch and -j; false when args[i] is none of them.
bool parse_many(const std::vector<std::string>& args, std::size_t& i, options& o,
                std::string& problem) {
  std::string v;
  if (args[i] == "--all") {
    o.all = true;
  } else if (args[i] == "--batch") {
    o.batch = true;
  } else if (option_value(args, i, "--nth", v)) {
    std::size_t comma = v.find(',');
    std::optional<std::size_t> n = number(v.substr(0, comma)),
                               m = comma == std::string::npos ? n : number(v.substr(comma + 1));
    if (!n || !m) problem = "--nth needs N or N,M (formula numbers from 0)";
    else o.nth = {{*n, *m}};
  } else if (option_value(args, i, "--jobs", v) || option_value(args, i, "-j", v)) {
    std::optional<std::size_t> n = number(v);
    if (!n || *n == 0 || *n > 4096) problem = "-j needs a number of threads from 1 to 4096";
    else o.jobs = static_cast<unsigned>(*n);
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
    } else if (parse_many(args, i, o, problem)) {
      if (!problem.empty()) return std::nullopt;
    } else {
      problem = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (o.batch && (o.files.size() > 1 || o.json || o.tokens || o.all || o.nth || o.input_syntax))
    problem = "--batch takes one FILE (or none) and none of --json, --tokens, --all, --nth, --html-input, --xml-input";
  else if (o.jobs && !o.batch)
    problem = "-j works with --batch only";
  else if (o.batch)
    ;
  else if ((o.all || o.nth) && o.files.size() != 2)
    problem = std::string(o.all ? "--all" : "--nth") + " needs two files";
  else if (o.all && (o.nth || o.tokens))
    problem = "--all cannot be combined with --nth or --tokens";
  else if (!o.files.empty() && o.files.size() != 2)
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

// Formula N of a file (the first without --nth); count receives how many it holds.
std::optional<mathml::expression> pick(const options& o, int side, std::size_t& count,
                                       std::string& error) {
  const std::string& path = o.files[side];
  std::optional<std::string> text = read_text(path, error);
  std::optional<formula_list> f;
  if (text) f = file_formulas(path, *text, error, o.input_syntax);
  if (!f) return std::nullopt;
  count = f->size();
  std::size_t n = !o.nth ? 0 : side ? o.nth->second : o.nth->first;
  if (n >= f->size()) {
    error = path + ": there is no formula " + std::to_string(n) + " (formulas are numbered from 0; it holds " +
            std::to_string(f->size()) + ")";
    return std::nullopt;
  }
  return std::move((*f)[n].expr);
}

// When a file holds several formulas and only the first was compared, one line says so.
void note_several(const options& o, const std::size_t (&count)[2], std::ostream& err) {
  std::string said;
  for (int k = 0; k < 2; ++k)
    if (count[k] > 1)
      said += (said.empty() ? "" : " and ") + o.files[k] + " holds " + std::to_string(count[k]);
  if (!said.empty())
    err << "mathdiff: note: " << said << " formulas; the first was compared (--all compares "
        << "every one, --nth N picks one)\n";
}

int compare_files(const options& o, std::ostream& out, std::ostream& err) {
  std::string error, text;
  std::size_t count[2] = {0, 0};
  try {
    std::optional<mathml::expression> src = pick(o, 0, count[0], error), dst;
    if (src) dst = pick(o, 1, count[1], error);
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
  int status = finish(text, error, out, err);
  if (status == exit_ok && !o.nth) note_several(o, count, err);
  return status;
}

int compare_all(const options& o, std::ostream& out, std::ostream& err) {
  std::string error, text;
  std::optional<document_text> docs[2];
  for (int k = 0; k < 2 && error.empty(); ++k)
    if (std::optional<std::string> t = read_text(o.files[k], error))
      docs[k] = document_text{o.files[k], std::move(*t)};
  if (error.empty())
    if (std::optional<documents_report> r =
            compare_documents(docs[0], docs[1], o.json, error, o.max_memory, o.input_syntax))
      text = std::move(r->text);
  return finish(text, error, out, err);
}

int batch(const options& o, std::istream& in, std::ostream& out, std::ostream& err) {
  batch_options b;
  b.jobs = o.jobs;
  b.memory = o.max_memory;
  b.progress = &err == &std::cerr && isatty(STDERR_FILENO);
  std::ifstream file;
  std::istream* from = &in;
  if (!o.files.empty() && o.files[0] != "-") {
    file.open(o.files[0], std::ios::binary);
    if (!file) {
      std::string error;
      read_text(o.files[0], error);  // words the failure as for any file
      return finish("", error, out, err);
    }
    from = &file;
    if (b.progress) b.expected = count_lines(o.files[0]);
  }
  std::size_t failed = run_batch(*from, out, err, b);
  if (!out) return finish("", "cannot write the results", out, err);
  if (failed) {
    err << "mathdiff: " << failed << (failed == 1 ? " pair" : " pairs") << " failed\n";
    return 1;
  }
  return exit_ok;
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
  if (o->batch) return batch(*o, in, out, err);
  if (o->files.empty()) return run(in, out, err, o->json ? json_report : report, o->max_memory);
  if (o->all) return compare_all(*o, out, err);
  return compare_files(*o, out, err);
}
