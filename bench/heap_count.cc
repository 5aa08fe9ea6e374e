// Counting the heap: operator new and delete over malloc, keeping a tally.
#include "bench/heap_count.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

std::size_t heap_live = 0, heap_peak = 0;

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap_live += malloc_usable_size(p);
  heap_peak = std::max(heap_peak, heap_live);
  return p;
}

void operator delete(void* p) noexcept {
  if (p) heap_live -= malloc_usable_size(p);
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
