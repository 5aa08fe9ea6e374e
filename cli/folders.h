// Two folders of documents, paired by their paths as diff -r pairs files.
#pragma once

#include <string>
#include <vector>

/// A document of either folder: its path below the folder, and which folders hold it.
struct paired_document {
  std::string path;  // "chapter/one.tex"
  bool in_old = false, in_new = false;
};

/// path below dir: "dir/path", with one slash however dir ends.
std::string below(const std::string& dir, const std::string& path);

/// Whether path names a directory (through links).
bool is_folder(const std::string& path);

/// The documents below two folders (files named *.mml, *.xml, *.xhtml, *.xht,
/// *.html, *.htm and *.tex, in any case, through links to files; links to folders
/// are not followed), paired by path, sorted by path. On failure (a folder that
/// cannot be read) returns nothing useful and sets error to "FOLDER: what".
std::vector<paired_document> pair_folders(const std::string& old_dir, const std::string& new_dir,
                                          std::string& error);
