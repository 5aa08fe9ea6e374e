// Showing a page in the user's browser: the difftool side of mathdiff.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

/// Writes a page, as the page function writes it (returning an exit status), to a
/// new file mathdiff-XXXXXX.html in $TMPDIR (or /tmp) and opens it as xdg-open
/// does: each entry of the colon-separated $BROWSER in turn, split at white space
/// into an argument vector, with "%s" replaced by the page's path (or the path as
/// the last argument), until one succeeds; xdg-open with the path when $BROWSER is
/// unset. Never through a shell. The file stays (the browser may read it after its
/// command returns). Returns 0 when a command succeeded or is still running after a
/// few seconds, else 2 with the last one's error line.
int browse(const std::function<int(std::ostream& out, std::ostream& err)>& page,
           std::ostream& err);
