// The fuzz entry of the collinear joining: a byte string read as a small pixel-form vector
// database of straight links (four bytes a link: its two end points), joined in topological or
// spatial mode. Shared by the libFuzzer target and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when no record of the joined database names a record that is gone, else 1.
int DesegDatabaseInput(const std::uint8_t* data, std::size_t size);
