// mathdiff inside git: the external diff driver and the one-command set-up.
//
// git runs the driver once per changed file and stops the whole diff at the first
// driver that fails ("external diff died"), so content that cannot be compared is
// a note in that file's section, never a failed status.
#include "cli/git.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "compare/memory_limit.h"
#include "compare/read.h"
#include "compare/serve.h"
#include "frontends/notations.h"
#include "model/run_program.h"
#include "view/text_report.h"

namespace {

// Writes text, or error as the one error line; returns the exit status.
int answer(const std::string& text, const std::string& error, std::ostream& out,
           std::ostream& err) {
  return respond([&](outcome& r) { r.text = text, r.error = error; }, false, out, err);
}

constexpr const char* no_file = "/dev/null";
constexpr std::chrono::milliseconds git_time{30000};

// One side of the change, as git passes it.
struct side {
  std::string path;  // the path in the repository
  std::string file;  // where git put its content; /dev/null when it does not exist
  std::string mode;
  bool exists() const { return file != no_file; }
};

// A path as git writes it in headers (core.quotePath on, its default): in C-style
// quotes when it holds a control character, a quote, a backslash or a byte above
// 0x7f, so that every header stays one line of ASCII.
std::string quoted_path(const std::string& prefix, const std::string& path) {
  std::string body = prefix + path;
  bool plain = true;
  for (unsigned char c : body)
    plain = plain && c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  if (plain) return body;
  static const char letters[] = "abtnvfr";  // \a (7) to \r (13)
  std::string q = "\"";
  for (unsigned char c : body) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c >= 7 && c <= 13) {
      q += '\\';
      q += letters[c - 7];
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      q += buf;
    } else {
      q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

constexpr const char* symlink_mode = "120000";

// git's own test: a NUL byte in the first 8000 bytes.
bool is_binary(const std::string& text) {
  return text.find('\0') < std::min<std::size_t>(text.size(), 8000);
}

// The reports of every changed formula between the two versions (either may be
// absent), as --all writes them; on content that is not MathML, nothing, with a note
// saying where. Named a/PATH and b/PATH, each version is read by its own name.
std::optional<std::string> formula_reports(const std::optional<std::string>& old_text,
                                           const side& a,
                                           const std::optional<std::string>& new_text,
                                           const side& b, std::string& note) {
  // A file is read in the notation its extension says (a .tex file is a LaTeX
  // document). git gives the driver each version of the file alone, not of the files
  // it includes (the work tree holds only today's): those are not read, and each
  // \input says so.
  compare::request r;
  r.scope.kind = compare::scope::what::all;
  r.none_is_empty = true;
  r.memory = memory_limit();
  r.read = frontends::notation_of_file(a.path);
  if (!r.read) r.read = frontends::notation_of_file(b.path);
  r.source = compare::side::text(old_text.value_or(""), "a/" + a.path);
  r.target = compare::side::text(new_text.value_or(""), "b/" + b.path);
  r.source.absent = !old_text;
  r.target.absent = !new_text;
  r.source.no_includes = r.target.no_includes =
      "git diff gives no version of the files a document includes";
  compare::result got = compare::serve(r);
  if (!got) {
    note = got.error;
    return std::nullopt;
  }
  // No formula on either side: a page of prose, whose change git's own diff shows.
  if (got.alignment.empty()) {
    note.clear();
    return std::nullopt;
  }
  std::string text = documents_report(got);
  for (const std::string& n : got.notes) text += "note: " + n + "\n";
  // The texts differ: when no formula did, the change is outside them.
  if (got.changed + got.moved + got.added + got.removed + got.text.size() == 0)
    text += "the text outside the formulas changed\n";
  return text;
}

// The lines git writes between its header and the changes: creation, deletion,
// mode change, or the rename information git passes.
std::string extended_header(const side& a, const side& b, const std::string& rename_info) {
  if (!rename_info.empty())  // git's own lines, mode changes included
    return rename_info.back() == '\n' ? rename_info : rename_info + "\n";
  if (!a.exists()) return "new file mode " + b.mode + "\n";
  if (!b.exists()) return "deleted file mode " + a.mode + "\n";
  if (a.mode != b.mode) return "old mode " + a.mode + "\nnew mode " + b.mode + "\n";
  return "";
}

// The hunks of git's own line diff of the two versions, so that a file that cannot
// be compared by its formulas still shows what changed; empty if git cannot.
std::string line_diff(const side& a, const side& b) {
  child_result r = run_program({"git", "diff", "--no-index", "--no-ext-diff", "--no-textconv",
                                "--no-color", "--", a.file, b.file},
                               "", git_time);
  if (r.end != child_end::exited || (r.status != 0 && r.status != 1)) return "";
  std::size_t hunks = r.out.find("\n@@");
  return hunks == std::string::npos ? "" : r.out.substr(hunks + 1);
}

// The whole section of one file. A version that cannot be read is a note, and also
// an error line on err: the rest of the diff still shows.
std::string file_section(const side& a, const side& b, const std::string& rename_info,
                         std::ostream& err) {
  std::string text = "diff --git " + quoted_path("a/", a.path) + " " +
                     quoted_path("b/", b.path) + "\n" + extended_header(a, b, rename_info);
  // A symbolic link's blob is the path it points to, not a document.
  if ((a.exists() && a.mode == symlink_mode) || (b.exists() && b.mode == symlink_mode))
    return text + "formulas not compared: a symbolic link\n" + line_diff(a, b);
  std::optional<std::string> old_text, new_text;
  std::string error;
  const std::size_t limit = input_limit(memory_limit());
  if ((a.exists() && !read_file(a.file, limit, old_text.emplace(), error)) ||
      (b.exists() && !read_file(b.file, limit, new_text.emplace(), error))) {
    write_error(err, error);
    return text + "formulas not compared: " + error + "\n";
  }
  if (old_text == new_text) return text;
  if ((old_text && is_binary(*old_text)) || (new_text && is_binary(*new_text))) {
    text += "Binary files " + (a.exists() ? quoted_path("a/", a.path) : no_file) + " and " +
            (b.exists() ? quoted_path("b/", b.path) : no_file) + " differ\n";
    return text;
  }
  std::string note;
  std::optional<std::string> reports;
  try {
    reports = formula_reports(old_text, a, new_text, b, note);
  } catch (const std::bad_alloc&) {
    note = diagnostics::out_of_memory;
  }
  if (reports) return text + *reports;
  if (note.empty()) return text + line_diff(a, b);  // prose only: git's own diff
  return text + "formulas not compared: " + note + "\n" + line_diff(a, b);
}

}  // namespace

int git_diff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // git difftool runs git diff with its own helper as the external diff, but a
  // diff driver named in .gitattributes comes first: hand the file on to it.
  if (const char* ext = std::getenv("GIT_EXTERNAL_DIFF");
      ext && std::string_view(ext) == "git-difftool--helper") {
    std::vector<std::string> argv{"git", "difftool--helper"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> v;
    for (std::string& a : argv) v.push_back(a.data());
    v.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);  // as git runs it
    execvp(v[0], v.data());
    return answer("", std::string("cannot run git difftool--helper: ") + std::strerror(errno),
                  out, err);
  }
  if (args.size() == 1)
    return answer("* Unmerged path " + quoted_path("", args[0]) + "\n", "", out, err);
  if (args.size() != 7 && args.size() != 9)
    return answer("", "--git takes the 7 or 9 arguments git passes an external diff, or 1",
                  out, err);
  side a{args[0], args[1], args[3]};
  side b{args.size() == 9 ? args[7] : args[0], args[4], args[6]};
  std::string text, error;
  try {
    // Files are parted by a blank line, as a reader of several sections needs.
    text = file_section(a, b, args.size() == 9 ? args[8] : "", err) + "\n";
  } catch (const std::bad_alloc&) {
    error = diagnostics::out_of_memory;
  }
  int status = answer(text, error, out, err);
  // Whoever reads git's output has stopped ("git diff | head"): git stops too, but
  // a failed driver would make it say "external diff died".
  if (status == exit_error && error.empty() && reader_gone()) return exit_ok;
  return status;
}

namespace {

// s quoted for the shell git runs its commands with: in single quotes, a quote in
// it as '\''.
std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

const char attributes[] =
    "*.mml diff=mathdiff\n"
    "*.xhtml diff=mathdiff\n"
    "*.html diff=mathdiff\n"
    "*.tex diff=mathdiff\n";

// s as one word of a git alias, which git splits as a shell would: in double quotes,
// with '"' and '\\' escaped.
std::string alias_word(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Runs git with args; on failure sets error to git's own message.
bool git(const std::vector<std::string>& args, child_result& r, std::string& error) {
  std::vector<std::string> argv{"git"};
  argv.insert(argv.end(), args.begin(), args.end());
  r = run_program(argv, "", git_time);
  if (r.end == child_end::exited && r.status == 0) return true;
  if (r.end == child_end::not_started) {
    error = std::string("cannot run git: ") + std::strerror(r.status);
    return false;
  }
  std::string why = r.end == child_end::timed_out         ? "did not finish in time"
                    : r.end == child_end::too_much_output ? "wrote more output than is read"
                                                          : r.err;
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  if (std::size_t nl = why.rfind('\n'); nl != std::string::npos) why.erase(0, nl + 1);
  if (why.empty()) why = "exit status " + std::to_string(r.status);
  error = "git " + args[0] + " failed: " + why;
  return false;
}

// Sets key to value in the scope unless it already has exactly that value.
bool set_once(const std::string& scope, const std::string& key, const std::string& value,
              const std::string& where, std::ostream& err, std::string& error) {
  child_result r;
  std::string unset;  // git config says nothing when the key has no value
  if (git({"config", scope, "--get-all", key}, r, unset) && r.out == value + "\n") {
    err << "mathdiff: " << key << " is already set in " << where << "\n";
    return true;
  }
  if (r.end == child_end::not_started) {
    error = unset;
    return false;
  }
  if (!git({"config", scope, "--replace-all", key, value}, r, error)) return false;
  err << "mathdiff: set " << key << " in " << where << "\n";
  return true;
}

// Removes key from the scope when it is there.
bool unset(const std::string& scope, const std::string& key, const std::string& where,
           const std::string& why, std::ostream& err, std::string& error) {
  child_result r;
  std::string none;
  if (!git({"config", scope, "--get-all", key}, r, none)) {
    if (r.end != child_end::not_started) return true;  // not set
    error = none;
    return false;
  }
  if (!git({"config", scope, "--unset-all", key}, r, error)) return false;
  err << "mathdiff: removed " << key << " from " << where << " (" << why << ")\n";
  return true;
}

}  // namespace

int git_setup(const git_setup_options& o, std::ostream& out, std::ostream& err) {
  std::string scope = o.global ? "--global" : "--local";
  std::string where = o.global ? "your git config" : "this repository's config";
  std::string error;
  child_result r;
  if (!o.global && !git({"rev-parse", "--git-dir"}, r, error)) {
    if (r.end == child_end::exited)
      error = "not inside a git repository (--global sets mathdiff up for all of them)";
    return answer("", error, out, err);
  }
  // The driver and the line view only where git is asked for them, through the
  // aliases: a plain git diff stays a patch that git apply, patch and latexdiff-vc
  // read.
  std::string self = shell_quoted(o.self);
  const std::string with_driver =
      "-c " + alias_word("diff.mathdiff.command=" + self + " --git") + " -c " +
      alias_word("diff.mathdiff.textconv=" + self + " --textconv");
  std::vector<std::pair<std::string, std::string>> settings = {
      {"alias.mathdiff", with_driver + " diff"},
      {"alias.mathlog", with_driver + " log -p --ext-diff"}};
  if (o.difftool) {
    settings.push_back({"difftool.mathdiff.cmd", self + " --browse \"$LOCAL\" \"$REMOTE\""});
    // So that git difftool fails when the page cannot be shown (git has no such
    // setting per tool).
    settings.push_back({"difftool.trustExitCode", "true"});
  }
  for (const char* key : {"diff.mathdiff.command", "diff.mathdiff.textconv"})
    if (!unset(scope, key, where, "it would make every git diff of these files a report, not a patch; git mathdiff runs it", err, error))
      return answer("", error, out, err);
  for (const auto& [key, value] : settings)
    if (!set_once(scope, key, value, where, err, error)) return answer("", error, out, err);
  err << "mathdiff: git mathdiff is git diff with the formulas compared, git mathlog git "
         "log -p; git diff itself stays a patch\n";
  err << "mathdiff: add these lines to "
      << (o.global ? "~/.config/git/attributes" : ".gitattributes (or .git/info/attributes)")
      << ":\n";
  return answer(attributes, "", out, err);
}
