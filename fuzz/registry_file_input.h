// One registry file through the registry stand-in, shared by the fuzz target and the corpus
// replay: whatever the file holds, a value set afterwards reads back as it was set, and the
// values the file held keep reading the same after the rewrite.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when the registry behaved; 1 when a value read back differs from what was stored.
int ReadRegistryFileInput(const std::uint8_t* data, std::size_t size);
