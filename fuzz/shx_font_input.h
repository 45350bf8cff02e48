// SHX font reading and shape drawing fed with arbitrary bytes: the bytes are read as they stand
// and behind the header of each font kind, and every shape of a font that loads is drawn into
// counting drawers. Aborts when a reader breaks what it promises (a shape outside the font's
// data, a definition buffer left taken).
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzShxFont(const std::uint8_t* data, std::size_t size);
