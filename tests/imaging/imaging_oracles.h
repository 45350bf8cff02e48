// Helpers of the imaging tests: images made from patterns, files in a scratch folder, and the
// pixels that other programs (libtiff's, libpng's and libjpeg's tools, netpbm) read from a file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imaging/ztil.h"

namespace imaging_test {

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ztil-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the X's, so the pattern must be a
    // writable string. The result points into that string and is copied before the string goes
    // away.
    path_ = mkdtemp(pattern.data());
  }
  // This also runs when a failed ASSERT returns early from the test, so the folder's contents go
  // then too.
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  // Joins the names without creating anything, so a test can also ask for the path of a file that
  // is not there.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// a test failure.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shell's own lookup answers with status 0 when it finds the command. The name goes into the
// command line unquoted, so it must be a plain word.
inline bool HaveTool(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A decoded netpbm picture: 1 channel (bit or grey) or 3 (RGB), one byte per sample.
struct Pnm {
  // With a maxValue of 1 from a P4 file, sample 1 is black. In grey and RGB pictures higher
  // samples are brighter.
  int width = 0, height = 0, channels = 0, maxValue = 0;
  // Rows run from the top and the channels of a pixel lie together: sample c of pixel (x, y) is at
  // (y * width + x) * channels + c.
  std::vector<unsigned char> samples;
  bool operator==(const Pnm&) const = default;
};

// Shows where two pictures differ instead of their bytes.
inline void PrintTo(const Pnm& pnm, std::ostream* out) {
  *out << pnm.width << "x" << pnm.height << "x" << pnm.channels << " max " << pnm.maxValue;
}

// Compares the sizes first and then stops at the first sample that differs. maxValue is left out
// of the comparison, unlike in operator==.
inline ::testing::AssertionResult SamePixels(const Pnm& actual, const Pnm& expected) {
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.channels != expected.channels)
    return ::testing::AssertionFailure()
           << "size " << actual.width << "x" << actual.height << "x" << actual.channels << " instead of "
           << expected.width << "x" << expected.height << "x" << expected.channels;
  // One index walks both vectors, so each picture must hold width * height * channels samples.
  // Equal dimensions then mean equal lengths.
  for (std::size_t i = 0; i < actual.samples.size(); ++i)
    if (actual.samples[i] != expected.samples[i]) {
      // In an RGB picture 10 pixels wide, sample 64 belongs to pixel 64 / 3 = 21, which is (1, 2),
      // and is its sample 64 % 3 = 1, the green one.
      std::size_t pixel = i / actual.channels;
      return ::testing::AssertionFailure()
             << "pixel (" << pixel % actual.width << ", " << pixel / actual.width << ") sample "
             << i % actual.channels << " is " << int(actual.samples[i]) << " instead of "
             << int(expected.samples[i]);
    }
  return ::testing::AssertionSuccess();
}

// Skips white space and # comments before a header number. The end of the data, or something that
// is not a number, gives false.
inline bool ReadToken(std::istream& in, int& value) {
  char c;
  while (in.get(c)) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      // The character just read is the first of the number, so it goes back for the extraction to
      // see. The white space after the number stays in the stream.
      in.unget();
      return bool(in >> value);
    }
  }
  return false;
}

// Reads P4 (bits, 1 = black), P5 and P6; 16-bit samples keep their high byte.
inline bool ParsePnm(const std::string& bytes, Pnm& pnm) {
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  if (magic != "P4" && magic != "P5" && magic != "P6") return false;
  if (!ReadToken(in, pnm.width) || !ReadToken(in, pnm.height)) return false;
  // A P4 header has no maximum value, so the 1 set here stays; P5 and P6 replace it with the
  // number in their header.
  pnm.maxValue = 1;
  if (magic != "P4" && !ReadToken(in, pnm.maxValue)) return false;
  // Exactly one white space byte separates header and pixels. Skipping more could swallow samples
  // whose values happen to be those of spaces or line ends.
  in.get();
  pnm.channels = magic == "P6" ? 3 : 1;
  const std::size_t count = std::size_t(pnm.width) * pnm.height * pnm.channels;
  pnm.samples.resize(count);
  if (magic == "P4") {
    // Each P4 row fills whole bytes: a width of 13 takes 2 bytes, and the last 3 bits are padding
    // that the loop never looks at.
    const std::size_t rowBytes = (std::size_t(pnm.width) + 7) / 8;
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < pnm.height; ++y) {
      if (!in.read(reinterpret_cast<char*>(row.data()), std::streamsize(rowBytes))) return false;
      for (int x = 0; x < pnm.width; ++x)
        pnm.samples[std::size_t(y) * pnm.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    return true;
  }
  const int sampleBytes = pnm.maxValue > 255 ? 2 : 1;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char sample[2];
    if (!in.read(reinterpret_cast<char*>(sample), sampleBytes)) return false;
    // 16-bit samples are stored high byte first, so 0xABCD is kept as 0xAB.
    pnm.samples[i] = sample[0];
  }
  if (sampleBytes == 2) pnm.maxValue = 255;
  return true;
}

// The standard output of a shell command; empty when it failed.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // A failing command may already have printed part of a picture. Dropping that output makes
  // ParsePnm refuse it, so no half picture is compared.
  if (pclose(pipe) != 0) output.clear();
  return output;
}

// What a decoding tool makes of a file, as netpbm; fails the test when it cannot.
inline Pnm ToolPnm(const std::string& command) {
  Pnm pnm;
  // EXPECT lets the test go on with whatever was parsed, and the caller still gets a picture back.
  EXPECT_TRUE(ParsePnm(CommandOutput(command), pnm)) << command;
  return pnm;
}

inline bool PixelBit(const Ztil::Image& image, int x, int y) {
  // The leftmost pixel is the highest bit of a byte: x = 12 is in byte 1, shifted right by 3.
  // Coordinates must lie inside the image, as nothing checks them here.
  return (image.row(y)[x / 8] >> (7 - x % 8)) & 1;
}

// Reads the pixel by the image's data model: a bit where 1 is black, a one-byte palette index, or
// else four bytes in the order red, green, blue, alpha.
inline Ztil::RgbColor ColorAt(const Ztil::Image& image, int x, int y) {
  const Ztil::DataModel& model = *image.dataModel();
  if (model.dataModelType() == Ztil::DataModel::kBitonal)
    return PixelBit(image, x, y) ? Ztil::RgbColor(0, 0, 0) : Ztil::RgbColor(255, 255, 255);
  if (model.dataModelType() == Ztil::DataModel::kRgbPalette) {
    const auto& entries = static_cast<const Ztil::RgbPaletteModel&>(model).entries();
    std::size_t index = image.row(y)[x];
    // An index past the end of the palette counts as black, so a short palette never leads to a
    // read outside its entries.
    return index < entries.size() ? entries[index] : Ztil::RgbColor(0, 0, 0);
  }
  const std::uint8_t* p = image.row(y) + 4 * x;
  return Ztil::RgbColor(p[0], p[1], p[2], p[3]);
}

// The image as netpbm would show it: bits (1 = black) for bitonal images, else RGB.
inline Pnm AsPnm(const Ztil::Image& image) {
  Pnm pnm;
  pnm.width = image.size().width;
  pnm.height = image.size().height;
  const bool bits = image.dataModel()->dataModelType() == Ztil::DataModel::kBitonal;
  pnm.channels = bits ? 1 : 3;
  pnm.maxValue = bits ? 1 : 255;
  for (int y = 0; y < pnm.height; ++y)
    for (int x = 0; x < pnm.width; ++x) {
      if (bits) {
        // The bit goes in unchanged, 1 for black, which is how ParsePnm stores P4 pictures; the
        // two can be compared directly.
        pnm.samples.push_back(PixelBit(image, x, y));
        continue;
      }
      Ztil::RgbColor c = ColorAt(image, x, y);
      // Alpha is dropped because a Pnm has no place for it, so SamePixels says nothing about
      // transparency.
      pnm.samples.insert(pnm.samples.end(), {c.red, c.green, c.blue});
    }
  return pnm;
}

// A grey netpbm picture as RGB, for comparing with colour images.
inline Pnm GreyToRgb(const Pnm& grey) {
  if (grey.channels == 3) return grey;
  Pnm rgb = grey;
  rgb.channels = 3;
  rgb.samples.clear();
  for (unsigned char v : grey.samples) {
    // A maximum of 1 marks bits, where 1 is black: 1 becomes 0 and 0 becomes 255. Other grey
    // values are copied as they are.
    unsigned char s = grey.maxValue == 1 ? (v ? 0 : 255) : v;
    rgb.samples.insert(rgb.samples.end(), {s, s, s});
  }
  rgb.maxValue = 255;
  return rgb;
}

// Patterns: a page with lines, a filled block and single pixels at the edges; colour images
// with a handful of colours in blocks and a gradient.
inline std::unique_ptr<Ztil::Image> BitonalPattern(int width, int height) {
  auto image = std::make_unique<Ztil::Image>(Ztil::Size(width, height), Ztil::BitonalModel(),
                                             Ztil::ImagePixel(Ztil::kPixelBit1));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The two corner pixels show a lost first or last bit; with a width of 13 the last one is
      // bit 0x08 of byte 1. Full black lines lie at y = 3, 20, 37 and so on.
      bool black = (x == 0 && y == 0) || (x == width - 1 && y == height - 1) || y % 17 == 3 ||
                   (x * 7 + y * 3) % 29 == 0 || (x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2);
      // Bits are set and never cleared, so the pattern counts on an image that starts out white,
      // with its bits at 0.
      if (black) image->row(y)[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  return image;
}

inline std::unique_ptr<Ztil::Image> PalettePattern(int width, int height) {
  std::vector<Ztil::RgbColor> entries = {{255, 255, 255}, {200, 0, 0}, {0, 120, 0}, {0, 0, 190},
                                         {30, 30, 30},    {250, 240, 10}};
  Ztil::RgbPaletteModel model(entries);
  auto image = std::make_unique<Ztil::Image>(Ztil::Size(width, height), model,
                                             Ztil::ImagePixel(Ztil::kPixelIndex8));
  // Blocks are 5 pixels wide and 3 high. Pixel (12, 7) gets (2 + 2 * 2) % 6 = 0, which is white;
  // the remainder keeps each index inside the six entries.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->row(y)[x] = std::uint8_t(((x / 5) + (y / 3) * 2) % entries.size());
  return image;
}

inline std::unique_ptr<Ztil::Image> RgbPattern(int width, int height) {
  auto image = std::make_unique<Ztil::Image>(Ztil::Size(width, height), Ztil::RgbModel(),
                                             Ztil::ImagePixel(Ztil::kPixelRgba32));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image->row(y) + 4 * x;
      // Red grows to the right and green downwards, so a swapped axis or channel shows. At a width
      // of 21 the last column has 20 * 255 / 21 = 242.
      p[0] = std::uint8_t(x * 255 / width);
      p[1] = std::uint8_t(y * 255 / height);
      // Blue alternates like a chessboard, so a shift by one pixel in either direction changes the
      // picture.
      p[2] = std::uint8_t((x + y) % 2 ? 40 : 220);
      p[3] = 255;
    }
  return image;
}

// Writes the image through the codec's descriptor with an optional compression (JPEG: quality),
// data organisation and density; throws what the library throws.
inline void WriteImage(const Ztil::Image& image, int codecIndex, const std::string& path,
                       int compression = -1, int organization = -1,
                       double dpi = 0) {
  const Ztil::FormatCodec* codec = Ztil::ZtilFormatCodecLibrary::getFormatCodec(codecIndex);
  Ztil::FileWriteDescriptor writer(codec);
  // The ASSERT macros need a function that returns void, and they leave WriteImage alone: the
  // calling test goes on after a failure here.
  ASSERT_TRUE(writer.setFileSpecifier(
      Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), Ztil::StringBuffer::kUtf8))));
  writer.createImageFrame(*image.dataModel(), image.size());
  // Zero can be a real choice for compression and organisation, so a negative number means that
  // the codec's default stays. For the density 0 means none.
  if (compression >= 0) {
    // A compression choice, or JPEG's quality.
    auto property = writer.getProperty(Ztil::kPropertyCompression);
    // The property's type tells the two kinds apart: a codec with a quality offers an integer, the
    // others a list to choose from.
    if (auto* quality = dynamic_cast<Ztil::FormatCodecIntProperty*>(property.get())) {
      ASSERT_TRUE(quality->setValue(compression));
    } else {
      auto* choice = dynamic_cast<Ztil::CompressionChoice*>(property.get());
      ASSERT_NE(choice, nullptr);
      ASSERT_TRUE(choice->selectCompression(compression)) << compression;
    }
    // The change was made on the property object, and setProperty hands it back to the writer.
    ASSERT_TRUE(writer.setProperty(*property));
  }
  if (organization >= 0) {
    Ztil::FormatCodecDataOrganization arrangement;
    ASSERT_TRUE(arrangement.setOrganization(organization));
    ASSERT_TRUE(writer.setProperty(arrangement));
  }
  if (dpi > 0) {
    Ztil::FormatCodecDensity density;
    ASSERT_TRUE(density.setDensity(dpi, dpi, Ztil::FormatCodecDensity::kInch));
    ASSERT_TRUE(writer.setProperty(density));
  }
  std::unique_ptr<Ztil::RowProviderInterface> rows(image.read(image.size(), Ztil::Offset(0, 0)));
  // An image that is not valid gives no rows, which has to be caught before the pointer is used
  // below.
  ASSERT_NE(rows, nullptr);
  writer.writeImageFrame(*rows);
}

// The image outlives the local reader, and callers ask the image itself for its file's properties.
// A missing or unreadable file ends in the library's exception.
inline std::unique_ptr<Ztil::Image> ReadImage(const std::string& path) {
  Ztil::FileReadDescriptor reader(
      Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), Ztil::StringBuffer::kUtf8)));
  return reader.readImage();
}

// Single quotes keep spaces and other special characters from the shell. The path itself must not
// contain a single quote.
inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

inline std::string SharedRasterDir() { return std::string(JOV_SHARED_DIR) + "/testdata/raster"; }

}  // namespace imaging_test
