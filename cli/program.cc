// The command line: token lists on standard input, two MathML files, two documents'
// formulas, or a batch of pairs.
#include "cli/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>

#include "cli/batch.h"
#include "cli/browse.h"
#include "cli/documents.h"
#include "cli/driver.h"
#include "cli/formulas.h"
#include "cli/git.h"
#include "cli/json.h"
#include "cli/latex.h"
#include "cli/memory_limit.h"
#include "cli/textconv.h"
#include "mathml/convert.h"
#include "mathml/kept_attributes.h"
#include "view/html_page.h"

#ifndef MATHDIFF_VERSION
#define MATHDIFF_VERSION "unknown"
#endif

namespace {

const char usage[] =
    "usage: mathdiff [FORMAT] [--exit-code]                token lists on standard input\n"
    "       mathdiff [FORMAT] [--exit-code] SOURCE TARGET  the first <math> of each file\n"
    "       mathdiff --tokens SOURCE TARGET                the token lists of two files\n"
    "       mathdiff --latex [-e] SOURCE TARGET            LaTeX files, or with -e formulas\n"
    "       mathdiff [--json] --all OLD NEW                every <math> of two documents\n"
    "       mathdiff [FORMAT] --nth N[,M] SOURCE TARGET    formula N (and M) instead\n"
    "       mathdiff --batch [-j N] [FILE|-]               JSON Lines of pairs\n"
    "       mathdiff --git-setup [--global] [--difftool]   set up git to use mathdiff\n"
    "       mathdiff --git PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "       mathdiff --textconv FILE | --browse SOURCE TARGET\n"
    "       mathdiff --help | --version\n"
    "FORMAT is --json or --html; with files, --html-input or --xml-input say how to\n"
    "read them.\n";

const char help[] =
    "Compares two MathML expressions and reports how to turn the first (SOURCE) into\n"
    "the second (TARGET): the depth-weighted cost, then the insert, modify and delete\n"
    "operations with the lines of SOURCE they concern.\n"
    "\n"
    "Files ending in .html or .htm, and files whose content is an HTML page (an HTML\n"
    "doctype, or an <html> root without the XHTML namespace), are read as HTML pages,\n"
    "any other as XML (MathML or XHTML). Without files, standard input holds the\n"
    "source tokens ended by \".\", the target tokens ended by \".\", and one source line\n"
    "per source token ended by -1. A file named - is standard input (only one of\n"
    "SOURCE and TARGET can be).\n"
    "\n"
    "  --json       write the result as one JSON object (schema 1)\n"
    "  --html       write the result as one self-contained HTML page: both formulas\n"
    "               side by side with the changed nodes marked, and the operations\n"
    "               under them, to standard output\n"
    "  --tokens     write the token lists the two files are compared as\n"
    "  --exit-code  exit with 1 when the expressions differ, 0 when they are equal\n"
    "  --all        compare every formula of OLD with every formula of NEW: pair them\n"
    "               by id, then by a diff over whole formulas; report each changed,\n"
    "               added and removed formula (numbered from 0), count the unchanged\n"
    "  --nth N[,M]  compare formula N of SOURCE with formula M (default N) of TARGET\n"
    "  --batch      read JSON Lines from FILE or standard input, each an object with an\n"
    "               \"id\" and \"source\"/\"target\" paths, \"source_mathml\"/\"target_mathml\"\n"
    "               texts or \"tokens\"; write per line the --json object with \"id\", or\n"
    "               \"id\" and \"error\"; exit status 1 when any pair failed\n"
    "  -j N, --jobs N  compare N pairs at once with --batch (default: one per core)\n"
    "  --html-input read both files as HTML pages\n"
    "  --xml-input  read both files as XML\n"
    "  --max-memory SIZE\n"
    "               use at most SIZE bytes (K, M, G, T suffixes, e.g. 500M or 2G; 0 for\n"
    "               no limit); default 80% of physical or control group memory\n"
    "  --html-input read both files as HTML pages\n"
    "  --xml-input  read both files as XML\n"
    "  --latex      SOURCE and TARGET are LaTeX (.tex files), converted by KaTeX\n"
    "  -e           with --latex: SOURCE and TARGET are the formulas themselves\n"
    "  --ignore-grouping   an mrow of one child is that child; an mrow inside a row\n"
    "                      (mrow, math, msqrt, mstyle, mtd, ...) is spliced into it\n"
    "  --ignore-invisible  drop invisible operators (U+2061 to U+2064) and mspace\n"
    "  --ignore-style      replace mstyle, mpadded and mphantom by their children\n"
    "  --normalise         all three --ignore options\n"
    "  --keep-attributes NAME[,NAME...]\n"
    "               compare these attributes too: <mfrac[linethickness=0]>, x[mathcolor=red]\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "\n"
    "With git (see the README's \"Use with git\"):\n"
    "  --git-setup  set diff.mathdiff.command and diff.mathdiff.textconv in this\n"
    "               repository's config (--global: in yours) and print the\n"
    "               .gitattributes lines; --difftool also sets difftool.mathdiff.cmd\n"
    "  --git        git's external diff: the reports of every changed formula\n"
    "  --textconv   every formula of FILE as one line per node\n"
    "  --browse     open the diff page of SOURCE and TARGET in $BROWSER or xdg-open\n"
    "\n"
    "Exit status: 0 on success (with --exit-code: 0 equal, 1 different), 2 on a usage\n"
    "error or bad input; with --batch, 1 when some pair failed.\n";

struct options {
  bool json = false, html = false, tokens = false, help = false, version = false,
       exit_code = false;
  bool git_setup = false, global = false, difftool = false;
  std::optional<mathml::syntax> input_syntax;  // forced by --html-input or --xml-input
  bool latex = false, expressions = false;     // LaTeX in: files, or -e formulas
  mathml::convert_options convert;             // normalisation and kept attributes
  std::vector<std::string> files;
  std::optional<std::size_t> max_memory;
  bool all = false, batch = false;                          // --all, --batch
  std::optional<std::pair<std::size_t, std::size_t>> nth;  // --nth N,M
  unsigned jobs = 0;                                        // -j
};

std::optional<std::size_t> number(const std::string& s) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoul(s);
}

// The value of an option given as "--name=VALUE", "-jVALUE" or "--name VALUE"; false
// when args[i] is not the option. value stays empty when it is missing.
bool option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  std::string& value) {
  const std::string& a = args[i];
  bool short_name = name.size() == 2;
  if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 &&
      (short_name || a[name.size()] == '=')) {
    value = a.substr(name.size() + (short_name ? 0 : 1));
    return true;
  }
  if (a != name) return false;
  if (i + 1 < args.size()) value = args[++i];
  return true;
}

// The options for documents and batches; false when args[i] is none of them.
bool many_option(const std::vector<std::string>& args, std::size_t& i, options& o,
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

// What --all, --nth, --batch and -j allow with the rest; "" when they do.
std::string many_conflicts(const options& o) {
  bool formula_options = o.latex || o.expressions || o.convert.normal.any() ||
                         !o.convert.keep_attributes.empty();
  if (o.batch && (o.files.size() > 1 || o.json || o.tokens || o.all || o.nth || o.exit_code ||
                  o.input_syntax || formula_options || o.html))
    return "--batch takes one FILE (or none) and none of --json, --tokens, --all, --nth, "
           "--exit-code, --html-input, --xml-input, --latex or the normalisation options";
  if (o.jobs && !o.batch) return "-j works with --batch only";
  if ((o.all || o.nth) && o.files.size() != 2)
    return std::string(o.all ? "--all" : "--nth") + " needs two files";
  if (o.all && (o.nth || o.tokens || o.exit_code || o.html))
    return "--all cannot be combined with --nth, --tokens, --exit-code or --html";
  if ((o.all || o.nth) && o.latex) return "--all and --nth work on MathML files";
  return "";
}


// The options for LaTeX and normalisation; false when args[i] is none of them.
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
    if (o.convert.keep_attributes.empty())
      problem = "--keep-attributes needs a list of attribute names";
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
      if (a != "--max-memory") {
        value = a.substr(std::string("--max-memory=").size());
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        problem = "--max-memory needs a SIZE";
        return std::nullopt;
      }
      o.max_memory = parse_size(value);
      if (!o.max_memory) {
        problem = "--max-memory: \"" + value.substr(0, 40) + "\" is not a size such as 500M or 2G";
        return std::nullopt;
      }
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
    } else if (a == "--exit-code") {
      o.exit_code = true;
    } else if (formula_option(args, i, o, problem) || many_option(args, i, o, problem)) {
      if (!problem.empty()) return std::nullopt;
    } else if (a == "--help" || a == "-h" || a == "--version") {
      if (args.size() != 1) {
        problem = a + " takes no other arguments";
        return std::nullopt;
      }
      (a == "--version" ? o.version : o.help) = true;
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
  else if (o.git_setup && args.size() > std::size_t{1} + o.global + o.difftool)
    problem = "--git-setup takes no files and no options but --global and --difftool";
  if (!problem.empty()) return std::nullopt;
  problem = many_conflicts(o);
  if (!problem.empty()) return std::nullopt;
  if (o.batch) return o;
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
  else if (o.tokens && o.exit_code)
    problem = "--tokens and --exit-code cannot be combined";
  else if (o.files.size() == 2 && o.files[0] == "-" && o.files[1] == "-")
    problem = "only one of SOURCE and TARGET can be standard input (-)";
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

// A file's first formula and its tokens.
struct loaded {
  mathml::formula formula;
  mathml::expression e;
};

// The whole text of one file ("-": standard input); error "NAME: what".
std::optional<std::string> read_named(const std::string& path, std::size_t memory,
                                      const environment& env, std::string& error) {
  std::string text;
  std::size_t limit = input_limit(memory);
  if (path == "-") {
    byte_stream in(env.in, limit);
    if (!read_rest(in, text)) {
      error = file_name(path) + ": " + in.error();
      return std::nullopt;
    }
  } else if (!read_file(path, limit, text, error)) {
    return std::nullopt;
  }
  return text;
}

// Reads one file ("-": standard input), or takes a formula given with -e (k: 0
// SOURCE, 1 TARGET), and converts one formula, MathML or LaTeX: formula N of --nth,
// else the first, count receiving how many the file holds. A MathML formula is kept
// for the page. error is "NAME:LINE: what", or "NAME: what" when it cannot be read.
std::optional<loaded> load(const options& o, std::size_t k, std::size_t budget,
                           const environment& env, std::size_t& count, std::string& error) {
  count = 1;
  const std::string& path = o.files[k];
  auto from_latex = [&](const std::string& tex,
                        const std::string& name) -> std::optional<loaded> {
    std::optional<mathml::expression> e = convert_latex(tex, name, error, o.convert);
    if (!e) return std::nullopt;
    return loaded{{}, std::move(*e)};
  };
  if (o.latex && o.expressions)
    return from_latex(path, k == 0 ? "first expression" : "second expression");
  std::optional<std::string> text = read_named(path, budget, env, error);
  if (!text) return std::nullopt;
  if (o.latex) return from_latex(*text, file_name(path));
  std::optional<formula_list> f = file_formulas(path, *text, error, o.input_syntax, o.convert);
  if (!f) return std::nullopt;
  count = f->size();
  std::size_t n = !o.nth ? 0 : k ? o.nth->second : o.nth->first;
  if (n >= f->size()) {
    error = file_name(path) + ": there is no formula " + std::to_string(n) +
            " (formulas are numbered from 0; it holds " + std::to_string(f->size()) + ")";
    return std::nullopt;
  }
  return loaded{std::move((*f)[n].source), std::move((*f)[n].expr)};
}

// Per token, where the start tag of its element begins.
std::vector<place> places(const loaded& l) { return places_of(l.formula, l.e); }

// The comparison written as the options ask: the report, JSON or the page.
outcome written(const options& o, const input& in, std::size_t budget, const page_side& src,
                const page_side& dst, const std::vector<place>* src_places = nullptr,
                const std::vector<place>* dst_places = nullptr) {
  if (!o.json && !o.html) return compared(in, report, budget);
  outcome r;
  if (std::optional<anchored> a = compare(in, r.error, budget)) {
    r.text = o.json ? json_report(*a, {src.tokens, src_places}, {dst.tokens, dst_places})
                    : html_page(*a, src, dst);
    r.differ = a->script.count != 0;
  }
  return r;
}

// When a file holds several formulas and only the first was compared, one line says so.
void note_several(const options& o, const std::size_t (&count)[2], std::ostream& err) {
  std::string said;
  for (int k = 0; k < 2; ++k)
    if (count[k] > 1)
      said += (said.empty() ? "" : " and ") + file_name(o.files[k]) + " holds " +
              std::to_string(count[k]);
  if (!said.empty())
    err << "mathdiff: note: " << said << " formulas; the first was compared (--all compares "
        << "every one, --nth N picks one)\n";
}

void compare_files(const options& o, const environment& env, std::size_t budget,
                   std::size_t (&count)[2], outcome& result) {
  std::string& error = result.error;
  std::optional<loaded> src = load(o, 0, budget, env, count[0], error);
  std::optional<loaded> dst;
  if (src) dst = load(o, 1, budget, env, count[1], error);
  if (!dst) return;
  if (o.tokens) {
    result.text = tokens_text(src->e, dst->e);
  } else {
    input in{std::move(src->e.tokens), std::move(dst->e.tokens), std::move(src->e.lines),
             src->e.math_line, src->e.math_end_line};
    std::vector<place> sp = places(*src), dp = places(*dst);
    // LaTeX keeps no MathML formula: its page is rebuilt from the tokens.
    auto side = [](const std::string& name, const forest& tokens, const loaded& l) {
      return l.formula.nodes.empty() ? page_side{name, tokens}
                                     : page_side{name, tokens, &l.formula, &l.e.origin};
    };
    result = written(o, in, budget, side(o.files[0], in.src, *src),
                     side(o.files[1], in.dst, *dst), src->formula.nodes.empty() ? nullptr : &sp,
                     dst->formula.nodes.empty() ? nullptr : &dp);
  }
}

void compare_all(const options& o, const environment& env, outcome& result) {
  const std::size_t memory = o.max_memory ? *o.max_memory : env.memory;
  std::optional<document_text> docs[2];
  for (int k = 0; k < 2; ++k) {
    std::optional<std::string> t = read_named(o.files[k], memory, env, result.error);
    if (!t) return;
    docs[k] = document_text{o.files[k], std::move(*t)};
  }
  if (std::optional<documents_report> r = compare_documents(
          docs[0], docs[1], o.json, result.error, memory, o.input_syntax, o.convert))
    result.text = std::move(r->text);
}

int batch(const options& o, const environment& env, std::ostream& out, std::ostream& err) {
  batch_options b;
  b.jobs = o.jobs ? o.jobs : default_jobs();
  // The pairs compared at once share one budget, each taking what it needs.
  b.memory = o.max_memory ? *o.max_memory : env.memory;
  b.progress = &err == &std::cerr && isatty(STDERR_FILENO);
  std::string path = o.files.empty() ? "-" : o.files[0];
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
  std::size_t failed = run_batch(in, out, err, b);
  if (fd >= 0) close(fd);
  if (!in.error().empty()) {
    write_error(err, file_name(path) + ": " + in.error());
    return exit_error;
  }
  if (!out) {
    write_error(err, "cannot write the results");
    return exit_error;
  }
  if (failed) {
    err << "mathdiff: " << failed << (failed == 1 ? " pair" : " pairs") << " failed\n";
    return 1;
  }
  return exit_ok;
}

// The --html page of two files.
void diff_page(const std::vector<std::string>& files, const environment& env, outcome& r) {
  options o;
  o.files = files;
  o.html = true;
  std::size_t count[2] = {0, 0};
  compare_files(o, env, env.memory, count, r);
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

int program(const std::vector<std::string>& args, const environment& env, std::ostream& out,
            std::ostream& err) {
  if (std::optional<int> status = git_modes(args, env, out, err)) return *status;
  std::string problem;
  std::optional<options> o = parse(args, problem);
  if (!o) {
    write_error(err, problem);
    err << "Try 'mathdiff --help'.\n";
    return exit_error;
  }
  auto text = [&](const std::string& t) {
    return respond([&](outcome& r) { r.text = t; }, false, out, err);
  };
  if (o->help) return text(std::string(usage) + "\n" + help);
  if (o->version) return text("mathdiff " MATHDIFF_VERSION "\n");
  if (o->git_setup) return git_setup({o->global, o->difftool, own_path()}, out, err);
  if (o->batch) return batch(*o, env, out, err);
  const std::size_t budget = o->max_memory ? *o->max_memory : env.memory;
  if (o->files.empty()) {
    // Someone at a terminal may not know that the program is waiting for them.
    if (env.in_is_terminal)
      err << "mathdiff: reading token lists from standard input (see mathdiff --help)\n";
    byte_stream in(env.in, input_limit(budget));
    const mathml::normalisation& normal = o->convert.normal;
    if (!o->json && !o->html && !normal.any())
      return run(in, out, err, report, o->exit_code, budget);
    return respond(
        [&](outcome& r) {
          std::optional<input> checked = read_input(in, r.error);
          if (!checked) return;
          if (normal.any()) {  // token input under the normalisation rules
            ints no_lines;
            mathml::normalise_tokens(checked->src, checked->lines, normal);
            mathml::normalise_tokens(checked->dst, no_lines, normal);
            if (checked->src.empty()) {
              r.error = "the source forest is empty after normalisation";
              return;
            }
          }
          r = written(*o, *checked, budget, {"source", checked->src}, {"target", checked->dst});
        },
        o->exit_code, out, err);
  }
  if (o->all) return respond([&](outcome& r) { compare_all(*o, env, r); }, false, out, err);
  std::size_t count[2] = {0, 0};
  int status = respond([&](outcome& r) { compare_files(*o, env, budget, count, r); },
                       o->exit_code, out, err);
  if (status != exit_error && !o->nth && !o->tokens) note_several(*o, count, err);
  return status;
}
