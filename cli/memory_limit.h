// How much memory a comparison may take before it is stopped with an error.
#pragma once

#include <cstddef>

/// Most of the memory this process can have: the smaller of physical memory and the
/// control group's limit, less a margin for the rest of the system. 0 if unknown.
std::size_t memory_limit();
