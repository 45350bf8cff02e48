// One script input through the reader, shared by the fuzz target and the corpus replay. Aborts
// when the reader lets through a line it cannot split or refuses without naming a line.
#pragma once

#include <cstddef>
#include <cstdint>

int ReadHostScript(const std::uint8_t* data, std::size_t size);
