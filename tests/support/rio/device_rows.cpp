#include "tests/support/rio/device_rows.h"

BitPicture PictureOfRuns(std::uint32_t columns, const std::vector<std::vector<std::int32_t>>& rows) {
  BitPicture picture(std::uint32_t(rows.size()), columns);
  for (std::uint32_t y = 0; y < rows.size(); ++y) {
    for (std::size_t i = 0; i + 1 < rows[y].size(); i += 2) {
      for (std::int32_t x = rows[y][i]; x < rows[y][i + 1]; ++x) picture.set(std::uint32_t(x), y, 1);
    }
  }
  return picture;
}

Bytes Concat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void SetRowFromPacked(BitPicture& picture, std::uint32_t y, const Bytes& packed) {
  for (std::uint32_t x = 0; x < picture.columns && x / 8 < packed.size(); ++x) {
    picture.set(x, y, packed[x / 8] >> (7 - x % 8) & 1);
  }
}
