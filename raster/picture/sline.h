// Scan-line run lists: the black runs of one row as {first, end exclusive} pairs in ascending
// order, ended by a pair whose first value is -1.
#pragma once

#include <cstdint>

using sline = std::int32_t;

constexpr std::int32_t kSlineEnd = -1;

// width + 5 values from the scratch heap, contents not set.
std::int32_t* alloc_sline(std::uint32_t width);
void free_sline(std::int32_t* list);
void translate_sline(std::int32_t* list, std::int32_t dx);
void scale_sline(std::int32_t* list, std::uint32_t factor);
void scale_clip_sline(const std::int32_t* source, std::int32_t* destination, double scale,
                      double offset, std::int32_t width);
void copy_sline(const std::int32_t* source, std::int32_t* destination);
void merge_sline(const std::int32_t* source, std::int32_t* destination);
