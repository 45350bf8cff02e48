/*
 * Turns a font request into a sized FreeType face and draws strings with it into a one-bit bitmap.
 * SelectFont has to succeed first: it finds a font file through fontconfig, opens it unless it is
 * open already, and works out the size, horizontal scale and synthetic styles that measuring and
 * drawing read. Extent and Draw both add up Advance times the horizontal scale, so the measured
 * width agrees with the path of the pen. The face's transform is shared state: Draw sets it for
 * each glyph, and Advance clears it before measuring.
 */
#include "platform/gdi/freetype_text_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fontconfig/fontconfig.h>
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/host/database/utf8_text.h"

namespace {

// The face fontconfig finds for the typeface, weight and slant, and what it really is.
struct MatchedFace {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// Fontconfig answers with the nearest font, not necessarily one of the weight or slant asked for,
// so the values of the font found are read back for SelectFont to compare.
bool MatchFace(FcConfig* config, const TextFontRequest& request, MatchedFace& matched) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const std::string family = WideToUtf8(request.typeface);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's substitutions and the defaults have to be in the pattern before
  // FcFontMatch compares it with the fonts.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (font == nullptr) return false;
  FcChar8* file = nullptr;
  const bool found = FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (found) {
    // Copied, because the string belongs to the pattern destroyed below.
    matched.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(font, FC_INDEX, 0, &matched.index) != FcResultMatch) matched.index = 0;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &matched.weight) != FcResultMatch) matched.weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &matched.slant) != FcResultMatch) matched.slant = FC_SLANT_ROMAN;
  }
  FcPatternDestroy(font);
  return found;
}

// To FreeType's 16.16 fixed point: 0.2 becomes 13107.
FT_Fixed Fixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// The slant the system gives an upright face asked to be italic.
constexpr double kSyntheticSlant = 0.2;

}  // namespace

FreeTypeTextRenderer::FreeTypeTextRenderer() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  fonts_ = FcInitLoadConfigAndFonts();
}

FreeTypeTextRenderer::~FreeTypeTextRenderer() {
  // The face goes before its library, since FT_Done_FreeType would free the face too and leave
  // this handle dangling.
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
  if (fonts_ != nullptr) FcConfigDestroy(fonts_);
}

// The file and index are recorded only after full success, so a failed open leaves no face and the
// next call tries again.
bool FreeTypeTextRenderer::OpenFace(const std::string& file, int index) {
  if (face_ != nullptr && file == file_ && index == index_) return true;
  if (face_ != nullptr) FT_Done_Face(face_);
  face_ = nullptr;
  file_.clear();
  index_ = -1;
  if (FT_New_Face(library_, file.c_str(), index, &face_) != 0) {
    face_ = nullptr;
    return false;
  }
  // The sizing in SelectFont divides by the units per em and needs outlines to scale.
  if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
    return false;
  }
  FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  file_ = file;
  index_ = index;
  return true;
}

bool FreeTypeTextRenderer::SelectFont(const TextFontRequest& request) {
  // Cleared first, so that a failure at any step below leaves no current font rather than the old
  // metrics with another face.
  selected_ = false;
  if (library_ == nullptr || fonts_ == nullptr || request.cellHeight < 1 || request.averageWidth < 0) return false;
  MatchedFace matched;
  if (!MatchFace(fonts_, request, matched) || !OpenFace(matched.file, matched.index)) return false;

  // The cell is the face's Windows ascent plus descent; faces without those metrics use the
  // horizontal header's.
  double ascender = face_->ascender, descender = -face_->descender;
  double averageWidth = 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (os2 != nullptr && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    averageWidth = os2->xAvgCharWidth;
  }
  if (ascender + descender <= 0) return false;
  const double unitsPerEm = face_->units_per_EM;
  // With 1000 units per em, ascent 900 and descent 300, a cell of 24 pixels gives 24 x 1000 / 1200
  // = 20 pixels per em, an ascent of 18 and a descent of 6. At 72 dpi a point is a pixel, so the
  // size passed on is 20 x 64 = 1280.
  pixelsPerEm_ = request.cellHeight * unitsPerEm / (ascender + descender);
  const auto charSize = static_cast<FT_F26Dot6>(std::lround(pixelsPerEm_ * 64));
  if (charSize < 1 || FT_Set_Char_Size(face_, 0, charSize, 72, 72) != 0) return false;

  metrics_.ascent = std::clamp(static_cast<int>(std::lround(ascender * pixelsPerEm_ / unitsPerEm)), 0,
                               request.cellHeight);
  // The remainder, not a second rounding, so the two always add up to the cell height.
  metrics_.descent = request.cellHeight - metrics_.ascent;
  if (averageWidth <= 0) averageWidth = unitsPerEm / 2;
  // An average of 500 units at 20 pixels per em is 10 pixels; a request for 8 then scales by 0.8.
  const double naturalWidth = averageWidth * pixelsPerEm_ / unitsPerEm;
  horizontalScale_ = request.averageWidth > 0 ? request.averageWidth / naturalWidth : 1.0;
  // Slant and weight are imitated only where the matched face lacks them, or they would be applied
  // twice.
  syntheticItalic_ = request.italic && matched.slant == FC_SLANT_ROMAN;
  syntheticBold_ = request.bold && matched.weight < FC_WEIGHT_DEMIBOLD;
  request_ = request;
  selected_ = true;
  return true;
}

bool FreeTypeTextRenderer::Metrics(TextCellMetrics& metrics) {
  if (!selected_) return false;
  metrics = metrics_;
  return true;
}

// The transform is cleared first because FT_Load_Glyph applies it to the advance as well. The
// advance comes in 1/64 pixel; a glyph that fails to load counts as zero width.
double FreeTypeTextRenderer::Advance(wchar_t character) {
  FT_Set_Transform(face_, nullptr, nullptr);
  const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<FT_ULong>(character));
  if (FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_MONO) != 0) return 0;
  return face_->glyph->advance.x / 64.0;
}

bool FreeTypeTextRenderer::Extent(const std::wstring& text, int& cx, int& cy) {
  if (!selected_) return false;
  double length = 0;
  for (wchar_t c : text) length += Advance(c) * horizontalScale_;
  // Rounded once over the whole string, so errors of single characters do not add up.
  cx = static_cast<int>(std::lround(length));
  cy = request_.cellHeight;
  return true;
}

bool FreeTypeTextRenderer::Draw(MonoBitmap& bitmap, int x, int y, const std::wstring& text) {
  if (!selected_) return false;
  const double angle = request_.escapement / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double shear = request_.shear + (syntheticItalic_ ? kSyntheticSlant : 0.0);
  const double flip = request_.flipped ? -1.0 : 1.0;
  // Glyph space (y up) to the turned text: R(angle) [[scale, shear], [0, flip]].
  FT_Matrix matrix{Fixed(c * horizontalScale_), Fixed(c * shear - s * flip), Fixed(s * horizontalScale_),
                   Fixed(s * shear + c * flip)};
  // The baseline's start: the ascent below the reference point along the turned cell.
  const double originX = x + metrics_.ascent * s, originY = y + metrics_.ascent * c;
  // A 24th of the em in 1/64 pixel: 1280 / 24 = 53 at 20 pixels per em. It thickens horizontally
  // only and leaves the advances alone.
  const FT_Pos strength =
      syntheticBold_ ? FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24 : 0;
  double pen = 0;
  for (wchar_t character : text) {
    const double advance = Advance(character) * horizontalScale_;
    const double gx = originX + pen * c, gy = originY - pen * s;
    // Bitmap rows grow downward but FreeType's y grows upward. The position is split into whole
    // pixels, added after rendering, and a fraction passed in the transform: 10.25 gives 10 and
    // 16/64.
    const double up = -gy;
    const double ix = std::floor(gx), iy = std::floor(up);
    FT_Vector delta{static_cast<FT_Pos>(std::lround((gx - ix) * 64)), static_cast<FT_Pos>(std::lround((up - iy) * 64))};
    // Has to follow Advance, which cleared the transform.
    FT_Set_Transform(face_, &matrix, &delta);
    const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<FT_ULong>(character));
    FT_GlyphSlot slot = face_->glyph;
    // Embedded bitmaps are refused, as only outlines can be turned, slanted and emboldened.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0 &&
        slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (strength != 0) FT_Outline_EmboldenXY(&slot->outline, strength, 0);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
        const FT_Bitmap& glyphBitmap = slot->bitmap;
        const int left = static_cast<int>(ix) + slot->bitmap_left;
        // For a baseline at row 18, iy is -18; a glyph reaching 14 rows above it starts at row 4.
        const int top = -static_cast<int>(iy) - slot->bitmap_top;
        // One bit per pixel, the highest bit leftmost. Only set bits are written, so overlapping
        // glyphs do not erase each other.
        for (unsigned row = 0; row < glyphBitmap.rows; ++row) {
          const unsigned char* bits = glyphBitmap.buffer + static_cast<std::ptrdiff_t>(row) * glyphBitmap.pitch;
          for (unsigned column = 0; column < glyphBitmap.width; ++column)
            if (bits[column / 8] & (0x80 >> (column % 8)))
              bitmap.setBlack(left + static_cast<int>(column), top + static_cast<int>(row));
        }
      }
    }
    pen += advance;
  }
  FT_Set_Transform(face_, nullptr, nullptr);
  if (request_.underline) DrawUnderline(bitmap, originX, originY, pen);
  return true;
}

// Samples the turned bar every half pixel in both directions, so that no holes appear at slanting
// angles. The length is the final pen position, already scaled.
void FreeTypeTextRenderer::DrawUnderline(MonoBitmap& bitmap, double originX, double originY,
                                         double length) const {
  const double angle = request_.escapement / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double flip = request_.flipped ? -1.0 : 1.0;
  const double perPixel = pixelsPerEm_ / face_->units_per_EM;
  const double thickness = std::max(1.0, std::round(face_->underline_thickness * perPixel));
  // The face gives the underline's centre below the baseline (a negative position).
  const double centre = face_->underline_position * perPixel;
  for (double along = 0; along < length; along += 0.5) {
    // A thickness of 1 gives samples at -0.25 and 0.25 around the centre.
    for (double across = -thickness / 2 + 0.25; across < thickness / 2; across += 0.5) {
      const double up = (centre + across) * flip;
      const double px = originX + along * c - up * s;
      const double py = originY - along * s - up * c;
      bitmap.setBlack(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
    }
  }
}
