// The result table's memory: one anonymous mapping, asked for large pages.
#include "engine/fast_table.h"

#include <sys/mman.h>

#include <new>

namespace fast {

table::table(std::size_t rows, std::size_t cols)
    : tiles_across_(cols / tile_cols + 1), size_(bytes(rows, cols)) {
  if (size_ == 0) throw std::bad_alloc();
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(p, size_, MADV_HUGEPAGE);  // a hint: without it the table still works
#endif
  cells_ = static_cast<cell*>(p);
}

table::~table() { munmap(cells_, size_); }

}  // namespace fast
