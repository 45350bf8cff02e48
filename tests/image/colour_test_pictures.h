// Colour pictures for the colour tests: binary PPM files (written by ImageMagick for the
// fixtures under tests/data/colour) and the mean colour error between two pictures.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/imaging/ztil_types.h"

struct ColourPicture {
  int width = 0;
  int height = 0;
  std::vector<Ztil::RgbColor> pixels;  // row by row, alpha 255
};

inline std::string ColourFixturePath(const std::string& name) {
  return std::string(JOV_TEST_DATA_DIR) + "/colour/" + name;
}

// A P6 file of 8-bit samples; empty on any other content.
inline ColourPicture ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  ColourPicture picture;
  if (!in || magic != "P6" || maxval != 255 || width <= 0 || height <= 0) return picture;
  std::vector<unsigned char> bytes(std::size_t(width) * height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!in) return picture;
  picture.width = width;
  picture.height = height;
  for (std::size_t i = 0; i < bytes.size(); i += 3)
    picture.pixels.emplace_back(bytes[i], bytes[i + 1], bytes[i + 2]);
  return picture;
}

// Mean over the pixels of the Euclidean RGB distance.
inline double MeanColourError(const ColourPicture& a, const ColourPicture& b) {
  double total = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double dr = a.pixels[i].red - b.pixels[i].red;
    const double dg = a.pixels[i].green - b.pixels[i].green;
    const double db = a.pixels[i].blue - b.pixels[i].blue;
    total += std::sqrt(dr * dr + dg * dg + db * db);
  }
  return a.pixels.empty() ? 0 : total / double(a.pixels.size());
}
