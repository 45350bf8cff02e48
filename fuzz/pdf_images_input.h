// The PDF page-image library on bytes from outside: the document opened from memory, every page
// opened, every listed image made into file bytes. Whatever the bytes, each step either succeeds
// or answers a numbered error.
#pragma once

#include <cstddef>
#include <cstdint>

int ReadPdfImagesInput(const std::uint8_t* data, std::size_t size);
