// The host heap, from which objects of classes derived from host classes are allocated.
#pragma once

#include <cstddef>

void* zcHeapAlloc(std::size_t size);
void zcHeapFree(void* block);
