// The fuzz entry of the recognition library's object grabber: any byte string read as a raster
// file with format detection and grabbed into objects. Shared by the libFuzzer target and the
// test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when every grabbed object is consistent (strands inside the object's bounds, pixel counts
// equal to the runs' lengths), else 1.
int GrabRasterFileInput(const std::uint8_t* data, std::size_t size);
