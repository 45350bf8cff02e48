// FreeType's own rendering of a string, laid out by the test: the face file opened directly, its
// Windows metrics read from the OS/2 table, glyphs rendered monochrome one by one at the pixels
// per em that a cell height asks for, placed on a baseline pen by pen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

struct InkPoint {
  double x, y;  // pixel centre, x right and y down from the baseline's start
};

struct FaceMetrics {
  double unitsPerEm = 0, winAscent = 0, winDescent = 0, averageWidth = 0;
};

class FreeTypeGlyphs {
 public:
  explicit FreeTypeGlyphs(const std::string& file) {
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~FreeTypeGlyphs() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  bool ok() const { return face_ != nullptr; }

  FaceMetrics Metrics() const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    return {double(face_->units_per_EM), double(os2->usWinAscent), double(os2->usWinDescent),
            double(os2->xAvgCharWidth)};
  }
  double PixelsPerEm(int cellHeight) const {
    const FaceMetrics m = Metrics();
    return cellHeight * m.unitsPerEm / (m.winAscent + m.winDescent);
  }

  // The string's ink at the cell height, stretched along the baseline by `stretch`; `advance`
  // receives the pen's travel.
  std::vector<InkPoint> Ink(const std::wstring& text, int cellHeight, double stretch, double& advance) {
    std::vector<InkPoint> ink;
    FT_Set_Char_Size(face_, 0, std::lround(PixelsPerEm(cellHeight) * 64), 72, 72);
    double pen = 0;
    for (wchar_t c : text) {
      FT_Load_Char(face_, FT_ULong(c), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
      FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO);
      const FT_Bitmap& bitmap = face_->glyph->bitmap;
      for (unsigned r = 0; r < bitmap.rows; ++r)
        for (unsigned col = 0; col < bitmap.width; ++col)
          if (bitmap.buffer[r * bitmap.pitch + col / 8] & (0x80 >> (col % 8)))
            ink.push_back({pen + (face_->glyph->bitmap_left + col + 0.5) * stretch,
                           double(r) - face_->glyph->bitmap_top + 0.5});
      pen += face_->glyph->advance.x / 64.0 * stretch;
    }
    advance = pen;
    return ink;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};
