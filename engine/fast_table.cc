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

namespace {

std::uint32_t difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::size_t table::bytes(std::size_t rows, std::size_t cols, width w) {
  std::size_t cell = static_cast<std::size_t>(w);
  if (rows == 0 || cols == 0 || rows > SIZE_MAX / cols / cell) return 0;
  return rows * cols * cell;
}

table::table(std::vector<std::uint32_t> row_at, std::vector<std::uint32_t> col_at,
             std::vector<std::uint32_t> row_nodes, std::vector<std::uint32_t> col_nodes, width w)
    : row_at_(std::move(row_at)),
      col_at_(std::move(col_at)),
      row_of_(row_at_.size()),
      col_of_(col_at_.size()),
      row_nodes_(std::move(row_nodes)),
      col_nodes_(std::move(col_nodes)),
      width_(w),
      size_(bytes(row_at_.size(), col_at_.size(), w)),
      // Kept aside, a count takes some 40 bytes: no more than a fifth of a byte per cell.
      most_aside_(row_at_.size() * col_at_.size() / 200) {
  for (std::size_t p = 0; p < row_at_.size(); ++p) row_of_[row_at_[p]] = static_cast<std::uint32_t>(p);
  for (std::size_t q = 0; q < col_at_.size(); ++q) col_of_[col_at_[q]] = static_cast<std::uint32_t>(q);
  if (size_ == 0) throw std::bad_alloc();
  if (w == width::byte) aside_ = std::make_unique<shard[]>(shards);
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

std::uint32_t table::count(std::uint32_t s, std::uint32_t col) const {
  const std::size_t p = row_of_[s], q = col_of_[col], i = p * cols() + q;
  switch (width_) {
    case width::byte: {
      std::uint8_t v = cells<std::uint8_t>()[i];
      return v == aside_mark ? aside(i) : v + difference(row_nodes_[p], col_nodes_[q]);
    }
    case width::half:
      return cells<std::uint16_t>()[i];
    case width::word:
      break;
  }
  return cells<std::uint32_t>()[i];
}

bool table::put_aside(std::size_t i, std::uint32_t v) {
  shard& s = aside_[i / cols() % shards];
  try {
    std::lock_guard<std::mutex> hold(s.lock);
    s.counts.emplace(i, v);
  } catch (const std::bad_alloc&) {
    return false;  // as if too many: the wider cells need no more memory than planned
  }
  return aside_count_.fetch_add(1, std::memory_order_relaxed) < most_aside_;
}

std::uint32_t table::aside(std::size_t i) const {
  const shard& s = aside_[i / cols() % shards];
  std::lock_guard<std::mutex> hold(s.lock);
  return s.counts.at(i);
}

}  // namespace fast
