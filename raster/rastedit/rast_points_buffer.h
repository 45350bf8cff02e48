// The rast API's shared points buffer: one process-wide array of int pairs that polygon fills
// and point-list selections use as scratch within a single call. It grows, never shrinks, and
// lives for the process.
#pragma once

#include <cstdint>

// 2 x RastPointsCapacity ints; null until first grown.
extern std::int32_t* RastPointsBuffer;
// In pairs.
extern std::int32_t RastPointsCapacity;

// Makes the buffer hold at least count + 1 pairs (one spare for a terminator). A buffer that is
// large enough is kept with its content; a smaller one is dropped and a new one taken, its old
// content lost. 1, or 0 with error 1 when memory runs out (the buffer is then empty).
int getRastPointsBuffer(int count);
