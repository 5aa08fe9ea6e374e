// Counting the heap: replacements of operator new and delete that keep a tally.
#pragma once

#include <cstddef>

/// Bytes held on the heap through operator new now, and the most since heap_peak was
/// last set (to heap_live, to start a measurement).
extern std::size_t heap_live, heap_peak;
