// One DCL text through the headless host's DCL reader, shared by the fuzz target and the corpus
// replay. Aborts when the reader keeps a tile whose enclosing tile does not come before it, a key
// it cannot find again, or refuses text without naming a line.
#pragma once

#include <cstddef>
#include <cstdint>

int ReadDclInput(const std::uint8_t* data, std::size_t size);
