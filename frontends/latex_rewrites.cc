// Rewrites of LaTeX into what KaTeX has: a scanner over control sequences and braced
// arguments, and tables of units and arrows.
#include "frontends/latex_rewrites.h"

#include <cstdlib>
#include <utility>

#include "frontends/tex_text.h"

namespace frontends {

namespace {

using tex::control_end;
using tex::group_end;
using tex::is_letter;
using tex::is_space;
using tex::trim;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of a control word in Xy-pic's reading, where "@" ends it (\ar@{->}).
std::size_t word_end(std::string_view t, std::size_t i) {
  std::size_t e = control_end(t, i);
  // Looking only before e keeps the search inside the word. When "@" comes right after the
  // backslash it is the command's own name, and the full end stands.
  std::size_t at = t.substr(0, e).find('@', i + 1);
  return at == std::string_view::npos || at == i + 1 ? e : at;
}

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && is_space(t[i])) ++i;
  return i;
}

// One argument at i (after spaces): a braced group (its content), a control
// sequence or one character. found is false at the end or at a closing brace.
struct arg {
  // A view into the scanned text, without the braces or brackets of a group, so it is valid only
  // as long as that text is.
  std::string_view text;
  // The position after the argument, closing delimiter included. It stays 0 when nothing was
  // found, so it is to be used only after found has been checked.
  std::size_t end = 0;
  bool found = false;
};
arg argument(std::string_view t, std::size_t i) {
  i = skip_space(t, i);
  // A closing brace or bracket belongs to an enclosing group, so it is never taken as an argument.
  if (i >= t.size() || t[i] == '}' || t[i] == ']') return {};
  if (t[i] == '{') {
    std::size_t e = group_end(t, i);
    if (e == std::string_view::npos) return {};
    return {t.substr(i + 1, e - i - 2), e, true};
  }
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along with the first
  // byte and an accented letter stays whole.
  std::size_t e = t[i] == '\\' ? control_end(t, i) : i + 1;
  while (e < t.size() && (static_cast<unsigned char>(t[e]) & 0xc0) == 0x80) ++e;
  return {t.substr(i, e - i), e, true};
}

// An optional argument "[...]" at i (after spaces), or found false.
arg optional(std::string_view t, std::size_t i) {
  i = skip_space(t, i);
  if (i >= t.size() || t[i] != '[') return {};
  std::size_t e = group_end(t, i, '[');
  if (e == std::string_view::npos) return {};
  return {t.substr(i + 1, e - i - 2), e, true};
}

// The position of the \end{env} closing the environment whose content starts at b,
// nested ones counted; end receives the position after it.
std::size_t env_close(std::string_view t, std::size_t b, std::string_view env, std::size_t& end) {
  // Counts the inner environments of the same name that are still open. With one nested, its \end
  // finds depth at 1 and lowers it to 0, and the next \end finds 0 and is the one wanted.
  // Environments of other names are not counted.
  int depth = 0;
  for (std::size_t j = b; j < t.size();) {
    if (t[j] != '\\') {
      ++j;
      continue;
    }
    std::size_t e = control_end(t, j);
    std::string_view word = t.substr(j + 1, e - j - 1);
    if (word == "begin" || word == "end") {
      arg a = argument(t, e);
      if (a.found && a.text == env) {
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

// ---- units ----------------------------------------------------------------------

struct unit_symbol {
  // macro is the name without its backslash. symbol must not be empty, because lookup's empty
  // result means that the name is not in the table.
  std::string_view macro, symbol;
};
// A symbol that is itself a control word ends in a space, so that "\\mu " followed by "m" does not
// run together into another command.
constexpr unit_symbol prefixes[] = {
    {"yocto", "y"}, {"zepto", "z"},     {"atto", "a"},  {"femto", "f"}, {"pico", "p"},
    {"nano", "n"},  {"micro", "\\mu "}, {"milli", "m"}, {"centi", "c"}, {"deci", "d"},
    {"deca", "da"}, {"deka", "da"},     {"hecto", "h"}, {"kilo", "k"},  {"mega", "M"},
    {"giga", "G"},  {"tera", "T"},      {"peta", "P"},  {"exa", "E"},   {"zetta", "Z"},
    {"yotta", "Y"}, {"kibi", "Ki"},     {"mebi", "Mi"}, {"gibi", "Gi"},
};
constexpr unit_symbol units[] = {
    {"ampere", "A"},
    {"candela", "cd"},
    {"kelvin", "K"},
    {"kilogram", "kg"},
    {"gram", "g"},
    {"metre", "m"},
    {"meter", "m"},
    {"mole", "mol"},
    {"second", "s"},
    {"becquerel", "Bq"},
    {"degreeCelsius", "{}^{\\circ}C"},
    {"celsius", "{}^{\\circ}C"},
    {"coulomb", "C"},
    {"farad", "F"},
    {"gray", "Gy"},
    {"hertz", "Hz"},
    {"henry", "H"},
    {"joule", "J"},
    {"lumen", "lm"},
    {"katal", "kat"},
    {"lux", "lx"},
    {"newton", "N"},
    {"ohm", "\\Omega "},
    {"pascal", "Pa"},
    {"radian", "rad"},
    {"siemens", "S"},
    {"sievert", "Sv"},
    {"steradian", "sr"},
    {"tesla", "T"},
    {"volt", "V"},
    {"watt", "W"},
    {"weber", "Wb"},
    {"day", "d"},
    {"degree", "{}^{\\circ}"},
    {"hectare", "ha"},
    {"hour", "h"},
    {"litre", "L"},
    {"liter", "L"},
    {"arcminute", "'"},
    {"arcsecond", "''"},
    {"minute", "min"},
    {"tonne", "t"},
    {"astronomicalunit", "au"},
    {"atomicmassunit", "u"},
    {"bohr", "a_0"},
    {"clight", "c"},
    {"dalton", "Da"},
    {"electronmass", "m_e"},
    {"electronvolt", "eV"},
    {"elementarycharge", "e"},
    {"hartree", "E_h"},
    {"planckbar", "\\hbar "},
    {"angstrom", "\\text{\\AA}"},
    {"bar", "bar"},
    {"barn", "b"},
    {"bel", "B"},
    {"decibel", "dB"},
    {"knot", "kn"},
    {"mmHg", "mmHg"},
    {"nauticalmile", "M"},
    {"neper", "Np"},
    {"percent", "\\%"},
    {"byte", "B"},
    {"bit", "bit"},
    {"parsec", "pc"},
    {"lightyear", "ly"},
    {"calorie", "cal"},
    {"erg", "erg"},
    {"gauss", "G"},
};

std::string_view lookup(const unit_symbol* begin, const unit_symbol* end, std::string_view m) {
  for (const unit_symbol* u = begin; u != end; ++u)
    if (u->macro == m) return u->symbol;
  return {};
}

// siunitx's units: macros through the table, in power form (km s^{-1}); written
// units (m/s, kg.m^2) as upright text.
std::string unit_text(std::string_view t) {
  // Finished units collect in parts, while prefixes, a leading power and \per wait for the unit
  // they apply to. \kilo\metre\per\second gives \mathrm{km} and \mathrm{s}^{-1}, joined by a thin
  // space.
  std::vector<std::string> parts;
  std::string prefix, pending_power;
  bool per = false;
  std::string literal;
  auto flush_literal = [&] {
    // Leading separators are dropped, and a literal of nothing else leaves no part, so spaces
    // between unit macros do not add empty \mathrm groups. Inside a literal, "." and "~" become
    // thin spaces: kg.m^2 turns into \mathrm{kg\,m^2}.
    std::size_t b = literal.find_first_not_of(" ~.");
    if (b == std::string::npos) {
      literal.clear();
      return;
    }
    std::string out = "\\mathrm{";
    for (char c : literal.substr(b)) {
      if (c == '.' || c == '~')
        out += "\\,";
      else
        out += c;
    }
    parts.push_back(out + "}");
    literal.clear();
  };
  auto add = [&](std::string symbol, std::string power) {
    // Written text waiting in literal came before this unit, so it has to become a part first to
    // keep the order.
    flush_literal();
    if (!pending_power.empty()) power = pending_power;
    // \per applies to one unit only and is cleared below with the rest. \per\square\metre has "2"
    // pending and becomes \mathrm{m}^{-2}; without a power the exponent is -1.
    if (per) power = power.empty() ? "-1" : "-" + power;
    std::string p = "\\mathrm{" + prefix + symbol + "}";
    if (!power.empty()) p += "^{" + power + "}";
    parts.push_back(p);
    prefix.clear();
    pending_power.clear();
    per = false;
  };
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '\\') {
      literal += t[i++];
      continue;
    }
    std::size_t e = control_end(t, i);
    std::string_view word = t.substr(i + 1, e - i - 1);
    i = e;
    if (std::string_view p = lookup(std::begin(prefixes), std::end(prefixes), word); !p.empty()) {
      flush_literal();
      prefix += p;
    } else if (std::string_view u = lookup(std::begin(units), std::end(units), word); !u.empty()) {
      add(std::string(u), "");
    } else if (word == "per") {
      flush_literal();
      per = true;
    } else if (word == "square" || word == "cubic") {
      pending_power.assign(1, word == "square" ? '2' : '3');
    } else if (word == "raiseto" || word == "tothe") {
      arg a = argument(t, i);
      // When no argument is found, end is 0, and the comparison keeps the scan from going back to
      // the start.
      i = a.end > i ? a.end : i;
      if (word == "raiseto") {
        pending_power = std::string(a.text);
      } else if (!parts.empty()) {
        std::string& last = parts.back();
        if (last.back() == '}' && last.find("^{") != std::string::npos) last.erase(last.find("^{"));
        last += "^{" + std::string(a.text) + "}";
      }
    } else if ((word == "squared" || word == "cubed") && !parts.empty()) {
      // The power goes onto the unit already stored, and a minus sign left by \per is kept:
      // \per\second\squared turns ^{-1} into ^{-2}, while \metre\squared gains ^{2}.
      std::string& last = parts.back();
      std::string power = word == "squared" ? "2" : "3";
      if (std::size_t k = last.find("^{-"); k != std::string::npos)
        last = last.substr(0, k) + "^{-" + power + "}";
      else
        last += "^{" + power + "}";
    } else {
      // Another macro (one of the document's, \text, \mu): as written.
      literal += t.substr(i - word.size() - 1, word.size() + 1);
      if (is_letter(word.empty() ? ' ' : word.back()) && i < t.size() && is_letter(t[i]))
        literal += ' ';
    }
  }
  flush_literal();
  // The outer braces make the units one group, so they stand as a single argument or base wherever
  // they are placed. Empty input stays empty.
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "\\,") + p;
  return out.empty() ? out : "{" + out + "}";
}

// siunitx's numbers: 1.5e3 as 1.5\times10^{3}, "x" as \times, spaces dropped.
std::string number_text(std::string_view t) {
  // Digits go into one of two strings, and in_exponent says which. "1.5e3" ends with "1.5" and
  // "3", giving {1.5\times 10^{3}}; "e-3" has no mantissa and gives {10^{-3}} without the times
  // sign.
  std::string mantissa, exponent;
  bool in_exponent = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (is_space(c) || c == '~') continue;
    // The letter starts an exponent only when a digit or sign follows, and only once; otherwise it
    // is kept as an ordinary character.
    if (!in_exponent && (c == 'e' || c == 'E' || c == 'd' || c == 'D') && i + 1 < t.size() &&
        (is_digit(t[i + 1]) || t[i + 1] == '-' || t[i + 1] == '+')) {
      in_exponent = true;
      continue;
    }
    if (c == 'x' && !in_exponent) {
      mantissa += "\\times ";
      continue;
    }
    if (c == '\\') {
      std::size_t e = control_end(t, i);
      (in_exponent ? exponent : mantissa) += std::string(t.substr(i, e - i)) + " ";
      i = e - 1;
      continue;
    }
    (in_exponent ? exponent : mantissa) += c;
  }
  // A leading plus is dropped, so 1e+5 shows as 10^{5}, but a plus standing alone is kept.
  if (exponent.size() > 1 && exponent[0] == '+') exponent.erase(0, 1);
  if (!in_exponent) return "{" + mantissa + "}";
  std::string out = "{";
  if (!mantissa.empty()) out.append(mantissa).append("\\times ");
  return out.append("10^{").append(exponent).append("}}");
}

// ---- arrows ---------------------------------------------------------------------

// An arrow of a diagram: its direction (as tikzcd writes it: "r", "dl", "rr"), labels
// above and below, and whether it is doubled or drawn at all.
struct arrow {
  // direction holds one letter for each cell crossed; arrow_text uses only the sign of the sum
  // each way.
  std::string direction, over, under;
  bool doubled = false, phantom = false, equal = false;
};

std::string arrow_text(const arrow& a) {
  // The letters are summed into steps: "dl" gives across -1 and down 1, so \swarrow. An empty
  // direction gives 0 and 0 and is drawn as an arrow to the right.
  int across = 0, down = 0;
  for (char c : a.direction) {
    across += c == 'r' ? 1 : c == 'l' ? -1 : 0;
    down += c == 'd' ? 1 : c == 'u' ? -1 : 0;
  }
  std::string label = a.over.empty() ? a.under : a.over;
  // An invisible arrow still shows its label, which often carries a sign of its own between two
  // cells.
  if (a.phantom) return label.empty() ? "" : "{" + label + "}";
  // Horizontal arrows stretch and take labels as arguments. The bracket for the lower label is
  // written only when both labels exist; a single label, whichever side it came from, goes into
  // the braces.
  if (down == 0) {
    if (a.equal) return "\\xlongequal{" + a.over + "}";
    std::string name = across < 0 ? (a.doubled ? "\\xLeftarrow" : "\\xleftarrow")
                                  : (a.doubled ? "\\xRightarrow" : "\\xrightarrow");
    return name + (a.under.empty() || a.over.empty() ? "" : "[" + a.under + "]") + "{" + label +
           "}";
  }
  // The other arrows are fixed symbols with the label stacked above. The diagonals have no doubled
  // form, so doubled matters only for vertical ones.
  const char* symbol = across == 0 ? (down > 0 ? (a.doubled ? "\\Downarrow" : "\\downarrow")
                                               : (a.doubled ? "\\Uparrow" : "\\uparrow"))
                       : down > 0  ? (across > 0 ? "\\searrow" : "\\swarrow")
                                   : (across > 0 ? "\\nearrow" : "\\nwarrow");
  if (a.equal && across == 0) symbol = "\\Vert";
  return label.empty() ? std::string(symbol) : "\\overset{" + label + "}{" + symbol + "}";
}

// The options of a tikzcd arrow split at top-level commas, quotes kept together.
std::vector<std::string_view> options_of(std::string_view t) {
  std::vector<std::string_view> out;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  // i runs up to t.size() so that the last piece is pushed as well; that test comes first and
  // keeps t[i] in range. `r, "f,g"` splits in two, since the second comma is inside quotes.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || (t[i] == ',' && depth == 0 && !quoted)) {
      out.push_back(t.substr(start, i - start));
      start = i + 1;
      continue;
    }
    // A control sequence is stepped over whole, so an escaped brace such as \{ does not change the
    // depth.
    if (t[i] == '\\')
      i = control_end(t, i) - 1;
    else if (t[i] == '{')
      ++depth;
    else if (t[i] == '}')
      --depth;
    else if (t[i] == '"' && depth == 0)
      quoted = !quoted;
  }
  return out;
}

bool only_directions(std::string_view s) {
  return !s.empty() && s.find_first_not_of("rlud") == std::string_view::npos;
}

// tikzcd's options: a direction, "labels" ("f"' below), and the kind of arrow.
void tikzcd_options(std::string_view opts, arrow& a) {
  // Each option is matched on its own, and one that fits no case, such as a colour or a bend, is
  // dropped without effect.
  for (std::string_view o : options_of(opts)) {
    std::string s = trim(o);
    if (only_directions(s)) {
      a.direction += s;
    } else if (!s.empty() && s[0] == '"') {
      // The last quote is searched for, so that marks after it can be told from the label. If it
      // is also the first, the label is unfinished and is ignored.
      std::size_t close = s.rfind('"');
      if (close == 0) continue;
      std::string label = trim(std::string_view(s).substr(1, close - 1));
      // Braces that merely protect a comma are taken off: "{f,g}" gives f,g.
      if (label.size() >= 2 && label.front() == '{' && label.back() == '}')
        label = label.substr(1, label.size() - 2);
      // A second label goes below even without a swap mark, so that `"f", "g"` keeps both, f above
      // and g below.
      bool swap =
          s.find('\'', close) != std::string::npos || s.find("swap", close) != std::string::npos;
      (swap || !a.over.empty() ? a.under : a.over) = label;
    } else if (s == "Rightarrow" || s == "Leftarrow" || s == "Leftrightarrow" ||
               s == "Rightarrow, dashed" || s == "implies") {
      a.doubled = true;
    } else if (s == "phantom") {
      a.phantom = true;
    } else if (s == "equal" || s == "equals" || s == "-" || s == "dash") {
      a.equal = true;
    }
  }
}

// One arrow command of tikzcd at i (e past its word): \arrow[opts], \arrow{r}{f},
// \ar, \rar[opts]{f}...
std::pair<std::string, std::size_t> tikzcd_arrow(std::string_view t, std::size_t e,
                                                 std::string_view word) {
  arrow a;
  // The word has at least two letters, because diagram lets through only \arrow and names ending
  // in "ar". "arrow" itself would leave "arr" here, which is why the next line excludes it.
  std::string_view dir = word.substr(0, word.size() - 2);  // "rar" gives "r"
  if (word != "arrow" && word != "ar") a.direction = std::string(dir);
  std::size_t j = e;
  for (;;) {
    arg o = optional(t, j);
    if (!o.found) break;
    tikzcd_options(o.text, a);
    j = o.end;
  }
  // The old forms: \arrow{r}{f}, \rar{f}.
  if (a.direction.empty()) {
    // A braced group is read as a direction only if none is known yet and it holds nothing but
    // direction letters. After \arrow[r] a group {f} is therefore left to be the label.
    if (arg d = argument(t, j);
        d.found && t[skip_space(t, j)] == '{' && only_directions(trim(d.text))) {
      a.direction = trim(d.text);
      j = d.end;
    }
  }
  if (std::size_t k = skip_space(t, j); k < t.size() && t[k] == '{') {
    arg l = argument(t, k);
    a.over = std::string(l.text);
    j = l.end;
  }
  return {arrow_text(a), j};
}

// xymatrix's \ar: @ styles, [direction], then ^ _ | labels.
std::pair<std::string, std::size_t> xy_arrow(std::string_view t, std::size_t e) {
  arrow a;
  std::size_t j = skip_space(t, e);
  // Styles may follow one another, each with its own "@". Only a braced one can change how the
  // arrow is drawn; shifts and curves are passed over.
  while (j < t.size() && t[j] == '@') {
    ++j;
    if (j < t.size() && t[j] == '{') {
      std::size_t g = group_end(t, j);
      std::string_view style = t.substr(j, g == std::string_view::npos ? 0 : g - j);
      a.doubled = style.find("=>") != std::string_view::npos;
      a.equal = style == "{=}" || style == "{-}";
      j = g == std::string_view::npos ? t.size() : g;
    } else if (j < t.size() && (t[j] == '/' || t[j] == '<' || t[j] == '(')) {
      // Each opening mark has its own closing one: @/^1ex/ runs to the next slash, @<2pt> to ">",
      // @(ur,dr) to ")". When it is missing, the rest of the text is used up.
      char close = t[j] == '/' ? '/' : t[j] == '<' ? '>' : ')';
      std::size_t k = t.find(close, j + 1);
      j = k == std::string_view::npos ? t.size() : k + 1;
    } else if (j < t.size() &&
               (t[j] == '^' || t[j] == '_' || t[j] == '2' || t[j] == '3' || t[j] == '=' ||
                t[j] == '.' || t[j] == '-' || t[j] == '!' || t[j] == '*')) {
      ++j;
    }
    j = skip_space(t, j);
  }
  if (arg d = optional(t, j); d.found) {
    // Only direction letters are kept, so other characters inside the brackets have no influence.
    for (char c : d.text)
      if (c == 'r' || c == 'l' || c == 'u' || c == 'd') a.direction += c;
    j = d.end;
  }
  // Labels come in any order and number. "_" fills under, and both "^" and "|" fill over, where a
  // later one replaces an earlier one.
  for (;;) {
    std::size_t k = skip_space(t, j);
    if (k >= t.size() || (t[k] != '^' && t[k] != '_' && t[k] != '|')) break;
    char where = t[k++];
    // Marks between the sign and the label, with their digits, move the label along the arrow and
    // are skipped.
    if (k < t.size() && (t[k] == '<' || t[k] == '>' || t[k] == '-')) {  // ^<{f}, ^-{f}
      while (k < t.size() && (t[k] == '<' || t[k] == '>' || t[k] == '-' || is_digit(t[k]))) ++k;
    }
    arg l = argument(t, k);
    if (!l.found) break;
    (where == '_' ? a.under : a.over) = std::string(l.text);
    j = l.end;
  }
  return {arrow_text(a), j};
}

// A diagram's body as a matrix: its arrows rewritten, the rest as written.
std::string diagram(std::string_view body, bool xy) {
  std::string out = "\\begin{matrix}";
  for (std::size_t i = 0; i < body.size();) {
    if (body[i] != '\\') {
      out += body[i++];
      continue;
    }
    std::size_t e = xy ? word_end(body, i) : control_end(body, i);
    std::string_view word = body.substr(i + 1, e - i - 1);
    bool is_arrow = xy ? word == "ar"
                       : word == "arrow" || word == "ar" ||
                             (word.size() >= 3 && word.substr(word.size() - 2) == "ar" &&
                              only_directions(word.substr(0, word.size() - 2)));
    if (!is_arrow) {
      out.append(body.substr(i, e - i));
      i = e;
      continue;
    }
    auto [text, end] = xy ? xy_arrow(body, e) : tikzcd_arrow(body, e, word);
    out += text;
    i = end;
  }
  // Diagrams within diagrams are rewritten too, to a bounded depth (a deeper one is
  // left as written, and fails alone).
  static thread_local int depth = 0;
  // At the eighth level the text goes out without the second pass below, which bounds the mutual
  // recursion with latex_rewritten.
  if (depth >= 8) return out + "\\end{matrix}";
  ++depth;
  // This pass also rewrites the units and references inside the cells: the caller appends the
  // finished diagram and continues after it, so nothing else would.
  std::string inner = latex_rewritten(out);
  --depth;
  return inner + "\\end{matrix}";
}

bool is_unit_letter(char c) { return c >= 'a' && c <= 'z'; }

// Past a TeX dimension at i: a sign, a number and a unit, or a register (\baselineskip).
std::size_t dimension_end(std::string_view t, std::size_t i) {
  // Returns i itself when no dimension is there, which callers compare with the position they
  // passed in. "-.5ex" ends after the x: sign, digits, then two letters of unit.
  std::size_t j = skip_space(t, i);
  while (j < t.size() && (t[j] == '-' || t[j] == '+' || is_space(t[j]))) ++j;
  std::size_t digits = j;
  while (j < t.size() && (is_digit(t[j]) || t[j] == '.' || t[j] == ',')) ++j;
  j = skip_space(t, j);
  if (j < t.size() && t[j] == '\\') return control_end(t, j);
  if (j + 1 < t.size() && is_unit_letter(t[j]) && is_unit_letter(t[j + 1]) && j > digits)
    return j + 2;
  return j > digits ? j : i;
}

// The siunitx commands: how many of number, optional pre-unit and unit arguments.
std::string siunitx(std::string_view t, std::size_t& i, std::string_view word) {
  // j moves through the arguments, and i receives it only at the end, so the caller resumes after
  // the last argument that was read.
  std::size_t j = i;
  if (arg o = optional(t, j); o.found) j = o.end;  // options change only the typesetting
  // A missing argument gives an empty string and leaves j in place, so the command still produces
  // output.
  auto next = [&]() {
    arg a = argument(t, j);
    if (a.found) j = a.end;
    return std::string(a.text);
  };
  std::string out;
  if (word == "si" || word == "unit") {
    out = unit_text(next());
  } else if (word == "num") {
    out = number_text(next());
  } else if (word == "SI" || word == "qty") {
    // The arguments are read in the order written, number first, although the unit given in
    // brackets is shown before the number.
    std::string n = number_text(next());
    std::string pre;
    if (arg p = optional(t, j); p.found) {
      pre = unit_text(p.text) + "\\,";
      j = p.end;
    }
    out = "{" + pre + n + "\\," + unit_text(next()) + "}";
  } else if (word == "numrange") {
    // Declarators in one declaration are evaluated from left to right, so a surely receives the
    // first argument; operands of one expression would not promise that.
    std::string a = number_text(next()), b = number_text(next());
    out = "{" + a + "\\text{ to }" + b + "}";
  } else if (word == "SIrange" || word == "qtyrange") {
    std::string a = number_text(next()), b = number_text(next()), u = unit_text(next());
    out = "{" + a + "\\," + u + "\\text{ to }" + b + "\\," + u + "}";
  } else {  // ang
    std::string a = next();
    // One part exists from the start for an angle without semicolons. 12;30;5 gives 12 degrees, 30
    // minutes and 5 seconds; an empty part leaves out its mark, and parts beyond the third are
    // ignored.
    std::vector<std::string> parts(1);
    for (char c : a) {
      if (c == ';')
        parts.emplace_back();
      else
        parts.back().push_back(c);
    }
    static const char* const marks[] = {"^{\\circ}", "'", "''"};
    for (std::size_t k = 0; k < parts.size() && k < 3; ++k)
      if (!trim(parts[k]).empty()) out += number_text(parts[k]) + marks[k];
    out = "{" + out + "}";
  }
  i = j;
  return out;
}

// This list and the branches of siunitx go together: a name added here alone would be treated as
// an angle.
bool is_siunitx(std::string_view w) {
  return w == "si" || w == "unit" || w == "SI" || w == "qty" || w == "num" || w == "numrange" ||
         w == "SIrange" || w == "qtyrange" || w == "ang";
}

// Whether a body draws or branches: its meaning is not a formula's.
bool draws_or_branches(std::string_view body) {
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') continue;
    std::size_t e = control_end(body, i);
    std::string_view w = body.substr(i + 1, e - i - 1);
    // Names longer than "if" that begin with it count as TeX conditionals (\ifx, \ifmmode), with
    // \iff excepted because it is a relation sign. The 13 is the length of "{tikzpicture}".
    if (w == "tikz" || w == "includegraphics" || w == "pgfpicture" || w == "draw" ||
        w == "ifthenelse" || (w.size() > 2 && w.substr(0, 2) == "if" && w != "iff") ||
        (w == "begin" && body.substr(e, 13) == "{tikzpicture}"))
      return true;
    i = e - 1;
  }
  return false;
}

// A reference as its label's text ("(eq:a)" for \eqref), the label's own specials
// escaped for text mode.
std::string reference(std::string_view label, bool parenthesised) {
  std::string out = parenthesised ? "\\text{(" : "\\text{";
  for (char c : label) {
    // A backslash is enough for these characters. "^" and "~" would become accents after one, and
    // a second backslash a line break, so those three are written as commands. fig_1 gives
    // \text{fig\_1}.
    if (c == '_' || c == '#' || c == '%' || c == '&' || c == '$' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '^') {
      out += "\\textasciicircum{}";
    } else if (c == '~') {
      out += "\\textasciitilde{}";
    } else if (c == '\\') {
      out += "\\textbackslash{}";
    } else {
      out += c;
    }
  }
  return out + (parenthesised ? ")}" : "}");
}

}  // namespace

std::string latex_rewritten(std::string_view t, const std::set<std::string>& defined) {
  std::string out;
  out.reserve(t.size());
  // One pass from left to right. A command that no case handles is copied without its arguments,
  // so the scan enters them next and rewrites what is inside.
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '\\') {
      out += t[i++];
      continue;
    }
    std::size_t e = control_end(t, i);
    std::string_view word = t.substr(i + 1, e - i - 1);
    if (!defined.empty() && defined.count(std::string(t.substr(i, e - i)))) {
      out.append(t.substr(i, e - i));
      i = e;
      continue;
    }
    if (word == "def" || word == "gdef" || word == "edef" || word == "xdef" || word == "let" ||
        word == "newcommand" || word == "renewcommand" || word == "providecommand") {
      // The name being defined stays as it is (\def\ref#1 is no reference).
      std::size_t j = skip_space(t, e);
      // Stops after the name alone, so the parameters and the body are still rewritten. With
      // neither a command nor a group next, or with an unclosed group, only the defining word is
      // copied.
      std::size_t name_end = j < t.size() && t[j] == '\\'  ? control_end(t, j)
                             : j < t.size() && t[j] == '{' ? group_end(t, j)
                                                           : e;
      if (name_end == std::string_view::npos) name_end = e;
      out.append(t.substr(i, name_end - i));
      i = name_end;
      continue;
    }
    if (word == "begin") {
      arg env = argument(t, e);
      if (env.found && (env.text == "tikzcd" || env.text == "tikzcd*")) {
        std::size_t b = env.end;
        if (arg o = optional(t, b); o.found) b = o.end;
        std::size_t end = 0, close = env_close(t, b, env.text, end);
        // Without a matching \end the environment falls through to the copy at the bottom and
        // stays as written.
        if (close != std::string_view::npos) {
          out += diagram(t.substr(b, close - b), false);
          i = end;
          continue;
        }
      } else if (env.found && env.text == "array") {
        // The position option is dropped: \begin{array}[t]{cc} becomes \begin{array}{cc}.
        if (arg o = optional(t, env.end); o.found) {
          out += "\\begin{array}";
          i = o.end;
          continue;
        }
      }
    } else if (word_end(t, i) == i + 9 && t.substr(i + 1, 8) == "xymatrix") {
      // The 9 above is the backslash plus the eight letters, with any "@" left outside the word.
      // Spacing settings between the name and the first brace are dropped.
      std::size_t open = t.find('{', e);
      std::size_t close = open == std::string_view::npos ? open : group_end(t, open);
      if (close != std::string_view::npos) {
        out += diagram(t.substr(open + 1, close - open - 2), true);
        i = close;
        continue;
      }
    } else if (is_siunitx(word)) {
      std::size_t j = e;
      out += siunitx(t, j, word);
      i = j;
      continue;
    } else if (word == "eqref" || word == "ref" || word == "cref" || word == "Cref" ||
               word == "autoref" || word == "pageref" || word == "nameref") {
      if (arg a = argument(t, e); a.found) {
        out += reference(a.text, word == "eqref");
        i = a.end;
        continue;
      }
    } else if (word == "mkern" || word == "mskip" || word == "kern" || word == "hskip") {
      // A space by a register (\mkern-\thinmuskip), which KaTeX cannot measure: none.
      std::size_t j = skip_space(t, e);
      while (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
      // Only a register is removed. A written length such as \kern2pt does not enter here and is
      // copied.
      if (j < t.size() && t[j] == '\\') {
        i = control_end(t, j);
        continue;
      }
    } else if (word == "lower" || word == "raise") {
      // The command goes together with its length, so \raise2pt\hbox{x} leaves \hbox{x}. Without a
      // length, j equals e and the command is kept.
      std::size_t j = dimension_end(t, e);
      if (j != e) {
        i = j;
        continue;
      }
    }
    out.append(t.substr(i, e - i));
    i = e;
  }
  return out;
}

std::string defined_name(std::string_view t) {
  if (t.empty()) return "";
  // Text that does not begin with a backslash gets e = 0 and so an empty word, which the test
  // below rejects.
  std::size_t e = t.empty() || t[0] != '\\' ? 0 : control_end(t, 0);
  std::string_view word = t.substr(1, e > 0 ? e - 1 : 0);
  if (word != "def" && word != "gdef" && word != "edef" && word != "xdef" && word != "let" &&
      word != "providecommand" && word != "newcommand" && word != "renewcommand")
    return "";
  std::size_t j = skip_space(t, e);
  // Both spellings give the same name: \newcommand{\R} and \def\R return "\R", backslash included.
  if (j < t.size() && t[j] == '{') j = skip_space(t, j + 1);
  if (j >= t.size() || t[j] != '\\') return "";
  return std::string(t.substr(j, control_end(t, j) - j));
}

std::string latex_definition_rewritten(std::string_view d, const std::set<std::string>& defined) {
  // The usual rewriting comes first, and t views its result, so def must not change while t is in
  // use. What follows replaces a body that draws or branches by its bare arguments.
  std::string def = latex_rewritten(d, defined);
  std::string_view t = def;
  if (t.empty()) return def;
  // \def\name PARAMETERS{body} and its kin; \providecommand{\name}[n]{body}.
  std::size_t e = t.empty() || t[0] != '\\' ? 0 : control_end(t, 0);
  std::string_view word = t.substr(1, e > 0 ? e - 1 : 0);
  // Stays npos for the kinds not handled here, among them \providecommand without a parameter
  // count, and the rewritten text is then returned as it is.
  std::size_t open = std::string_view::npos;
  if (word == "def" || word == "gdef" || word == "edef" || word == "xdef") {
    if (e < t.size() && t[e] == '\\') open = t.find('{', control_end(t, e));
  } else if (word == "providecommand") {
    arg name = argument(t, e);
    arg n = name.found ? optional(t, name.end) : arg{};
    if (n.found) open = skip_space(t, n.end);
  }
  if (open == std::string_view::npos || open >= t.size() || t[open] != '{') return def;
  std::size_t close = group_end(t, open);
  // The body has to be the last thing in the text. An unclosed body gives npos, which also differs
  // from the size, so substr is not reached with it.
  if (close != t.size() || !draws_or_branches(t.substr(open, close - open))) return def;
  // The parameters (#1#2, or [n]) say how many arguments the body stands for.
  int n = 0;
  std::string_view head = t.substr(0, open);
  if (word == "providecommand") {
    std::size_t b = head.rfind('[');
    // atoi stops at the bracket, so "2]" gives 2. For the \def kinds the count is the number of
    // "#" before the body, 2 for \def\f#1#2.
    n = b == std::string_view::npos ? 0 : std::atoi(std::string(head.substr(b + 1)).c_str());
  } else {
    for (char c : head) n += c == '#';
  }
  // With no arguments there is nothing to show in place of the body, and the empty result stands
  // for no definition at all.
  if (n == 0) return "";
  std::string body;
  // \def\pic#1{\includegraphics{#1}} becomes \def\pic#1{{#1}}: the head stays, so calls still take
  // the same arguments, and each is shown in its own group.
  for (int k = 1; k <= n && k <= 9; ++k) body += "{#" + std::to_string(k) + "}";
  return std::string(head) + "{" + body + "}";
}

const std::vector<std::string>& latex_standard_definitions() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The two \intertext forms end in a row break to put their text on a row of its
  // own.
  static const std::vector<std::string> defs = {
      "\\def\\mathup#1{\\mathrm{#1}}",
      "\\def\\mbox#1{\\text{#1}}",
      "\\def\\qedhere{}",
      "\\def\\nobreak{}",
      "\\def\\intertext#1{\\text{#1}\\\\}",
      "\\def\\shortintertext#1{\\text{#1}\\\\}",
      "\\def\\ensuremath#1{#1}",
      "\\def\\xspace{}",
  };
  return defs;
}

}  // namespace frontends
