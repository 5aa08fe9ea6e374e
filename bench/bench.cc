// Benchmark driver: runs one engine on one input and prints tokens, memo entries (the
// reference) or table cells (fast), seconds, peak memory and count; with "report" after
// FILE, the report instead.
// Usage: mathdiff_bench reference|fast[:THREADS] FILE [report]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "compare/token_input.h"
#include "view/text_report.h"
#include "engine/engine.h"
#include "engine/reference.h"

int main(int argc, char** argv) {
  bool bad = argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "report"));
  limits lim;
  if (!bad && std::strncmp(argv[1], "fast:", 5) == 0) {
    char* end = nullptr;
    lim.threads = static_cast<unsigned>(std::strtoul(argv[1] + 5, &end, 10));
    bad = *end != '\0' || lim.threads == 0;
  } else if (!bad) {
    bad = std::strcmp(argv[1], "reference") && std::strcmp(argv[1], "fast");
  }
  if (bad) {
    std::cerr << "usage: mathdiff_bench reference|fast[:THREADS] FILE [report]\n";
    return 2;
  }
  std::ifstream file(argv[2]);
  std::string error;
  std::optional<input> in = read_input(file, error);
  if (!in) {
    std::cerr << "mathdiff_bench: " << error << "\n";
    return 2;
  }
  bool reference = std::strcmp(argv[1], "reference") == 0;
  std::size_t entries = 0;
  var result;
  auto start = std::chrono::steady_clock::now();
  // The reference recurses on the call stack: keep its inputs small.
  if (reference) {
    result = dist(in->src, in->lines, in->dst, ints(in->dst.size(), 0), 0, in->lines.back());
    entries = csto.size();
  } else {
    result = solve(in->src, in->lines, in->dst, 0, in->lines.back(), lim, &entries).script;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (argc == 4) {
    std::cout << report(result);
    return 0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu\t%zu\t%zu\t%.3f\t%.1f\t%d\n", in->src.size(), in->dst.size(), entries, seconds,
              usage.ru_maxrss / 1024.0, result.count);
}
