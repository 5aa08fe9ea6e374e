// Helpers shared by the tests and the fuzz targets.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "compare/read.h"
#include "model/forest.h"

/// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

/// What a run of the program wrote and returned.
struct run_result {
  int status;
  std::string out, err;
};

/// Stands in for a file descriptor holding text: delivers at most piece bytes per
/// read and, once fail_after bytes have been delivered, fails with errno set to error
/// (a disk or pipe that fails part-way).
inline read_fn text_reader(std::string text, std::size_t fail_after = std::string::npos,
                           int error = EIO, std::size_t piece = 7) {
  auto at = std::make_shared<std::size_t>(0);
  return [text = std::move(text), fail_after, error, piece, at](char* buf, std::size_t n) -> long {
    if (*at >= fail_after) {
      errno = error;
      return -1;
    }
    std::size_t k = std::min({n, piece, text.size() - *at, fail_after - *at});
    std::copy_n(text.data() + *at, k, buf);
    *at += k;
    return static_cast<long>(k);
  };
}

/// The labels and closers generated forests are made of: layout tags that change
/// depths, near misses of them, and closers with text after the "@".
inline constexpr const char* test_labels[] = {"a",         "b",       "x",      "2",
                                              "<mrow>",    "<mfrac>", "<msub>", "<msup>",
                                              "<msubsup>", "<MFRAC>", "<msup",  "<mi>"};
inline constexpr const char* test_closers[] = {"@", "@", "@", "@x", "@@"};

/// Appends one tree of at most budget more labels, at most 3 children each, no deeper
/// than level 5. pick(n) chooses a number below n.
template <class Pick>
void random_tree(Pick& pick, int& budget, int depth, forest& out) {
  out.push_back(test_labels[pick(std::size(test_labels))]);
  --budget;
  int kids = depth > 4 ? 0 : static_cast<int>(pick(4));
  for (int i = 0; i < kids && budget > 0; ++i) random_tree(pick, budget, depth + 1, out);
  out.push_back(test_closers[pick(std::size(test_closers))]);
}

/// A well-formed forest of nodes labels (none for 0); a third of its trees start deep.
template <class Pick>
forest random_forest(Pick pick, int nodes) {
  forest f;
  int budget = nodes;
  while (budget > 0) random_tree(pick, budget, pick(3) == 0 ? 4 : 0, f);
  return f;
}
