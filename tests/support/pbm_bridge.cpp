/*
 * Turns bit pictures into PBM bytes and back, and carries those bytes through files and shell
 * commands. Decoding moves one offset through the header, each helper leaving it where the next
 * has to start. The library's own pictures pass through BitPicture in both directions. Failures
 * come back as nullopt, null or false.
 */
#include "tests/support/pbm_bridge.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Skips white space and comments; answers false at the end of the bytes.
bool SkipSpace(const std::string& bytes, std::size_t& at) {
  while (at < bytes.size()) {
    if (bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
      ++at;
    } else {
      return true;
    }
  }
  return false;
}

// Leaves the offset on the byte right after the last digit, which DecodePbm counts on. The limit
// is tested at each digit, so a long run of digits cannot overflow the value.
std::optional<std::uint32_t> ReadNumber(const std::string& bytes, std::size_t& at) {
  if (!SkipSpace(bytes, at) || !std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
    value = value * 10 + std::uint64_t(bytes[at] - '0');
    if (value > (1u << 24)) return std::nullopt;
    ++at;
  }
  return std::uint32_t(value);
}

}  // namespace

std::string EncodePbm(const BitPicture& picture) {
  std::string out =
      "P4\n" + std::to_string(picture.columns) + " " + std::to_string(picture.rows) + "\n";
  // Ten columns take two bytes; pixel 9 is then bit 0x40 of the second.
  std::size_t rowBytes = (picture.columns + 7) / 8;
  for (std::uint32_t y = 0; y < picture.rows; ++y) {
    std::string row(rowBytes, '\0');
    for (std::uint32_t x = 0; x < picture.columns; ++x) {
      if (picture.at(x, y)) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

std::optional<BitPicture> DecodePbm(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '4' && bytes[1] != '1')) {
    return std::nullopt;
  }
  std::size_t at = 2;
  auto columns = ReadNumber(bytes, at);
  auto rows = ReadNumber(bytes, at);
  if (!columns || !rows) return std::nullopt;
  BitPicture picture(*rows, *columns);
  if (bytes[1] == '1') {
    for (std::uint32_t y = 0; y < *rows; ++y) {
      for (std::uint32_t x = 0; x < *columns; ++x) {
        // Each pixel is one character, so digits may be run together or spaced.
        if (!SkipSpace(bytes, at)) return std::nullopt;
        picture.set(x, y, bytes[at++] == '1');
      }
    }
    return picture;
  }
  // SkipSpace would not do here, because raster bytes can have the value of a space or a '#'.
  ++at;  // the single white-space byte before the raster
  std::size_t rowBytes = (*columns + 7) / 8;
  // Keeps the indexing below inside the bytes. The offset may already be one past the end, where a
  // subtraction from the size would wrap round.
  if (bytes.size() < at + rowBytes * *rows) return std::nullopt;
  for (std::uint32_t y = 0; y < *rows; ++y) {
    for (std::uint32_t x = 0; x < *columns; ++x) {
      unsigned char byte = static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]);
      picture.set(x, y, (byte >> (7 - x % 8)) & 1);
    }
  }
  return picture;
}

bool WritePbmFile(const std::string& path, const BitPicture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << EncodePbm(picture);
  // Flushing first lets a failed write of buffered bytes show in the result; a failed open gives
  // false too.
  return bool(out.flush());
}

std::optional<BitPicture> ReadPbmFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return DecodePbm(std::string(std::istreambuf_iterator<char>(in), {}));
}

TPicture* PictureFromPbmFile(const std::string& path) {
  auto model = ReadPbmFile(path);
  return model ? MakePicture(*model) : nullptr;
}

bool PictureToPbmFile(TPicture* picture, const std::string& path) {
  return WritePbmFile(path, ReadPixels(picture));
}

bool ToolAvailable(const std::string& program) {
  std::string command = "command -v '" + program + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::optional<BitPicture> PbmFromCommand(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string bytes;
  char block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) bytes.append(block, count);
  // The pipe has been read to its end by now, so the command was not held up on a full pipe.
  // Output of a command that exits with an error is dropped, even if it would decode.
  if (pclose(pipe) != 0) return std::nullopt;
  return DecodePbm(bytes);
}
