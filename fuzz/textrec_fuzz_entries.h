// The text recognition's file readers fed with arbitrary bytes: each entry writes the bytes to
// a temporary file, reads it, and aborts when the reader breaks what it promises (a refused
// file leaves no set, what was loaded before stays loaded).
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzIcrFontFile(const std::uint8_t* data, std::size_t size);
void FuzzWordDictionary(const std::uint8_t* data, std::size_t size);
void FuzzSimilarityFile(const std::uint8_t* data, std::size_t size);
void FuzzTouchReferences(const std::uint8_t* data, std::size_t size);
void FuzzTouchConfig(const std::uint8_t* data, std::size_t size);
