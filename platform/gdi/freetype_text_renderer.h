// The text renderer over FreeType. Faces are matched by fontconfig from the typeface, weight and
// slant. A positive cell height is ascent plus descent as the face's Windows metrics give them
// (OS/2 winAscent and winDescent), so the face is set to cell height x units per em /
// (winAscent + winDescent) pixels per em. The average width scales the glyphs horizontally
// against the face's own average width; escapement and the glyph shape turn and slant them.
// Glyphs are rendered monochrome and hinted.
#pragma once

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include "platform/gdi/text_renderer.h"

class FreeTypeTextRenderer final : public TextRenderer {
 public:
  FreeTypeTextRenderer();
  ~FreeTypeTextRenderer() override;
  FreeTypeTextRenderer(const FreeTypeTextRenderer&) = delete;
  FreeTypeTextRenderer& operator=(const FreeTypeTextRenderer&) = delete;

  bool SelectFont(const TextFontRequest& request) override;
  bool Metrics(TextCellMetrics& metrics) override;
  bool Extent(const std::wstring& text, int& cx, int& cy) override;
  bool Draw(MonoBitmap& bitmap, int x, int y, const std::wstring& text) override;

  // The current font: its face file and index, the pixels per em and the horizontal scale.
  const std::string& FontFile() const { return file_; }
  int FontIndex() const { return index_; }
  double PixelsPerEm() const { return pixelsPerEm_; }
  double HorizontalScale() const { return horizontalScale_; }

 private:
  bool OpenFace(const std::string& file, int index);
  // The glyph's hinted advance at the face size, in pixels along the unscaled baseline.
  double Advance(wchar_t character);
  void DrawUnderline(MonoBitmap& bitmap, double originX, double originY, double length) const;

  FcConfig* fonts_ = nullptr;  // this renderer's own font configuration
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool selected_ = false;
  std::string file_;
  int index_ = -1;
  TextFontRequest request_;
  TextCellMetrics metrics_;
  double pixelsPerEm_ = 0;
  double horizontalScale_ = 1;
  bool syntheticItalic_ = false;
  bool syntheticBold_ = false;
};
