// The count table's memory: the heap for small tables, else one anonymous mapping,
// in ordinary pages: asked for large pages, the fill of a long pair on one thread took
// a fifth longer, most of it in the kernel clearing the pages. Mapping and unmapping take the process's memory-map lock,
// so threads comparing many small pairs at once would wait on each other. Every cell
// is written by the fill, so heap memory is not cleared first. The blocks of counts
// kept aside are mapped the same way at the most they may take; only the pages of the
// blocks handed out are ever touched.
#include "engine/fast_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace fast {

namespace {

std::uint32_t difference(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

void* allocate(std::size_t bytes) {
  if (bytes < table::mapped_from) {
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void release(void* p, std::size_t bytes) {
  if (bytes < table::mapped_from)
    std::free(p);
  else
    munmap(p, bytes);
}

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
      size_(bytes(row_at_.size(), col_at_.size(), w)) {
  for (std::size_t p = 0; p < row_at_.size(); ++p) row_of_[row_at_[p]] = static_cast<std::uint32_t>(p);
  for (std::size_t q = 0; q < col_at_.size(); ++q) col_of_[col_at_[q]] = static_cast<std::uint32_t>(q);
  if (size_ == 0) throw std::bad_alloc();
  if (w == width::byte) {
    runs_ = (col_at_.size() + run - 1) / run;
    const std::size_t index = row_at_.size() * runs_ * sizeof(std::uint32_t);
    if (aside_bytes(size_) > index)
      most_blocks_ = (aside_bytes(size_) - index) / (run * sizeof(std::uint16_t));
    if (most_blocks_) block_of_.assign(row_at_.size() * runs_, 0);
  }
  cells_ = allocate(size_);
  if (most_blocks_ == 0) return;
  try {
    blocks_ = static_cast<std::uint16_t*>(allocate(most_blocks_ * run * sizeof(std::uint16_t)));
  } catch (const std::bad_alloc&) {
    release(cells_, size_);
    throw;
  }
}

table::~table() {
  release(cells_, size_);
  if (blocks_) release(blocks_, most_blocks_ * run * sizeof(std::uint16_t));
}

std::uint32_t table::count(std::uint32_t s, std::uint32_t col) const {
  const std::size_t p = row_of_[s], q = col_of_[col], i = p * cols() + q;
  switch (width_) {
    case width::byte: {
      const std::uint8_t v = cells<std::uint8_t>()[i];
      return (v == aside_mark ? aside(p, q) : v) + difference(row_nodes_[p], col_nodes_[q]);
    }
    case width::half:
      return cells<std::uint16_t>()[i];
    case width::word:
      break;
  }
  return cells<std::uint32_t>()[i];
}

bool table::put_aside(std::size_t p, std::size_t q, std::uint32_t rest) {
  if (rest > 0xffff || most_blocks_ == 0) return false;
  std::uint32_t& block = block_of_[p * runs_ + q / run];
  if (block == 0) {
    const std::size_t k = blocks_used_.fetch_add(1, std::memory_order_relaxed);
    if (k >= most_blocks_) return false;
    block = static_cast<std::uint32_t>(k + 1);
  }
  blocks_[(std::size_t{block} - 1) * run + q % run] = static_cast<std::uint16_t>(rest);
  return true;
}

}  // namespace fast
