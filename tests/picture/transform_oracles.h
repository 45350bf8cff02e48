// Independent references for the picture transforms: conversions between the plain bit model and
// Leptonica pictures, and a round trip through a netpbm program on PBM files.
#pragma once

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/picture_model.h"

namespace oracle {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

inline PixPtr ToPix(const BitPicture& model) {
  PIX* pix = pixCreate(int(model.columns), int(model.rows), 1);
  l_uint32* data = pixGetData(pix);
  int wpl = pixGetWpl(pix);
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) SET_DATA_BIT(data + std::size_t(y) * wpl, x);
  return PixPtr(pix);
}

inline BitPicture FromPix(PIX* pix) {
  BitPicture out(pixGetHeight(pix), pixGetWidth(pix));
  const l_uint32* data = pixGetData(pix);
  int wpl = pixGetWpl(pix);
  for (std::uint32_t y = 0; y < out.rows; ++y)
    for (std::uint32_t x = 0; x < out.columns; ++x)
      out.set(x, y, GET_DATA_BIT(data + std::size_t(y) * wpl, x));
  return out;
}

// A file name in the temporary folder, removed when the object goes.
class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/jov_oracle_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WritePbm(const BitPicture& model, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << model.columns << " " << model.rows << "\n";
  std::vector<unsigned char> row((model.columns + 7) / 8);
  for (std::uint32_t y = 0; y < model.rows; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
}

// Reads a raw PBM (P4) as netpbm writes it; an empty model when the file is not one.
inline BitPicture ReadPbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::uint32_t columns = 0, rows = 0;
  in >> magic >> columns >> rows;
  if (magic != "P4" || !in) return BitPicture();
  in.get();
  BitPicture out(rows, columns);
  std::vector<unsigned char> row((columns + 7) / 8);
  for (std::uint32_t y = 0; y < rows; ++y) {
    in.read(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
    for (std::uint32_t x = 0; x < columns; ++x) out.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  return out;
}

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `program arguments` on the model as a PBM file and answers the PBM it writes.
inline BitPicture RunNetpbm(const std::string& program, const std::string& arguments,
                            const BitPicture& model) {
  TempFile input, output;
  WritePbm(model, input.path());
  std::string command = program + " " + arguments + " " + input.path() + " > " + output.path() +
                        " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return BitPicture();
  return ReadPbm(output.path());
}

}  // namespace oracle
