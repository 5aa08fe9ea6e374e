// LaTeX documents: a scanner over the text that knows just enough TeX to find the
// formulas and definitions (control sequences, braces, comments, environments).
#include "frontends/latex_document.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "frontends/tex_text.h"

namespace latex {

namespace {

constexpr int max_depth = 16;     // \input within \input
constexpr int max_files = 256;    // files read for one document

// Before any \begin{document} formulas are kept for a fragment without one, and
// dropped as the preamble's when it comes; after \end{document} nothing counts.
enum class mode { before, body, done };

// What every file of one document shares.
struct shared {
  document doc;
  const file_reader* include = nullptr;
  mode at = mode::before;
  int files = 0;
  bool markers = false;  // a \documentclass or \begin{document} was met
  bool outside_group = false;  // a formula stood outside every brace group
  bool prose = false;  // two words in a row stood outside every brace group
  std::vector<const std::string*> open;  // the files being read, the document first
};

using frontends::tex::control_end;
using frontends::tex::is_letter;
using frontends::tex::is_space;

// Where the environment's content has its own delimiters, and how KaTeX is to see it.
struct math_env {
  const char* name;
  bool display;
  const char* katex;  // the environment it becomes; "" for its content alone
};
constexpr std::array<math_env, 9> math_envs = {{
    {"math", false, ""},
    {"displaymath", true, ""},
    {"equation", true, ""},
    {"align", true, "aligned"},
    {"flalign", true, "aligned"},
    {"eqnarray", true, "aligned"},
    {"gather", true, "gathered"},
    {"multline", true, "gathered"},
    {"alignat", true, "alignedat"},
}};

const math_env* find_math_env(std::string_view env) {
  if (!env.empty() && env.back() == '*') env.remove_suffix(1);
  for (const math_env& e : math_envs)
    if (env == e.name) return &e;
  return nullptr;
}

bool is_verbatim_env(std::string_view env) {
  for (const char* v : {"verbatim", "verbatim*", "Verbatim", "Verbatim*", "lstlisting", "minted",
                        "comment"})
    if (env == v) return true;
  return false;
}

// Control words that only a document holds, never a formula.
bool is_document_word(std::string_view word) {
  for (const char* w : {"documentclass", "documentstyle", "usepackage", "input", "include",
                        "chapter", "section", "subsection", "subsubsection", "paragraph",
                        "maketitle", "title", "author"})
    if (word == w) return true;
  return false;
}

// Control words whose argument (if any) and themselves leave a formula before KaTeX.
bool dropped_in_math(std::string_view word) {
  return word == "nonumber" || word == "notag" || word == "shoveleft" || word == "shoveright";
}

// Past the comment starting at the % at i: its line end too.
std::size_t comment_end(std::string_view t, std::size_t i) {
  std::size_t nl = t.find('\n', i);
  return nl == std::string_view::npos ? t.size() : nl + 1;
}

// Past spaces, line ends and comments from i.
std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size()) {
    if (is_space(t[i])) ++i;
    else if (t[i] == '%') i = comment_end(t, i);
    else break;
  }
  return i;
}

// The end of the group whose "{" is at i (npos when it is never closed).
std::size_t group_end(std::string_view t, std::size_t i) {
  int depth = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c == '\\') {
      i = control_end(t, i);
      continue;
    }
    if (c == '%') {
      i = comment_end(t, i);
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

// One TeX argument from i: a braced group, a control sequence or one character.
struct arg {
  std::size_t begin = 0, end = 0;
  bool braced = false;
  bool found = false;
};
arg argument(std::string_view t, std::size_t i) {
  arg a;
  i = skip_space(t, i);
  if (i >= t.size() || t[i] == '}') return a;
  a.begin = i;
  if (t[i] == '{') {
    a.end = group_end(t, i);
    if (a.end == std::string_view::npos) return arg{};
    a.braced = true;
  } else if (t[i] == '\\') {
    a.end = control_end(t, i);
  } else {
    a.end = i + 1;
    while (a.end < t.size() && (static_cast<unsigned char>(t[a.end]) & 0xc0) == 0x80) ++a.end;
  }
  a.found = true;
  return a;
}
std::string_view inner(std::string_view t, const arg& a) {
  return a.braced ? t.substr(a.begin + 1, a.end - a.begin - 2) : t.substr(a.begin, a.end - a.begin);
}

// An optional argument "[...]" from i, brackets balanced with braces; npos if none.
std::size_t optional_end(std::string_view t, std::size_t i) {
  i = skip_space(t, i);
  if (i >= t.size() || t[i] != '[') return std::string_view::npos;
  int depth = 0;
  for (std::size_t j = i + 1; j < t.size(); ++j) {
    if (t[j] == '\\') {
      j = control_end(t, j) - 1;
    } else if (t[j] == '{') {
      ++depth;
    } else if (t[j] == '}') {
      --depth;
    } else if (t[j] == ']' && depth <= 0) {
      return j + 1;
    }
  }
  return std::string_view::npos;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Text without its comments (each with its line end, as TeX reads them).
std::string without_comments(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == '\\') {
      std::size_t e = control_end(t, i);
      out.append(t.substr(i, e - i));
      i = e;
    } else if (t[i] == '%') {
      i = comment_end(t, i);
    } else {
      out += t[i++];
    }
  }
  return out;
}

// What KaTeX is given of a formula's content: no comments, labels, tags and the
// like; the first label's argument in label.
std::string katex_text(std::string_view t, std::string& label) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == '%') {
      i = comment_end(t, i);
      continue;
    }
    if (t[i] != '\\') {
      out += t[i++];
      continue;
    }
    std::size_t e = control_end(t, i);
    std::string_view word = t.substr(i + 1, e - i - 1);
    if (word == "label" || word == "tag") {
      std::size_t from = e;
      if (word == "tag" && skip_space(t, e) < t.size() && t[skip_space(t, e)] == '*')
        from = skip_space(t, e) + 1;
      arg a = argument(t, from);
      if (a.found) {
        if (word == "label" && label.empty()) label = trimmed(inner(t, a));
        i = a.end;
        continue;
      }
    } else if (dropped_in_math(word)) {
      i = e;
      continue;
    }
    out.append(t.substr(i, e - i));
    i = e;
  }
  return out;
}

// The parts one after another (a chain of + trips a false warning of GCC 12).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

// The parameters "#1#2..." of arguments from to n (n at most 9).
std::string parameters(int from, int n) {
  std::string out;
  for (int k = from; k <= n; ++k) {
    out += '#';
    out += static_cast<char>('0' + k);
  }
  return out;
}

// A control word name ("\foo"), as macros with helpers need.
bool is_control_word(std::string_view name) {
  return name.size() > 1 && name[0] == '\\' &&
         std::all_of(name.begin() + 1, name.end(), is_letter);
}

class scanner {
 public:
  scanner(std::string_view text, std::string file, shared& s, int depth)
      : t_(text), file_(std::move(file)), s_(s), depth_(depth) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < t_.size(); ++i)
      if (t_[i] == '\n') starts_.push_back(i + 1);
  }

  void scan() {
    std::size_t i = 0;
    while (i < t_.size() && s_.at != mode::done) {
      char c = t_[i];
      // A paragraph break between two pieces of text is prose: a formula has none.
      if (!is_space(c) && c != '%') {
        if (paragraph_) s_.prose = true;
        text_seen_ = true;
      } else if (c == '\n' && text_seen_ && blank_line_at(i)) {
        paragraph_ = true;
      }
      if (c == '%') i = comment_end(t_, i);
      else if (c == '$') i = dollar(i);
      else if (c == '\\') i = command(i);
      else if (c == '{') ++group_, ++i;
      else if (c == '}') group_ -= group_ > 0, ++i;
      else if (is_letter(c) && group_ == 0) i = word(i);
      else ++i;
      if (i > 0 && !is_space(t_[i - 1]) && !is_letter(t_[i - 1])) word_end_ = std::string_view::npos;
    }
  }

 private:
  // Places are asked for mostly in text order: counting goes on from the last one on
  // the same line, so that a document on one long line stays linear.
  place at(std::size_t pos) {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    std::size_t start = *(it - 1);
    if (last_start_ != start || last_pos_ > pos) last_start_ = last_pos_ = start, last_column_ = 1;
    for (std::size_t k = last_pos_; k < pos; ++k)
      if ((static_cast<unsigned char>(t_[k]) & 0xc0) != 0x80) ++last_column_;
    last_pos_ = pos;
    return {file_, static_cast<std::int32_t>(it - starts_.begin()), last_column_};
  }

  // "NAME:LINE:COLUMN: " of pos.
  std::string where(std::size_t pos) {
    place p = at(pos);
    return (p.file.empty() ? doc_name() : p.file) + ":" + std::to_string(p.line) + ":" +
           std::to_string(p.column) + ": ";
  }
  void note(std::size_t pos, const std::string& what) { s_.doc.notes.push_back(where(pos) + what); }
  std::string doc_name() const { return name_; }

  // A formula from open (its delimiter) with content [b, e), closed at close.
  void add(std::size_t open, std::size_t b, std::size_t e, std::size_t close, bool display,
           const char* env = "") {
    if (s_.at == mode::done) return;
    if (group_ == 0) s_.outside_group = true;
    formula f;
    f.written = std::string(t_.substr(b, e - b));
    std::string tex = katex_text(f.written, f.label);
    f.tex = *env ? std::string("\\begin{") + env + "}" + tex + "\\end{" + env + "}" : tex;
    f.display = display;
    f.at = at(open);
    f.end_line = at(close).line;
    f.definitions = s_.doc.definitions.size();
    s_.doc.formulas.push_back(std::move(f));
  }

  // The letters from i, outside braces: a word of two letters or more after another,
  // with only white space between, is prose, which no formula holds (TeX math
  // ignores spaces, and words in a formula stand in \text).
  std::size_t word(std::size_t i) {
    std::size_t e = i;
    while (e < t_.size() && is_letter(t_[e])) ++e;
    bool after_word = word_end_ != std::string_view::npos &&
                      std::all_of(t_.begin() + word_end_, t_.begin() + i, is_space);
    if (e - i >= 2) {
      if (after_word) s_.prose = true;
      word_end_ = e;
    } else {
      word_end_ = std::string_view::npos;
    }
    return e;
  }

  // A blank line: where a paragraph, and so an inline formula, must have ended.
  bool blank_line_at(std::size_t i) const {
    if (t_[i] != '\n') return false;
    for (std::size_t j = i + 1; j < t_.size() && t_[j] != '\n'; ++j)
      if (!is_space(t_[j])) return false;
    return t_.find('\n', i + 1) != std::string_view::npos || i + 1 == t_.size();
  }

  // $...$ or $$...$$ from the first $ at i; returns where scanning goes on.
  std::size_t dollar(std::size_t i) {
    bool display = i + 1 < t_.size() && t_[i + 1] == '$';
    std::size_t b = i + (display ? 2 : 1);
    int depth = 0;
    for (std::size_t j = b; j < t_.size();) {
      char c = t_[j];
      if (c == '\\') {
        j = control_end(t_, j);
        continue;
      }
      if (c == '%') {
        j = comment_end(t_, j);
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}') --depth;
      if (c == '\n' && blank_line_at(j)) break;
      // A $ inside braces opens a formula in \text, within this one.
      if (c == '$' && depth <= 0) {
        if (!display) {
          add(i, b, j, j, false);
          return j + 1;
        }
        if (j + 1 < t_.size() && t_[j + 1] == '$') {
          add(i, b, j, j, true);
          return j + 2;
        }
      }
      ++j;
    }
    note(i, std::string(display ? "$$" : "$") + " is never closed");
    return b;
  }

  // \( or \[ at i, content to the matching \) or \].
  std::size_t bracketed(std::size_t i, char close) {
    std::size_t b = i + 2;
    for (std::size_t j = b; j < t_.size();) {
      if (t_[j] == '%') {
        j = comment_end(t_, j);
      } else if (t_[j] == '\\') {
        if (j + 1 < t_.size() && t_[j + 1] == close) {
          add(i, b, j, j, close == ']');
          return j + 2;
        }
        j = control_end(t_, j);
      } else {
        ++j;
      }
    }
    note(i, std::string("\\") + (close == ']' ? "[" : "(") + " is never closed");
    return b;
  }

  // The position of the "\end{env}" that closes an environment whose content starts at
  // b (nested ones of the same name counted), or npos; end receives the position after it.
  std::size_t env_close(std::size_t b, std::string_view env, std::size_t& end, bool verbatim) {
    int depth = 0;
    for (std::size_t j = b; j < t_.size();) {
      if (verbatim) {
        std::size_t k = t_.find("\\end", j);
        if (k == std::string_view::npos) return k;
        arg a = argument(t_, k + 4);
        if (a.found && a.braced && inner(t_, a) == env) {
          end = a.end;
          return k;
        }
        j = k + 4;
        continue;
      }
      if (t_[j] == '%') {
        j = comment_end(t_, j);
        continue;
      }
      if (t_[j] != '\\') {
        ++j;
        continue;
      }
      std::size_t e = control_end(t_, j);
      std::string_view word = t_.substr(j + 1, e - j - 1);
      if (word == "begin" || word == "end") {
        arg a = argument(t_, e);
        if (a.found && a.braced && inner(t_, a) == env) {
          if (word == "begin") {
            ++depth;
          } else if (depth-- == 0) {
            end = a.end;
            return j;
          }
        }
      }
      j = e;
    }
    return std::string_view::npos;
  }

  // \begin at i (e past the word).
  std::size_t begin_env(std::size_t i, std::size_t e) {
    arg a = argument(t_, e);
    if (!a.found || !a.braced) return e;
    std::string env = trimmed(inner(t_, a));
    if (env == "document") {
      s_.markers = true;
      if (s_.at == mode::before) {
        s_.doc.formulas.clear();  // they were the preamble's
        s_.at = mode::body;
      }
      return a.end;
    }
    bool verbatim = is_verbatim_env(env);
    const math_env* m = verbatim ? nullptr : find_math_env(env);
    if (!verbatim && !m) return a.end;
    std::size_t end = 0, close = env_close(a.end, env, end, verbatim);
    if (close == std::string_view::npos) {
      note(i, "\\begin{" + env + "} is never ended");
      return a.end;
    }
    if (m) add(i, a.end, close, close, m->display, m->katex);
    return end;
  }

  // \verb|...| or \lstinline|...| (or {...}) from e, just past the word.
  std::size_t inline_verbatim(std::size_t e, bool star_allowed) {
    std::size_t j = e;
    if (star_allowed && j < t_.size() && t_[j] == '*') ++j;
    if (std::size_t o = optional_end(t_, j); !star_allowed && o != std::string_view::npos) j = o;
    if (j >= t_.size()) return j;
    if (t_[j] == '{') {
      std::size_t close = t_.find('}', j);
      return close == std::string_view::npos ? t_.size() : close + 1;
    }
    std::size_t close = t_.find(t_[j], j + 1);
    return close == std::string_view::npos ? t_.size() : close + 1;
  }

  // The address of \url or \href from e, just past the word: taken as written, so
  // that its % and # are characters (a brace group, or text between two equal
  // characters as \verb has it).
  std::size_t url(std::size_t e) {
    std::size_t j = e;
    while (j < t_.size() && (t_[j] == ' ' || t_[j] == '\t')) ++j;
    if (j >= t_.size()) return j;
    if (t_[j] != '{') {
      if (is_space(t_[j]) || t_[j] == '\\' || t_[j] == '%') return e;
      std::size_t close = t_.find(t_[j], j + 1);
      return close == std::string_view::npos ? e : close + 1;
    }
    int depth = 0;
    for (std::size_t k = j; k < t_.size(); ++k) {
      if (t_[k] == '{') ++depth;
      if (t_[k] == '}' && --depth == 0) return k + 1;
    }
    return e;
  }

  // Past the \fi that ends the \iffalse before i, or past its \else, whose branch
  // is the one typeset (its \fi then ends nothing).
  std::size_t skip_false(std::size_t i) {
    int depth = 0;
    for (std::size_t j = i; j < t_.size();) {
      if (t_[j] == '%') {
        j = comment_end(t_, j);
        continue;
      }
      if (t_[j] != '\\') {
        ++j;
        continue;
      }
      std::size_t e = control_end(t_, j);
      std::string_view word = t_.substr(j + 1, e - j - 1);
      if (word == "fi" && depth-- == 0) return e;
      if (word == "else" && depth == 0) return e;
      if (word.substr(0, 2) == "if" && word != "iff" && word != "ifthenelse") ++depth;
      j = e;
    }
    return t_.size();
  }

  std::size_t input(std::size_t i, std::size_t e, bool braced_only) {
    std::string name;
    std::size_t end = e;
    arg a = argument(t_, e);
    if (a.found && a.braced) {
      name = trimmed(inner(t_, a));
      end = a.end;
    } else if (!braced_only) {  // \input name, ended by a space
      std::size_t b = skip_space(t_, e), k = b;
      while (k < t_.size() && !is_space(t_[k]) && t_[k] != '%' && t_[k] != '\\') ++k;
      name = std::string(t_.substr(b, k - b));
      end = k;
    }
    if (name.empty() || !s_.doc.error.empty()) return end;
    if (depth_ >= max_depth || s_.files >= max_files) {
      note(i, "\\input " + name + " not read: too many files within files");
      return end;
    }
    included got;
    if (s_.include && *s_.include) got = (*s_.include)(name);
    else got.why = "no file is read for this document";
    if (got.kind == included::refused) {
      s_.doc.error = where(i) + "\\input " + name + ": " + got.why;
      s_.at = mode::done;
      return end;
    }
    if (got.kind != included::read) {
      note(i, "cannot read " + name + (got.why.empty() ? "" : " (" + got.why + ")") +
                  "; its formulas and macros are left out");
      return end;
    }
    for (const std::string* open : s_.open)
      if (*open == got.file) {
        s_.doc.error = where(i) + "\\input " + name + ": " + got.file +
                       " includes itself; LaTeX would never end";
        s_.at = mode::done;
        return end;
      }
    ++s_.files;
    std::string_view text = got.text;
    if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
    s_.open.push_back(&got.file);
    scanner inner_file(text, got.file, s_, depth_ + 1);
    inner_file.name_ = name_;
    inner_file.scan();
    s_.open.pop_back();
    return end;
  }

  void define(std::size_t i, std::string tex) {
    s_.doc.definitions.push_back({std::move(tex), at(i)});
  }

  // \newcommand and its kin at i, e past the word; star already known.
  std::size_t new_command(std::size_t i, std::size_t e, std::string_view word) {
    std::size_t j = skip_space(t_, e);
    if (j < t_.size() && t_[j] == '*') ++j;
    arg name = argument(t_, j);
    if (!name.found) return e;
    std::string macro = trimmed(inner(t_, name));
    j = name.end;
    int n = 0;
    std::optional<std::string> default_arg;
    if (std::size_t o = optional_end(t_, j); o != std::string_view::npos) {
      std::string count = trimmed(t_.substr(skip_space(t_, j) + 1, o - skip_space(t_, j) - 2));
      n = count.size() == 1 && count[0] >= '0' && count[0] <= '9' ? count[0] - '0' : -1;
      j = o;
      if (std::size_t d = optional_end(t_, j); d != std::string_view::npos) {
        std::size_t b = skip_space(t_, j) + 1;
        default_arg = without_comments(t_.substr(b, d - b - 1));
        j = d;
      }
    }
    arg body = argument(t_, j);
    if (!body.found || n < 0 || macro.empty() || macro[0] != '\\') {
      note(i, cat({"\\", word, " not understood"}));
      return body.found ? body.end : j;
    }
    std::string text = without_comments(inner(t_, body));
    if (default_arg && n >= 1 && is_control_word(macro)) {
      // \@ifnextchar sees whether "[" follows; the helper takes it as a delimited
      // argument. Braces keep a "]" inside the default from ending it.
      std::string helper = macro + "@mdopt";
      define(i, cat({"\\def", macro, "{\\@ifnextchar[{", helper, "}{", helper, "[{",
                     *default_arg, "}]}}\\def", helper, "[#1]", parameters(2, n), "{", text,
                     "}"}));
    } else if (word == "providecommand") {
      define(i, cat({"\\providecommand{", macro, "}[", std::to_string(n), "]{", text, "}"}));
    } else {
      // As \def: \newcommand of a name KaTeX already has (\R, \C) is no error here.
      define(i, cat({"\\def", macro, parameters(1, n), "{", text, "}"}));
    }
    return body.end;
  }

  // \def\name PARAMETERS {body} (and \gdef, \edef, \xdef).
  std::size_t def(std::size_t i, std::size_t e, std::string_view word) {
    std::size_t j = skip_space(t_, e);
    if (j >= t_.size() || t_[j] != '\\') return e;
    std::size_t name_end = control_end(t_, j);
    std::size_t open = t_.find('{', name_end);
    std::size_t close = open == std::string_view::npos ? open : group_end(t_, open);
    if (close == std::string_view::npos) {
      note(i, cat({"\\", word, " not understood"}));
      return name_end;
    }
    define(i, cat({"\\", word, without_comments(t_.substr(j, close - j))}));
    return close;
  }

  // \let\name=token or \let\name token.
  std::size_t let(std::size_t i, std::size_t e) {
    std::size_t j = skip_space(t_, e);
    if (j >= t_.size() || t_[j] != '\\') return e;
    std::size_t name_end = control_end(t_, j);
    std::size_t k = skip_space(t_, name_end);
    if (k < t_.size() && t_[k] == '=') k = skip_space(t_, k + 1);
    arg token = argument(t_, k);
    if (!token.found || token.braced) {
      note(i, "\\let not understood");
      return name_end;
    }
    define(i, cat({"\\let", t_.substr(j, name_end - j), "=",
                   t_.substr(token.begin, token.end - token.begin)}));
    return token.end;
  }

  std::size_t math_operator(std::size_t i, std::size_t e) {
    std::size_t j = skip_space(t_, e);
    bool star = j < t_.size() && t_[j] == '*';
    arg name = argument(t_, star ? j + 1 : j);
    arg body = name.found ? argument(t_, name.end) : arg{};
    if (!body.found) return e;
    define(i, cat({"\\def", trimmed(inner(t_, name)), "{\\operatorname", star ? "*" : "", "{",
                   without_comments(inner(t_, body)), "}}"}));
    return body.end;
  }

  // \DeclarePairedDelimiter{\abs}{\lvert}{\rvert}: \abs{x}, \abs*{x} (\left, \right)
  // and \abs[\big]{x}, as mathtools has them.
  std::size_t paired_delimiter(std::size_t i, std::size_t e) {
    arg name = argument(t_, e);
    arg l = name.found ? argument(t_, name.end) : arg{};
    arg r = l.found ? argument(t_, l.end) : arg{};
    std::string macro = name.found ? trimmed(inner(t_, name)) : "";
    if (!r.found || !is_control_word(macro)) {
      note(i, "\\DeclarePairedDelimiter not understood");
      return r.found ? r.end : e;
    }
    std::string open = trimmed(inner(t_, l)), close = trimmed(inner(t_, r));
    std::string m = macro + "@md";
    define(i, cat({"\\def", macro, "{\\@ifstar{", m, "star}{\\@ifnextchar[{", m, "size}{", m,
                   "plain}}}\\def", m, "star#1{\\left", open, " #1\\right", close, " }\\def", m,
                   "size[#1]#2{\\mathopen{#1", open, "}#2\\mathclose{#1", close, "}}\\def", m,
                   "plain#1{\\mathopen{", open, "}#1\\mathclose{", close, "}}"}));
    return r.end;
  }

  // The control sequence at i; returns where scanning goes on.
  std::size_t command(std::size_t i) {
    std::size_t e = control_end(t_, i);
    std::string_view word = t_.substr(i + 1, e - i - 1);
    if (word == "(" || word == "[") return bracketed(i, word == "(" ? ')' : ']');
    if (word == "begin") return begin_env(i, e);
    if (word == "end") {
      arg a = argument(t_, e);
      if (a.found && a.braced && trimmed(inner(t_, a)) == "document") s_.at = mode::done;
      return e;
    }
    if (is_document_word(word)) s_.markers = true;
    if (word == "url" || word == "href") return url(e);
    if (word == "verb") return inline_verbatim(e, true);
    if (word == "lstinline") return inline_verbatim(e, false);
    if (word == "iffalse") return skip_false(e);
    if (word == "input" || word == "include") return input(i, e, word == "include");
    if (word == "newcommand" || word == "renewcommand" || word == "providecommand" ||
        word == "DeclareRobustCommand")
      return new_command(i, e, word);
    if (word == "def" || word == "gdef" || word == "edef" || word == "xdef") return def(i, e, word);
    if (word == "let") return let(i, e);
    if (word == "DeclareMathOperator") return math_operator(i, e);
    if (word == "DeclarePairedDelimiter") return paired_delimiter(i, e);
    return e;
  }

  std::string_view t_;
  std::string file_;
  shared& s_;
  int depth_;
  int group_ = 0;  // braces open at the top level (not in a formula)
  std::size_t word_end_ = std::string_view::npos;  // just past the last word read
  bool text_seen_ = false, paragraph_ = false;  // text before, a blank line after it
  std::vector<std::size_t> starts_;
  std::size_t last_start_ = std::string_view::npos, last_pos_ = 0;
  std::int32_t last_column_ = 1;

 public:
  std::string name_;  // the document's name, for notes on its own lines
};

}  // namespace

document read_document(std::string_view text, const std::string& name,
                       const file_reader& include, const std::string& self) {
  shared s;
  s.include = &include;
  if (!self.empty()) s.open.push_back(&self);
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  scanner main(text, "", s, 0);
  main.name_ = name;
  main.scan();
  s.doc.is_formula = !s.markers && !s.outside_group && !s.prose;
  if (!s.doc.error.empty()) {
    s.doc.formulas.clear();
    s.doc.definitions.clear();
  }
  return std::move(s.doc);
}

}  // namespace latex

namespace latex {

namespace {

bool is_math_environment(std::string_view name) {
  if (!name.empty() && name.back() == '*') name.remove_suffix(1);
  for (const char* e : {"math", "displaymath", "equation", "align", "gather", "multline",
                        "eqnarray", "flalign", "alignat"})
    if (name == e) return true;
  return false;
}

bool is_skipped_environment(std::string_view name) {
  for (const char* e : {"verbatim", "verbatim*", "Verbatim", "lstlisting", "minted", "comment"})
    if (name == e) return true;
  return false;
}

class prose_scanner {
 public:
  explicit prose_scanner(std::string_view text) : text_(text) {}

  std::vector<mathml::prose_word> run() {
    std::size_t begin = text_.find("\\begin{document}"), end = text_.size();
    if (begin != std::string_view::npos) {
      while (i_ < begin + 16) advance();
      end = std::min(end, text_.find("\\end{document}", i_));
    }
    while (i_ < end) step(end);
    return w_.finish();
  }

 private:
  static bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  void advance() {
    if (text_[i_] == '\n') ++w_.line;
    ++i_;
  }
  // Past the next `stop` (or to the end), counting lines; \-escapes are skipped over.
  void skip_through(std::string_view stop) {
    while (i_ < text_.size() && text_.substr(i_, stop.size()) != stop) {
      if (text_[i_] == '\\' && i_ + 1 < text_.size() && stop[0] != '\\') advance();
      advance();
    }
    for (std::size_t k = 0; k < stop.size() && i_ < text_.size(); ++k) advance();
  }
  // The {NAME} after \begin or \end, passed; "" when there is none.
  std::string braced_name() {
    std::size_t k = i_;
    while (k < text_.size() && (text_[k] == ' ' || text_[k] == '\t')) ++k;
    if (k >= text_.size() || text_[k] != '{') return "";
    std::size_t close = text_.find('}', k);
    if (close == std::string_view::npos || close - k > 64) return "";
    while (i_ <= close) advance();
    return std::string(text_.substr(k + 1, close - k - 1));
  }

  void step(std::size_t end) {
    char c = text_[i_];
    if (c == '%') {  // a comment takes its line end with it
      while (i_ < end && text_[i_] != '\n') advance();
      if (i_ < end) advance();
      w_.end_word();
      return;
    }
    if (c == '$') {
      w_.formula();
      bool display = i_ + 1 < text_.size() && text_[i_ + 1] == '$';
      i_ += display ? 2 : 1;
      skip_through(display ? "$$" : "$");
      return;
    }
    if (c == '\\') {
      command();
      return;
    }
    if (c == '{' || c == '}' || c == '~' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      w_.space(c);
      advance();
      return;
    }
    w_.add(text_.substr(i_, 1));
    ++i_;
  }

  void command() {
    if (i_ + 1 >= text_.size()) {
      ++i_;
      return;
    }
    char n = text_[i_ + 1];
    if (!letter(n)) {
      i_ += 2;
      if (n == '(' || n == '[') {
        w_.formula();
        skip_through(n == '(' ? "\\)" : "\\]");
      } else if (n == '\\' || n == ' ' || n == '\n') {
        w_.end_word();
        if (n == '\n') ++w_.line;
      } else {
        w_.add(text_.substr(i_ - 1, 1));  // \%, \&, \$, \_ ...
      }
      return;
    }
    std::size_t k = i_ + 1;
    while (k < text_.size() && letter(text_[k])) ++k;
    std::string name(text_.substr(i_, k - i_));
    i_ = k;
    if (name == "\\begin" || name == "\\end") {
      std::string env = braced_name();
      if (name == "\\begin" && is_math_environment(env)) {
        w_.formula();
        skip_through("\\end{" + env + "}");
      } else if (name == "\\begin" && is_skipped_environment(env)) {
        w_.end_word();
        skip_through("\\end{" + env + "}");
      } else {
        w_.word(name + "{" + env + "}");
      }
      return;
    }
    if (name == "\\iffalse") {
      w_.end_word();
      skip_through("\\fi");
      return;
    }
    if (name == "\\verb" || name == "\\lstinline") {  // \verb|...|: code, not prose
      w_.end_word();
      if (i_ < text_.size() && text_[i_] == '*') ++i_;
      if (i_ < text_.size()) {
        char delimiter = text_[i_] == '{' ? '}' : text_[i_];
        ++i_;
        while (i_ < text_.size() && text_[i_] != delimiter && text_[i_] != '\n') advance();
        if (i_ < text_.size()) advance();
      }
      return;
    }
    if (name == "\\par") {
      w_.paragraph();
      return;
    }
    if (name == "\\input" || name == "\\include") {  // a file's name, not prose
      w_.end_word();
      while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t')) ++i_;
      if (i_ < text_.size() && text_[i_] == '{') {
        skip_through("}");
      } else {
        while (i_ < text_.size() && !std::strchr(" \t\r\n%{}\\", text_[i_])) ++i_;
      }
      return;
    }
    w_.word(name);
  }

  std::string_view text_;
  std::size_t i_ = 0;
  mathml::prose_words w_;
};

}  // namespace

std::vector<mathml::prose_word> body_prose(std::string_view text) { return prose_scanner(text).run(); }

}  // namespace latex
