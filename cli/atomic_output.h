// Writing -o FILE so that FILE is replaced only by a whole result, and never by the
// result of comparing FILE itself.
#pragma once

#include <string>
#include <vector>

/// Whether path names the same file (device and inode) as one of inputs ("-" and
/// names that do not exist name none). Sets which to that input.
bool is_an_input(const std::string& path, const std::vector<std::string>& inputs,
                 std::string& which);

/// Writes text to path as a whole: into a new file beside it, which then takes its
/// place (keeping the mode of the file it replaces, or the mode a new file gets),
/// so that on any error path keeps what it held. A path that names a link is
/// written through it; one that names no regular file (/dev/null, /dev/stdout, a
/// pipe) is written directly. On failure returns false and sets error to
/// "FILE: what".
bool write_whole(const std::string& path, const std::string& text, std::string& error);
