// Running a function on a thread with a stack of a chosen size.
#pragma once

#include <cstddef>
#include <functional>

/// Runs fn to completion on a new thread whose stack holds stack_bytes. Returns false,
/// without running fn, when no such thread can be made (out of memory).
bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);
