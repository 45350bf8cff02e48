/*
 * Wraps malloc and free; a zero-size request still gets its own block.
 */
#include "platform/host/runtime/host_heap.h"

#include <cstdlib>

void* zcHeapAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void zcHeapFree(void* block) { std::free(block); }
