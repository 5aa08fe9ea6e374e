// mathdiff inside git: the external diff driver and the one-command set-up.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

/// git's external diff calling convention: "PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE
/// NEW-HEX NEW-MODE", with "NEW-PATH RENAME-INFO" after it for a renamed file, or
/// "PATH" alone for an unmerged one. Writes the header "mathdiff a/PATH b/PATH",
/// git's lines for a new, deleted, renamed or re-moded file, then the reports of
/// every formula as --all writes them. Content that cannot be compared gives a
/// one-line note on out (binary: "Binary files ... differ"; not MathML:
/// "formulas not compared: ..." and git's own line diff; not readable: that note,
/// and an error line on err) and status 0,
/// since git stops at the first file whose driver fails; 2 only for a bad call or a
/// failed write (0, quietly, when the reader of the output has gone). Run by git
/// difftool, hands the call on to difftool's helper.
int git_diff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// What --git-setup writes.
struct git_setup_options {
  bool global = false;    // the user's config instead of this repository's
  bool difftool = false;  // also difftool.mathdiff.cmd
  std::string self;       // this program's path, as git is to run it
};

/// Sets the aliases "git mathdiff" (git diff) and "git mathlog" (git log -p
/// --ext-diff) that run with diff.mathdiff.command and diff.mathdiff.textconv set,
/// so that a plain git diff stays a patch; removes those two keys where an earlier
/// set-up left them; with difftool also sets difftool.mathdiff.cmd and
/// difftool.trustExitCode. All through git config, changing only values that
/// differ; writes the .gitattributes lines to out and what was done to err. Returns
/// 0, or 2 with an error line when git is missing or refuses.
int git_setup(const git_setup_options& o, std::ostream& out, std::ostream& err);
