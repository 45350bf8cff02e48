// Text output into a monochrome bitmap: a logical font made from a request, its metrics, the
// extent of a string and the string drawn with the top left of its cell at a point. The drawers
// use the process-wide renderer, which tests may replace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A logical font: the cell height (ascent plus descent, pixels), the average character width
// (pixels; 0 keeps the face's own proportions), the escapement in tenths of a degree
// counter-clockwise as displayed, weight, slant and underline, the character set and the pitch
// and family. The glyph shape says what a logical font cannot: a slant of `shear` pixels to
// the right per pixel up, and glyphs mirrored about the baseline; both are applied before the
// escapement turns the text.
struct TextFontRequest {
  std::wstring typeface;
  int cellHeight = 0;
  int averageWidth = 0;
  int escapement = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int charset = 1;
  int pitchAndFamily = 0;
  double shear = 0;
  bool flipped = false;
};

// Pixels above and below the baseline; their sum is the cell height.
struct TextCellMetrics {
  int ascent = 0;
  int descent = 0;
};

// A bitmap of white and black pixels, white when made.
class MonoBitmap {
 public:
  MonoBitmap(int width, int height)
      : width_(width), height_(height), black_(static_cast<std::size_t>(width) * height, 0) {}
  int width() const { return width_; }
  int height() const { return height_; }
  bool black(int x, int y) const { return black_[static_cast<std::size_t>(y) * width_ + x] != 0; }
  // Pixels outside the bitmap are left alone.
  void setBlack(int x, int y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) black_[static_cast<std::size_t>(y) * width_ + x] = 1;
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> black_;
};

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;
  // Makes the font current; false when no face can be made for it.
  virtual bool SelectFont(const TextFontRequest& request) = 0;
  // The current font's metrics; false without a current font.
  virtual bool Metrics(TextCellMetrics& metrics) = 0;
  // The width of the string along its baseline and the cell height; false without a font.
  virtual bool Extent(const std::wstring& text, int& cx, int& cy) = 0;
  // Draws the string in black with the top left of its (unturned) cell at (x, y), the text
  // turning about that point; false without a font.
  virtual bool Draw(MonoBitmap& bitmap, int x, int y, const std::wstring& text) = 0;
};

// The renderer the drawers use: FreeType's unless one was set.
TextRenderer& ActiveTextRenderer();
// Sets the renderer (null: FreeType's again); answers the one set before (null for FreeType's).
TextRenderer* SetTextRenderer(TextRenderer* renderer);
