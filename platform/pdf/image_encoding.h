// The image files the PDF page-image library writes, made in memory: TIFF wrappers of CCITT fax
// data, TIFF files of decoded pixels, and the checks that passed-through data decodes whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdfimages {

struct FaxParameters {
  int k = 0;                  // < 0 Group 4, 0 Group 3 one-dimensional, > 0 Group 3 two-dimensional
  bool blackIs1 = false;      // the stream's BlackIs1: black runs decode to 1 bits
  bool byteAligned = false;   // rows start on byte boundaries
  bool decodeInverted = false;  // the image's decode array is [1 0]
};

// Dots per inch written into a TIFF file.
struct Resolution {
  double x = 300, y = 300;
};

// Wraps the fax data unchanged into a one-strip TIFF at the resolution; then decodes it as a
// reader would and refuses data that does not yield every row cleanly. False with the reason.
bool WrapFaxAsTiff(const std::string& fax, std::uint32_t width, std::uint32_t height,
                   const FaxParameters& parameters, Resolution resolution, std::string& tiff,
                   std::string& reason);

// Decodes the JPEG data whole; false with the reason when it is damaged or warns.
bool CheckJpeg(const std::string& jpeg, std::string& reason);

// Pixels ready for a TIFF file.
struct PixelImage {
  enum Kind { kBilevel, kGray, kRgb };
  Kind kind = kGray;
  std::uint32_t width = 0, height = 0;
  // Rows packed: bilevel 1 bit a pixel, 1 is black, rows start on bytes; grey 1 byte; RGB 3.
  std::vector<std::uint8_t> pixels;
  std::size_t rowBytes() const;
};

// A TIFF at the resolution: bilevel as Group 4, the others Deflate-compressed. False with the
// reason.
bool EncodePixelsAsTiff(const PixelImage& image, Resolution resolution, std::string& tiff,
                        std::string& reason);

}  // namespace pdfimages
