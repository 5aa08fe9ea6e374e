// Showing a page in the user's browser: the difftool side of mathdiff.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

/// Writes a page, as the page function writes it (returning an exit status), to a
/// new file mathdiff-XXXXXX.html in $TMPDIR (or /tmp) and opens it with the browser
/// command: the first entry of the colon-separated $BROWSER, else xdg-open, run
/// with the page's path as its one argument, never through a shell. The file stays
/// (the browser may read it after its command returns). Returns 0 when the command
/// succeeded or is still running after a few seconds, else 2 with an error line.
int browse(const std::function<int(std::ostream& out, std::ostream& err)>& page,
           std::ostream& err);
