/*
 * Puts one countdown, shared by new and resized blocks, in front of the C heap.
 */
#include "raster/textrec/textrec_memory.h"

#include <cstdlib>

namespace {

long allocationsBeforeFailure = -1;

bool FailureDue() {
  if (allocationsBeforeFailure < 0) return false;
  if (allocationsBeforeFailure == 0) {
    // Fires once: with 2 set, two calls pass, the third fails and later ones pass.
    allocationsBeforeFailure = -1;
    return true;
  }
  --allocationsBeforeFailure;
  return false;
}

}  // namespace

void* TextAlloc(std::size_t count, std::size_t size) {
  if (FailureDue()) return nullptr;
  return std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
}

void* TextRealloc(void* block, std::size_t size) {
  if (FailureDue()) return nullptr;
  // Resizing to 0 could free the block, so 1 byte is requested.
  return std::realloc(block, size == 0 ? 1 : size);
}

void TextFree(void* block) { std::free(block); }

void textrecFailAllocationAfter(long successes) { allocationsBeforeFailure = successes; }
