// A document's own packages: found by name, read for their definitions.
#include "frontends/latex_packages.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "frontends/tex_text.h"

namespace frontends {

namespace {

using tex::control_end;
using tex::group_end;
using tex::is_letter;
using tex::is_space;
using tex::trim;

// The shifts turn megabytes into bytes, so 16 << 20 is 16777216. Both byte limits are compared
// with the size the file system reports, before any of the file is read.
constexpr std::uintmax_t max_package = std::uintmax_t{16} << 20;
constexpr std::uintmax_t max_all_packages = std::uintmax_t{64} << 20;
constexpr int max_packages = 64;

// Past spaces and comments.
std::size_t skip(std::string_view t, std::size_t i) {
  while (i < t.size()) {
    if (is_space(t[i])) {
      ++i;
    } else if (t[i] == '%') {
      std::size_t nl = t.find('\n', i);
      i = nl == std::string_view::npos ? t.size() : nl + 1;
    } else {
      break;
    }
  }
  return i;
}

// The files text loads, in order, with their extension: "mymacros.sty", "thesis.cls".
std::vector<std::string> loaded_files(std::string_view t) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == '%') {
      i = skip(t, i);
      continue;
    }
    if (t[i] != '\\') {
      ++i;
      continue;
    }
    std::size_t e = control_end(t, i);
    std::string_view w = t.substr(i + 1, e - i - 1);
    // Moving on before the checks below means a command that turns out malformed costs only its
    // own word, and the scan resumes right after it.
    i = e;
    const char* ext = w == "usepackage" || w == "RequirePackage" ? ".sty"
                      : w == "documentclass" || w == "LoadClass" ? ".cls"
                                                                 : nullptr;
    if (!ext) continue;
    std::size_t j = skip(t, e);
    // An options group that never closes makes group_end give npos; skip hands that back unchanged
    // and the next test rejects the command.
    if (j < t.size() && t[j] == '[') j = skip(t, group_end(t, j, '['));
    if (j >= t.size() || t[j] != '{') continue;
    std::size_t close = group_end(t, j, '{');
    if (close == std::string_view::npos) continue;
    // close is one past the brace, hence the 2: for "{a,b}" with j = 0, close is 5 and the view is
    // the 3 characters "a,b".
    std::string_view names = t.substr(j + 1, close - j - 2);
    // The bound is <= so that the name after the last comma is handled; there c becomes
    // names.size() and b ends one beyond it, which stops the loop. Empty names, as in "a,,b", are
    // dropped.
    for (std::size_t b = 0; b <= names.size();) {
      std::size_t c = names.find(',', b);
      if (c == std::string_view::npos) c = names.size();
      std::string name = trim(names.substr(b, c - b));
      if (!name.empty()) out.push_back(name + ext);
      b = c + 1;
    }
    i = close;
  }
  return out;
}

// The folders a file is looked for in: dir, then TEXINPUTS's ("//" taken as the
// folder itself; empty entries, the system's folders, skipped).
std::vector<std::filesystem::path> search_path(const std::string& dir) {
  std::vector<std::filesystem::path> out{dir.empty() ? "." : dir};
  if (const char* inputs = std::getenv("TEXINPUTS"); inputs && *inputs) {
    std::string_view all = inputs;
    for (std::size_t b = 0; b <= all.size();) {
      std::size_t c = all.find(':', b);
      if (c == std::string_view::npos) c = all.size();
      // Trailing slashes are cut while more than one character is left, so "/tex//" becomes "/tex"
      // but the root "/" survives.
      std::string_view entry = all.substr(b, c - b);
      while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
      if (!entry.empty()) out.emplace_back(std::string(entry));
      b = c + 1;
    }
  }
  return out;
}

// The state one package_definitions call shares through the whole recursion. folders and notes are
// references to objects of the callers and must outlive it.
struct reading {
  const std::vector<std::filesystem::path>& folders;
  // Names with their extension, entered before the file is looked for, so a name found in no
  // folder takes up one of the max_packages places too.
  std::set<std::string> seen;
  std::vector<latex::definition> definitions;
  std::vector<std::string>& notes;
  std::uintmax_t bytes = 0;  // read so far
};

void read_package(const std::string& file, reading& r, int depth) {
  // The insert sits inside the condition after the name tests, so a refused name is not recorded,
  // while an accepted one is marked before its contents are read. That ends cycles: if a.sty
  // requires b.sty and b.sty requires a.sty, the second visit to a.sty returns here.
  if (file.empty() || file[0] == '/' || file.find('\\') != std::string::npos ||
      file.find("..") != std::string::npos || !r.seen.insert(file).second ||
      static_cast<int>(r.seen.size()) > max_packages || depth > 8)
    return;
  // The first folder holding the file decides. If that copy cannot be read, a note is left and
  // later folders are not tried.
  for (const std::filesystem::path& folder : r.folders) {
    std::filesystem::path p = folder / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    std::ifstream in(p, std::ios::binary);
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    // The order of the tests matters: file_size returns a huge value on failure, so ec comes
    // first, and once size is known to be at most max_package the sum cannot overflow.
    if (ec || !in || size > max_package || r.bytes + size > max_all_packages) {
      r.notes.push_back(p.string() + ": cannot read this package; its macros are left out");
      return;
    }
    r.bytes += size;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The recursion runs before this file's own definitions are appended, so those of a required
    // package come earlier in the list and this file can redefine them.
    for (const std::string& inner : loaded_files(text)) read_package(inner, r, depth + 1);
    latex::document d = latex::read_document(document_commands_as_newcommand(text), p.string());
    for (latex::definition& def : d.definitions) {
      // The path is set on each definition so that a later message about it points into the
      // package and not into the document.
      def.at.file = p.string();
      r.definitions.push_back(std::move(def));
    }
    return;
  }
}

// The \newcommand arguments of a plain argument signature ("m m", "O{x}mm"): "[2]",
// "[2][x]"; "" when it is not plain.
std::string plain_signature(std::string_view signature) {
  // An empty result means refusal, which is distinct from a signature without arguments: that one
  // gives "[0]". For "O{x}mm" the O makes n 1 and stores "x", the two m make it 3, and the result
  // is "[3][x]".
  int n = 0;
  std::string default_arg;
  bool optional_first = false;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    char c = signature[i];
    if (is_space(c)) continue;
    if (c == 'm') {
      ++n;
    } else if ((c == 'o' || c == 'O') && n == 0 && !optional_first) {
      // \newcommand can make only its first argument optional, so an o or O after any other
      // argument falls to the refusal below. A plain o leaves the default empty, giving "[2][]"
      // for "om".
      optional_first = true;
      ++n;
      if (c == 'O') {
        std::size_t j = skip(signature, i + 1);
        std::size_t e = j < signature.size() && signature[j] == '{' ? group_end(signature, j, '{')
                                                                    : std::string_view::npos;
        if (e == std::string_view::npos) return "";
        default_arg = std::string(signature.substr(j + 1, e - j - 2));
        // One short of the group's end, since the loop's own increment adds the last step.
        i = e - 1;
      }
    } else {
      return "";
    }
  }
  // TeX has at most nine parameters, and the digit below is made from a single character.
  if (n > 9) return "";
  std::string out = "[";
  out += static_cast<char>('0' + n);
  out += ']';
  if (optional_first) {
    out += '[';
    out += default_arg;
    out += ']';
  }
  return out;
}

}  // namespace

std::vector<latex::definition> package_definitions(std::string_view text, const std::string& dir,
                                                   std::vector<std::string>& notes) {
  // A named local, because r keeps a reference to it during the whole read.
  std::vector<std::filesystem::path> folders = search_path(dir);
  reading r{folders, {}, {}, notes};
  for (const std::string& file : loaded_files(text)) read_package(file, r, 0);
  return std::move(r.definitions);
}

std::string document_commands_as_newcommand(std::string_view t) {
  std::string out;
  // Everything before this position is already in out. A command that is passed over does not move
  // it, so its text goes out unchanged with the next piece or with the tail.
  std::size_t copied = 0;
  for (std::size_t i = t.find("DocumentCommand"); i != std::string_view::npos;
       i = t.find("DocumentCommand", i + 1)) {
    // The search hits the common ending of the four names, then steps back to the nearest
    // backslash. Anything between the two that is not one of the prefixes makes w differ from all
    // four names.
    std::size_t b = t.rfind('\\', i);
    if (b == std::string_view::npos || b < copied) continue;
    std::string_view w = t.substr(b + 1, i + 15 - b - 1);
    const char* as = w == "NewDocumentCommand" || w == "DeclareDocumentCommand" ? "\\newcommand"
                     : w == "RenewDocumentCommand"                              ? "\\renewcommand"
                     : w == "ProvideDocumentCommand"                            ? "\\providecommand"
                                                                                : nullptr;
    std::size_t e = i + 15;
    // A letter right after the match means a longer command name that merely begins like one of
    // these.
    if (!as || (e < t.size() && is_letter(t[e]))) continue;
    // The name, braced or not, then the signature.
    std::size_t j = skip(t, e), name_end;
    if (j < t.size() && t[j] == '{')
      name_end = group_end(t, j, '{');
    else if (j < t.size() && t[j] == '\\')
      name_end = control_end(t, j);
    else
      continue;
    if (name_end == std::string_view::npos) continue;
    std::size_t s = skip(t, name_end);
    if (s >= t.size() || t[s] != '{') continue;
    std::size_t signature_end = group_end(t, s, '{');
    if (signature_end == std::string_view::npos) continue;
    std::string args = plain_signature(t.substr(s + 1, signature_end - s - 2));
    if (args.empty()) continue;
    out.append(t.substr(copied, b - copied));
    // The view includes the braces when the name had them, so they are added only to a bare name.
    // \NewDocumentCommand\f{O{x}m} comes out as \newcommand{\f}[2][x], with the body following
    // untouched.
    std::string_view name = t.substr(j, name_end - j);
    out += as;
    if (name.front() == '{') {
      out += name;
    } else {
      out += '{';
      out += name;
      out += '}';
    }
    // Each newline kept below has a percent sign before it, so TeX does not read the line end as a
    // space between the header and the body.
    out += args;
    // The lines the header spanned stay, so that later places do not move.
    for (char c : t.substr(b, signature_end - b))
      if (c == '\n') out += "%\n";
    copied = signature_end;
  }
  out.append(t.substr(copied));
  return out;
}

}  // namespace frontends
