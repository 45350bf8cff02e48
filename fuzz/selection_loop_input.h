// The raster selection loop driven by answers decoded from bytes, shared by the fuzz target and
// the corpus replay in the tests. Aborts when a run asks more prompts than its answers and a few
// cancels can explain (the loop would never end), or when a cancelled run, once the command's
// clean-up dropped it, leaves pixels selected.
#pragma once

#include <cstddef>
#include <cstdint>

int RunSelectionLoopInput(const std::uint8_t* data, std::size_t size);
