// Two folders of documents, paired by their paths.
#include "cli/folders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "compare/read.h"

namespace fs = std::filesystem;

namespace {

bool is_document(const fs::path& p) {
  std::string ext = p.extension().string();
  // Lower-casing lets "Notes.XHTML" match ".xhtml". Only the last suffix counts, and a file named
  // just ".tex" has no extension and is passed over.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* e : {".mml", ".xml", ".xhtml", ".xht", ".html", ".htm", ".tex"})
    if (ext == e) return true;
  return false;
}

// The documents below dir by their paths below it; false with error set when dir
// cannot be read.
bool documents_below(const std::string& dir, std::vector<std::string>& found,
                     std::string& error) {
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, ec), end;
  // increment(ec) reports a failure through ec where ++ would throw; the loop then stops and the
  // error is returned below.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // A separate error code, so that a dangling link is skipped and does not end the walk.
    if (!is_document(it->path()) || !fs::is_regular_file(it->path(), kind)) continue;
    // Relative paths with forward slashes make the same document give the same key in both
    // folders.
    found.push_back(it->path().lexically_relative(dir).generic_string());
  }
  if (ec) {
    error = file_name(dir) + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

std::string below(const std::string& dir, const std::string& path) {
  return !dir.empty() && dir.back() == '/' ? dir + path : dir + "/" + path;
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::vector<paired_document> pair_folders(const std::string& old_dir, const std::string& new_dir,
                                          std::string& error) {
  std::vector<std::string> old_docs, new_docs;
  // The old folder is read first; if it fails, the new one is not tried and error names the old.
  if (!documents_below(old_dir, old_docs, error) || !documents_below(new_dir, new_docs, error))
    return {};
  std::map<std::string, paired_document> by_path;
  for (const std::string& p : old_docs) by_path[p] = {p, true, false};
  for (const std::string& p : new_docs) {
    // Creates an entry with in_old false when only the new folder holds the path.
    paired_document& d = by_path[p];
    d.path = p;
    d.in_new = true;
  }
  std::vector<paired_document> out;
  out.reserve(by_path.size());
  // The map iterates in key order, which gives the sorted result.
  for (auto& [path, d] : by_path) out.push_back(std::move(d));
  return out;
}
