/*
 * Draws text with FreeType into drawings of 0/1 cells, then damages, turns or converts them for
 * the recognition tests. A font path from FontPath goes to RenderText, which fills the cells and
 * one box per inked glyph. TurnClockwise, BrokenStrokes and RaggedEdges each take a drawing and
 * return a changed copy, so they can be chained, and the last two draw from the caller's
 * generator, so the same seed and order of calls repeat the same damage. ToPicture packs the cells
 * into a tiled picture, while WritePbm and ReadPbm carry them, without boxes, through a bitmap
 * file.
 */
#include "tests/textrec/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>

// The family must match a table entry exactly, and the file must open for reading. An unknown
// family and a font that is not installed both give an empty string, on which the tests skip.
std::string FontPath(const char* family) {
  static const struct {
    const char* family;
    const char* file;
  } fonts[] = {
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
      {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
      {"Liberation Sans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
      {"Liberation Serif", "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"},
      {"Liberation Mono", "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"},
      {"Nimbus Mono PS", "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf"},
  };
  for (const auto& f : fonts) {
    if (std::string(f.family) != family) continue;
    if (std::FILE* file = std::fopen(f.file, "rb")) {
      std::fclose(file);
      return f.file;
    }
  }
  return {};
}

Drawing RenderText(const std::string& fontPath, int pixelSize, const std::string& text,
                   int tracking, int margin) {
  Drawing d;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return d;
  FT_Face face;
  if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    return d;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
  // FreeType keeps these metrics in 1/64 pixel, so the shift by 6 leaves whole pixels. The
  // descender is negative below the baseline and is negated first: -576 gives 9.
  const int ascent = int(face->size->metrics.ascender >> 6);
  const int descent = int(-face->size->metrics.descender >> 6);
  int width = 0;
  for (char c : text) {
    FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_DEFAULT);
    width += int(face->glyph->advance.x >> 6) + tracking;
  }
  // The width was summed from advances loaded without the monochrome target used for drawing, so
  // the two may differ a little. One extra pixel size leaves room for that and for a last glyph
  // reaching past its advance.
  d.width = width + 2 * margin + pixelSize;
  d.height = ascent + descent + 2 * margin;
  d.cells.assign(std::size_t(d.width) * std::size_t(d.height), 0);
  int penX = margin;
  const int baseline = margin + ascent;
  for (char c : text) {
    FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)),
                 FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    const FT_GlyphSlot g = face->glyph;
    // The extremes start reversed so that the first black pixel sets all four. A glyph without
    // ink, such as a space, keeps xmax at -1 and gets no box.
    GlyphBox box{c, 1 << 30, -1, 1 << 30, -1};
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        // Monochrome bitmaps hold eight pixels a byte, leftmost in the highest bit: column 10 is
        // bit 5 of byte 1.
        const unsigned char byte = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + col / 8];
        if (((byte >> (7 - col % 8)) & 1) == 0) continue;
        const int x = penX + g->bitmap_left + int(col);
        const int y = baseline - g->bitmap_top + int(r);
        if (x < 0 || y < 0 || x >= d.width || y >= d.height) continue;
        d.at(x, y) = 1;
        box.xmin = std::min(box.xmin, x);
        box.xmax = std::max(box.xmax, x);
        box.ymin = std::min(box.ymin, y);
        box.ymax = std::max(box.ymax, y);
      }
    }
    if (box.xmax >= 0) d.boxes.push_back(box);
    penX += int(g->advance.x >> 6) + tracking;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return d;
}

Drawing TurnClockwise(const Drawing& d, int turns) {
  Drawing out = d;
  // Brings any count into 0 to 3, negative ones too: -1 becomes 3 turns.
  for (int t = 0; t < ((turns % 4) + 4) % 4; ++t) {
    Drawing in = out;
    out.width = in.height;
    out.height = in.width;
    out.cells.assign(in.cells.size(), 0);
    // (x, y) goes to (height - 1 - y, x).
    for (int y = 0; y < in.height; ++y) {
      for (int x = 0; x < in.width; ++x) {
        if (in.at(x, y)) out.at(in.height - 1 - y, x) = 1;
      }
    }
    for (GlyphBox& b : out.boxes) {
      // The old rows become columns counted from the other side, so ymax gives the new xmin: in a
      // height of 10, rows 2 to 5 become columns 4 to 7.
      b = GlyphBox{b.ch, in.height - 1 - b.ymax, in.height - 1 - b.ymin, b.xmin, b.xmax};
    }
  }
  return out;
}

TPicture* ToPicture(const Drawing& d) {
  TPicture* picture = AllocTPicture(std::uint32_t(d.height), std::uint32_t(d.width));
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      if (!d.cells[std::size_t(y) * std::size_t(d.width) + std::size_t(x)]) continue;
      TileSlot& slot = picture->rowDirectory[y / 32][x / 32];
      // A tile is allocated at its first black pixel, so wholly white tiles keep their white slot.
      if (SlotIsWhite(slot)) slot = TileAsSlot(AllocTPictureTile(picture, 0));
      // The row's word is written by bytes, so the leftmost pixel lands in the first byte whatever
      // the machine's byte order. For x = 42 that is tile column 1, byte 1, bit 5.
      auto* bytes = reinterpret_cast<unsigned char*>(&SlotTile(slot)->words[y % 32]);
      bytes[(x % 32) / 8] |= static_cast<unsigned char>(1u << (7 - x % 8));
    }
  }
  return picture;
}

bool WritePbm(const Drawing& d, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << d.width << " " << d.height << "\n";
  const int bytes = (d.width + 7) / 8;
  std::vector<unsigned char> row(static_cast<std::size_t>(bytes));
  for (int y = 0; y < d.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < d.width; ++x) {
      if (d.cells[std::size_t(y) * std::size_t(d.width) + std::size_t(x)]) {
        row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
    out.write(reinterpret_cast<const char*>(row.data()), bytes);
  }
  // Closing flushes the buffer, so a write that fails that late still turns the answer false.
  out.close();
  return bool(out);
}

Drawing ReadPbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Drawing d;
  in >> magic >> d.width >> d.height;
  // Exactly one whitespace byte separates the height from the pixel data; skipping more could
  // swallow data bytes that look like spaces.
  in.get();
  if (!in || magic != "P4" || d.width <= 0 || d.height <= 0 || d.width > 100000 ||
      d.height > 100000) {
    return {};
  }
  d.cells.assign(std::size_t(d.width) * std::size_t(d.height), 0);
  const int bytes = (d.width + 7) / 8;
  std::vector<unsigned char> row(static_cast<std::size_t>(bytes));
  for (int y = 0; y < d.height; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), bytes)) return {};
    for (int x = 0; x < d.width; ++x) {
      d.at(x, y) = (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
  }
  return d;
}

Drawing BrokenStrokes(const Drawing& d, std::mt19937& random) {
  Drawing out = d;
  // Reads the undamaged drawing, so a second cut is judged as if the first had not been made.
  const auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < d.width && y < d.height &&
           d.cells[std::size_t(y) * std::size_t(d.width) + std::size_t(x)] != 0;
  };
  for (const GlyphBox& b : d.boxes) {
    const int cuts = 1 + int(random() % 2);
    for (int i = 0; i < cuts; ++i) {
      const int gap = 1 + int(random() % 3);
      const bool rows = random() % 2 == 0;  // a band of rows cuts the upright strokes
      const int low = rows ? b.ymin : b.xmin, high = rows ? b.ymax : b.xmax;
      if (high - low + 1 < 3 * gap) continue;
      // Leaves at least gap pixels before the band and one after it. With low 10, high 29 and gap
      // 3, from lies in 13 to 26, and the band ends at 28 at the latest.
      const int from = low + gap + int(random() % unsigned(high - low + 1 - 2 * gap));
      // Only a stroke that crosses the band is cut: ink on both sides of it along the cut.
      for (int k = rows ? b.xmin : b.ymin; k <= (rows ? b.xmax : b.ymax); ++k) {
        const auto at = [&](int along) { return rows ? ink(k, along) : ink(along, k); };
        if (!at(from - 1) || !at(from + gap)) continue;
        for (int along = from; along < from + gap; ++along) {
          if (rows) {
            out.at(k, along) = 0;
          } else {
            out.at(along, k) = 0;
          }
        }
      }
    }
  }
  return out;
}

Drawing RaggedEdges(const Drawing& d, std::mt19937& random) {
  Drawing out = d;
  std::uniform_real_distribution<double> u(0, 1);
  // Outside the drawing counts as white. Reading the source instead of the copy keeps one flip
  // from making new edges for the next pixel.
  auto cell = [&](int x, int y) {
    return x < 0 || y < 0 || x >= d.width || y >= d.height
               ? 0
               : d.cells[std::size_t(y) * std::size_t(d.width) + std::size_t(x)];
  };
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const int v = cell(x, y);
      const bool edge = cell(x - 1, y) != v || cell(x + 1, y) != v || cell(x, y - 1) != v ||
                        cell(x, y + 1) != v;
      if (edge && u(random) < 0.2) out.at(x, y) = std::uint8_t(1 - v);
    }
  }
  const int specks = d.width * d.height / 1500;
  for (int i = 0; i < specks; ++i) {
    // The column stops one short of the last, so the second pixel of a speck at x + 1 stays
    // inside.
    const int x = int(random() % unsigned(d.width - 1)), y = int(random() % unsigned(d.height));
    out.at(x, y) = 1;
    if (random() % 2 == 0) out.at(x + 1, y) = 1;
  }
  return out;
}
