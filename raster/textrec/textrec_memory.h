// The C heap of the text recognition: every list node, pattern and work array of the core comes
// from here, so that a test can make the n-th allocation fail.
#pragma once

#include <cstddef>

// Zeroed memory for count x size bytes, or null when memory runs out (or a failure is due).
void* TextAlloc(std::size_t count, std::size_t size);
// Grows or shrinks a block; null, the block kept, when memory runs out.
void* TextRealloc(void* block, std::size_t size);
void TextFree(void* block);

// Test seam: the allocation after `successes` more successful ones fails; -1 switches it off.
void textrecFailAllocationAfter(long successes);
