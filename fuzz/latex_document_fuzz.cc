// Fuzz target over LaTeX documents and their \input files. The input is a document,
// then files for a scratch folder, each after a line "%%FILE NAME" (its text follows)
// or "%%LINK NAME TARGET" (a symbolic link, which may lead out of the folder or make
// a loop). The document is read with the folder's files within a small input limit:
//   - every formula lies in the document or in a regular file of the folder reached
//     through no link, and its place is a line and column of that text;
//   - the bytes read never pass the limit; a refused or looping document is one
//     error with no formula;
//   - reading the same folder again gives the same result.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compare/includes.h"
#include "frontends/latex_document.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t limit = 2048;

const fs::path& scratch() {
  static const fs::path root = [] {
    fs::path p = fs::temp_directory_path() / ("latex_document_fuzz." + std::to_string(getpid()));
    fs::create_directories(p);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch(), ec);
    });
    return p;
  }();
  return root;
}

// A name the folder may hold: relative, without "..", not empty.
bool usable(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
  for (const auto& part : fs::path(name))
    if (part == "..") return false;
  return name.size() < 64;
}

// The folder made of the input's files; returns the document's text.
std::string build_folder(const std::string& input, const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder / "sub", ec);
  std::size_t at = input.find("\n%%");
  std::string doc = input.substr(0, at);
  while (at != std::string::npos) {
    std::size_t head = at + 3, line_end = input.find('\n', head);
    std::size_t next = input.find("\n%%", head);
    std::string line = input.substr(head, (line_end == std::string::npos ? input.size() : line_end) - head);
    std::string body = line_end == std::string::npos || (next != std::string::npos && next < line_end)
                           ? ""
                           : input.substr(line_end + 1, (next == std::string::npos ? input.size() : next) - line_end - 1);
    if (line.rfind("FILE ", 0) == 0 && usable(line.substr(5))) {
      fs::path p = folder / line.substr(5);
      fs::create_directories(p.parent_path(), ec);
      std::ofstream(p, std::ios::binary) << body;
    } else if (line.rfind("LINK ", 0) == 0) {
      std::size_t space = line.find(' ', 5);
      if (space != std::string::npos && usable(line.substr(5, space - 5))) {
        fs::path p = folder / line.substr(5, space - 5);
        fs::create_directories(p.parent_path(), ec);
        fs::create_symlink(line.substr(space + 1), p, ec);
      }
    }
    at = next;
  }
  return doc;
}

// Whether name, below folder, is a regular file reached through no link.
bool plain_file(const fs::path& folder, const std::string& name) {
  fs::path p = folder;
  for (const auto& part : fs::path(name)) {
    if (part == "..") return false;
    p /= part;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  }
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

latex::document read(const std::string& doc, const fs::path& folder, std::size_t& bytes) {
  latex::file_reader files = compare::include_reader(folder.string(), limit, doc.size());
  latex::file_reader counted = [&](const std::string& name) {
    latex::included got = files(name);
    bytes += got.text.size();
    return got;
  };
  return latex::read_document(doc, "main.tex", counted, "main.tex");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const fs::path folder = scratch() / "doc";
  std::string doc = build_folder(input, folder);
  if (doc.size() > limit) return 0;
  std::size_t bytes = doc.size();
  latex::document d = read(doc, folder, bytes);
  if (bytes > limit) std::abort();
  if (!d.error.empty() && (!d.formulas.empty() || !d.definitions.empty())) std::abort();
  for (const latex::formula& f : d.formulas) {
    if (f.at.line < 1 || f.at.column < 1 || f.end_line < f.at.line) std::abort();
    if (!f.at.file.empty() && !plain_file(folder, f.at.file)) std::abort();
  }
  std::size_t again_bytes = doc.size();
  latex::document again = read(doc, folder, again_bytes);
  if (again.error != d.error || again.notes != d.notes ||
      again.formulas.size() != d.formulas.size() || again.is_formula != d.is_formula)
    std::abort();
  for (std::size_t i = 0; i < d.formulas.size(); ++i)
    if (again.formulas[i].tex != d.formulas[i].tex || again.formulas[i].at.file != d.formulas[i].at.file)
      std::abort();
  return 0;
}
