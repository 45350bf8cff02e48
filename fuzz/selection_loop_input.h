// The raster selection loop, or JOFFSET or JCHANGE on an active image, driven by answers decoded
// from bytes, shared by the fuzz target and the corpus replay in the tests. Aborts when a run asks
// more prompts than its answers and a few cancels can explain (the loop would never end), when a
// cancelled selection, once the command's clean-up dropped it, leaves pixels selected, or when one
// of the two commands leaves pixels selected or its pick image shown.
#pragma once

#include <cstddef>
#include <cstdint>

int RunSelectionLoopInput(const std::uint8_t* data, std::size_t size);
