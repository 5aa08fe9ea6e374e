// The count table's memory: the heap for small tables, else one anonymous mapping,
// asked for large pages. Mapping and unmapping take the process's memory-map lock,
// so threads comparing many small pairs at once would wait on each other. Every cell
// is written by the fill, so heap memory is not cleared first.
#include "engine/fast_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace fast {

std::size_t table::bytes(std::size_t rows, std::size_t cols, bool wide) {
  std::size_t cell = wide ? 4 : 2;
  if (rows == 0 || cols == 0 || rows > SIZE_MAX / cols / cell) return 0;
  return rows * cols * cell;
}

table::table(std::vector<std::uint32_t> row_at, std::vector<std::uint32_t> col_at, bool wide)
    : row_at_(std::move(row_at)),
      col_at_(std::move(col_at)),
      row_of_(row_at_.size()),
      col_of_(col_at_.size()),
      wide_(wide),
      size_(bytes(row_at_.size(), col_at_.size(), wide)) {
  for (std::size_t p = 0; p < row_at_.size(); ++p) row_of_[row_at_[p]] = static_cast<std::uint32_t>(p);
  for (std::size_t q = 0; q < col_at_.size(); ++q) col_of_[col_at_[q]] = static_cast<std::uint32_t>(q);
  if (size_ == 0) throw std::bad_alloc();
  if (size_ < mapped_from) {
    cells_ = std::malloc(size_);
    if (!cells_) throw std::bad_alloc();
    return;
  }
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  madvise(p, size_, MADV_HUGEPAGE);  // a hint: without it the table still works
#endif
  cells_ = p;
}

table::~table() {
  if (size_ < mapped_from)
    std::free(cells_);
  else
    munmap(cells_, size_);
}

}  // namespace fast
