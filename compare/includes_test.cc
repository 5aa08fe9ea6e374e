// Tests for reading \input files: what below the folder is read and how it is named,
// what is refused and why, and the input limit over every file read.
#include "compare/includes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Builds a small tree per test: doc is the folder handed to the reader, and outside is a sibling
// that can be reached only through a link or "..".
class Includes : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at once out of each other's folders. A tree left
    // under the same name is removed first, since creating a link that already exists throws.
    dir_ = fs::path(testing::TempDir()) / ("includes_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "doc/chapters");
    fs::create_directories(dir_ / "outside");
    write("doc/ch.tex", "$c$");
    write("doc/notes", "plain name");
    write("doc/chapters/one.tex", "$1$");
    write("outside/secret.tex", "$s$");
    // out leads out of doc, while inner and alias stay inside it. All three must be refused alike,
    // because the reader judges a component by its being a link, not by where it points.
    fs::create_directory_symlink(dir_ / "outside", dir_ / "doc/out");
    fs::create_directory_symlink("chapters", dir_ / "doc/inner");
    fs::create_symlink("ch.tex", dir_ / "doc/alias.tex");
    ::mkfifo((dir_ / "doc/pipe.tex").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  fs::path dir_;
};

// Each name is tried with ".tex" added and then as it stands, so "ch.tex" is found only after
// ch.tex.tex is absent. In "ch.tex/x" a regular file stands where a folder is needed, which counts
// as absent for both tries.
TEST_F(Includes, WhatIsReadBelowTheFolder) {
  struct {
    const char* name;
    latex::included::kind_t kind;
    const char* file;  // as places name it, or why it is not read
  } cases[] = {
      {"ch", latex::included::read, "ch.tex"},
      {"ch.tex", latex::included::read, "ch.tex"},
      {"./chapters//one", latex::included::read, "chapters/one.tex"},
      {"notes", latex::included::read, "notes"},
      {"missing", latex::included::missing, "no such file"},
      {"ch.tex/x", latex::included::missing, "no such file"},
      {"out/secret", latex::included::missing, "a symbolic link is not followed"},
      {"inner/one", latex::included::missing, "a symbolic link is not followed"},
      {"alias", latex::included::missing, "a symbolic link is not followed"},
      {"pipe", latex::included::missing, "not a regular file"},
      {"chapters", latex::included::missing, "not a regular file"},
      {"../outside/secret", latex::included::missing, "a name with .. is not read"},
      {"chapters/../ch", latex::included::missing, "a name with .. is not read"},
      {"/etc/passwd", latex::included::missing, "an absolute name is not read"},
      {"ch\n", latex::included::missing, "a name with control characters is not read"},
      {".", latex::included::missing, "no file name"},
  };
  // A limit of 0 turns the byte count off, so one reader can serve every case without earlier
  // reads affecting later ones.
  latex::file_reader read = compare::include_reader((dir_ / "doc").string(), 0, 0);
  for (const auto& c : cases) {
    latex::included got = read(c.name);
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.kind == latex::included::read ? got.file : got.why, c.file) << c.name;
    if (got.kind != latex::included::read) {
      EXPECT_EQ(got.text, "") << c.name;
    }
  }
}

// The document's bytes and every file read, again and again, count against the limit.
TEST_F(Includes, EveryByteReadCounts) {
  // The reader starts with 10 - 4 = 6 bytes left, and ch.tex holds 3. Two reads bring that to 0,
  // and the third is refused on the file's size, before any of it is read.
  latex::file_reader read = compare::include_reader((dir_ / "doc").string(), 10, 4);
  EXPECT_EQ(read("ch").kind, latex::included::read);  // 4 + 3
  EXPECT_EQ(read("ch").kind, latex::included::read);  // 4 + 6
  latex::included over = read("ch");                  // 4 + 9
  EXPECT_EQ(over.kind, latex::included::refused);
  EXPECT_EQ(over.why, "the document and the files it includes pass the input limit of 10 bytes");
  EXPECT_EQ(over.text, "");
}

}  // namespace
