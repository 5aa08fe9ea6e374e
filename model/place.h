// Where a node's element starts in its file.
#pragma once

#include <cstdint>

/// 1-based line, and column in characters; 0 where there is no file.
struct place {
  std::int32_t line = 0, column = 0;
};
