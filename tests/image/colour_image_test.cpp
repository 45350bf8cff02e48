// Colour images: pixel access to packed rows, counting the colours in use, one engine layer per
// colour holding exactly that colour's pixels, output names and the unlocked layers.
#include "image/colour_image.h"

#include <gtest/gtest.h>

#include <set>

#include "frame/image_slots.h"
#include "image/colour_row_pixels.h"
#include "platform/host/database/symbol_tables.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/image/colour_test_drawing.h"

namespace image_colour_image_test {

namespace {

// The same accessor is tried at each depth through fixed byte arrays, so the exact bit and byte
// positions are pinned and not just a round trip through get and put.
TEST(RowPixelAccessor, ReadsAndWritesEachDepth) {
  const Ztil::RgbColor red(200, 10, 20, 255);
  Ztil::RgbColor palette[256];
  palette[3] = red;

  // One bit per pixel, most significant first: black and white colour words.
  std::uint8_t bits[2] = {0x40, 0x01};
  // 0x40 is 0100 0000, so pixel 1 is the set bit of the first byte. 0x01 in the second byte is
  // pixel 8 + 7 = 15.
  RowPixelAccessor one(1, false);
  EXPECT_EQ(one.get(bits, 1), BlackWord());
  EXPECT_EQ(one.get(bits, 0), WhiteWord());
  EXPECT_EQ(one.get(bits, 15), BlackWord());
  EXPECT_EQ(one.getColor(bits, 1, palette), BlackWord()) << "a bit reads as its pixel's colour";
  one.put(bits, 9, BlackWord());
  // A colour that is not black clears the bit. Pixel 9 sets 0x40 in the second byte and red at
  // pixel 15 removes the old 0x01, which leaves 0x40.
  one.put(bits, 15, ColourWord(red));
  EXPECT_EQ(bits[1], 0x40);

  // Bytes: the index, or the palette's colour of it.
  std::uint8_t bytes[4] = {0, 3, 0, 0};
  EXPECT_EQ(RowPixelAccessor(8, false).get(bytes, 1), 3u);
  EXPECT_EQ(RowPixelAccessor(8, false).getColor(bytes, 1, palette), 3u);
  EXPECT_EQ(RowPixelAccessor(8, true).getColor(bytes, 1, palette), ColourWord(red));
  // Even with a palette, put stores the low byte of its value as the index and does not look for a
  // colour: 0x1234 becomes 0x34.
  RowPixelAccessor(8, true).put(bytes, 2, 0x1234);
  EXPECT_EQ(bytes[2], 0x34);

  // Any other depth: colour words, bytes red, green, blue, alpha.
  std::uint8_t words[8] = {};
  // Depth 24 still takes four bytes per pixel, so pixel 1 starts at byte 4 and its alpha is byte
  // 7.
  RowPixelAccessor thirtyTwo(24, false);
  thirtyTwo.put(words, 1, ColourWord(red));
  EXPECT_EQ(words[4], 200);
  EXPECT_EQ(words[5], 10);
  EXPECT_EQ(words[7], 255);
  EXPECT_EQ(ColourOfWord(thirtyTwo.get(words, 1)), red);

  // From data models.
  EXPECT_TRUE(RowPixelAccessor(Ztil::RgbPaletteModel()).hasPalette());
  EXPECT_EQ(RowPixelAccessor(Ztil::RgbModel()).bitsPerPixel(), 32);
  EXPECT_FALSE(RowPixelAccessor(Ztil::BitonalModel()).hasPalette());
}

TEST(ColourLayerRows, PackedRowsRoundUpToWholeWordsAndOneMore) {
  // The three values agree with (width + 31) / 8 in integer division: 64 / 8 = 8, 32 / 8 = 4 and
  // 63 / 8 = 7. The result is therefore not always a multiple of four.
  EXPECT_EQ(PackedColourRowBytes(33), 8);
  EXPECT_EQ(PackedColourRowBytes(1), 4);
  EXPECT_EQ(PackedColourRowBytes(32), 7);
}

using ColourImageTest = ColourDrawingTest;

TEST_F(ColourImageTest, InitReadsTheDefinitionAndTheImage) {
  std::vector<Ztil::RgbColor> entries(40, Ztil::RgbColor(1, 2, 3));
  // All 40 entries are equal and only index 0 is used, so a count of 40 can come only from the
  // palette's size, not from distinct or used colours.
  const ZcDbObjectId entity = AddImage(PaletteImage(30, 20, entries, [](int, int) { return 0; }));
  CIsmColorImage image;
  ASSERT_EQ(image.Init(entity), 1);
  EXPECT_EQ(image.colourCount(), 40) << "a palette image starts with its palette's size";
  EXPECT_EQ(image.paletteSize(), 40);
  EXPECT_EQ(image.width(), 30);
  EXPECT_EQ(image.height(), 20);
  EXPECT_EQ(image.bitsPerPixel(), 8);
  EXPECT_EQ(image.organization(), 1);
  EXPECT_EQ(image.folder(), L"C:\\maps\\");
  EXPECT_EQ(image.fileName(), L"plan.png");
  EXPECT_NEAR(image.dpi(), 200, 1e-9);
  EXPECT_EQ(image.definitionId(), definitionId);

  // The image is closed again: the definition opens for write.
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
  definition->close();
}

TEST_F(ColourImageTest, FailuresAnswerZeroWithTheirMessages) {
  CIsmColorImage image;
  EXPECT_EQ(image.Init(ZcDbObjectId()), 0);
  EXPECT_NE(transcript.take().find(" Can't open NULL image def\n"), std::string::npos);
  // The failed Init above leaves the object as if Init had never been called, which is what this
  // message reports.
  EXPECT_EQ(image.OpenReadImage(), 0);
  EXPECT_NE(transcript.take().find(" _openReadImage - Init() not called\n"), std::string::npos);

  // A definition whose file is missing: the image cannot be opened, and nothing stays open.
  const ZcDbObjectId entity = AddImage(nullptr, L"/nonexistent/missing.png");
  EXPECT_EQ(image.Init(entity), 0);
  EXPECT_NE(transcript.take().find(" _openReadImage - Can't open image (IeImg)\n"), std::string::npos);
  EXPECT_EQ(image.ReduceColors(16), 0);
  EXPECT_NE(transcript.take().find(" Can't open image (IeImg)\n"), std::string::npos);
  ZcDbRasterImageDef* definition = nullptr;
  // Opening for write would fail if one of the failed calls above still held the definition open.
  ASSERT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
  definition->close();
}

TEST_F(ColourImageTest, PaletteImageCountsOnlyTheEntriesInUse) {
  std::vector<Ztil::RgbColor> entries;
  // Red is the index itself, so no two entries are equal and each index stands for one colour.
  for (int i = 0; i < 256; ++i) entries.emplace_back(std::uint8_t(i), std::uint8_t(255 - i), 7);
  // Indices 200, 7 and 31, used 10, 20 and 30 times.
  const ZcDbObjectId entity = AddImage(PaletteImage(10, 6, entries, [](int x, int y) {
    // n numbers the 60 pixels row by row: 0 to 9 take index 200, 10 to 29 index 7 and 30 to 59
    // index 31.
    const int n = y * 10 + x;
    return n < 10 ? 200 : n < 30 ? 7 : 31;
  }));
  CIsmColorImage image;
  ASSERT_EQ(image.Init(entity), 1);
  ASSERT_EQ(image.CountImageColors(), 3);
  EXPECT_EQ(image.paletteSize(), 256);
  const int expected[3][2] = {{7, 20}, {31, 30}, {200, 10}};  // palette order
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image.paletteIndices()[i], expected[i][0]);
    EXPECT_EQ(image.useCounts()[i], expected[i][1]);
    EXPECT_EQ(image.colours()[i], ColourWord(entries[std::size_t(expected[i][0])]));
  }
}

TEST_F(ColourImageTest, TrueColourCountingStopsAt260Colours) {
  // 1000 colours, one per pixel, then the first colour again.
  const ZcDbObjectId many = AddImage(RgbImage(50, 21, [](int x, int y) {
    const int n = (y * 50 + x) % 1000;
    // The remainder and the quotient by 256 keep all 1000 values of n distinct: n = 259 gives (3,
    // 1, 9).
    return Ztil::RgbColor(std::uint8_t(n % 256), std::uint8_t(n / 256), 9);
  }));
  CIsmColorImage image;
  ASSERT_EQ(image.Init(many), 1);
  EXPECT_EQ(image.CountImageColors(), 260);
  EXPECT_EQ(image.paletteSize(), 260);
  for (int i = 0; i < 260; ++i) {
    EXPECT_EQ(image.useCounts()[std::size_t(i)], 1) << "the scan stopped at the 260th colour";
    EXPECT_EQ(image.colours()[std::size_t(i)],
              ColourWord(Ztil::RgbColor(std::uint8_t(i % 256), std::uint8_t(i / 256), 9)));
  }

  // Few colours: each counted with its uses, in the order first seen.
  const ZcDbObjectId few = AddImage(RgbImage(4, 3, [](int x, int) {
    return x < 2 ? Ztil::RgbColor(5, 5, 5) : Ztil::RgbColor(250, 0, 0, 128);
  }));
  // The same object is initialised again, so the 260 colours of the image before must not show in
  // the new counts.
  ASSERT_EQ(image.Init(few), 1);
  EXPECT_EQ(image.CountImageColors(), 2);
  // Two of the four columns over three rows make 6 pixels. The other colour's alpha of 128 must
  // survive in its colour word.
  EXPECT_EQ(image.useCounts()[0], 6);
  EXPECT_EQ(image.colours()[1], ColourWord(Ztil::RgbColor(250, 0, 0, 128)));

  // A bitonal image is two colours without counting.
  Ztil::ImagePixel clear(Ztil::kPixelBit1);
  const ZcDbObjectId bitonal =
      AddImage(std::make_unique<Ztil::Image>(Ztil::Size(9, 9), Ztil::BitonalModel(), clear));
  ASSERT_EQ(image.Init(bitonal), 1);
  EXPECT_EQ(image.CountImageColors(), 2);
}

// Each colour's layer holds exactly the pixels of that colour, read back row by row from the
// engine.
TEST_F(ColourImageTest, EachColourGoesToItsOwnLayer) {
  const Ztil::RgbColor colours[4] = {{255, 255, 255}, {200, 0, 0}, {0, 0, 200}, {0, 150, 0}};
  auto colourAt = [](int x, int y) { return (x * 7 + y * 3 + (x * y) % 5) % 4; };
  for (bool palette : {false, true}) {
    SCOPED_TRACE(palette);
    // 33 pixels go one past a 32-bit word, so the last column is read from the second word of the
    // row buffer.
    const int width = 33, height = 12;
    const ZcDbObjectId entity =
        palette ? AddImage(PaletteImage(width, height, {colours[0], colours[1], colours[2], colours[3]}, colourAt))
                : AddImage(RgbImage(width, height, [&](int x, int y) { return colours[colourAt(x, y)]; }));
    CIsmColorImage image;
    ASSERT_EQ(image.Init(entity), 1);
    ASSERT_EQ(image.CountImageColors(), 4);
    ASSERT_EQ(image.CreateColorLayers(), 1);
    for (int c = 0; c < 4; ++c) {
      ASSERT_EQ(SelectImageSlot(c), 0);
      reditStatus status{};
      ASSERT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
      EXPECT_EQ(status.WIDTH, width);
      EXPECT_EQ(status.HEIGHT, height);
      // Layer c belongs to position c of the counted colours, and that order differs by model. A
      // palette image counts in palette order. The RGB image counts in the order first seen: row 0
      // starts with colours 0, 3, 2, 1, so its layer 1 is green where the palette's layer 1 is
      // red.
      const Ztil::RgbColor layerColour = palette ? colours[image.paletteIndices()[std::size_t(c)]]
                                                 : ColourOfWord(image.colours()[std::size_t(c)]);
      for (int y = 0; y < height; ++y) {
        std::uint32_t words[2] = {};
        reditRowWords row{y, words};
        ASSERT_EQ(RasterEdit(kReditReadRowWords, &row), 0);
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(BitSet(reinterpret_cast<const std::uint8_t*>(words), x),
                    colours[colourAt(x, y)] == layerColour)
              << "colour " << c << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(image.CloseColorLayers(), 1);
    ASSERT_EQ(SelectImageSlot(0), 0);
    reditStatus status{};
    ASSERT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
    EXPECT_EQ(status.WIDTH, 0) << "the layers are closed";
  }
}

TEST_F(ColourImageTest, OutputNamesTakeTheBitonalTablesExtension) {
  // The name has two dots, so the base name shows that only the last extension is taken off.
  const ZcDbObjectId entity = AddImage(RgbImage(2, 2, [](int, int) { return Ztil::RgbColor(); }),
                                       L"/maps/plan.v2.png");
  CIsmColorImage image;
  ASSERT_EQ(image.Init(entity), 1);
  struct Case {
    std::int32_t format, expectedFormat;
    // Formats 6, 22 and 10 are kept, while 14 and 0 are replaced by 22 and so get its extension.
    const wchar_t* extension;
  } cases[] = {{6, 6, L"cg4"}, {22, 22, L"tif"}, {10, 10, L"tif"}, {14, 22, L"tif"}, {0, 22, L"tif"}};
  for (const Case& c : cases) {
    // SetOutputNames writes the format it settled on back into its argument, hence the copy.
    std::int32_t format = c.format;
    EXPECT_EQ(image.SetOutputNames(format), 1);
    EXPECT_EQ(format, c.expectedFormat);
    EXPECT_EQ(image.outputExtension(), c.extension);
    EXPECT_EQ(image.outputBaseName(), L"plan.v2");
  }
}

TEST_F(ColourImageTest, SeparatedImageIsAttachedOverTheColourImage) {
  const ZcDbObjectId entity = AddImage(RgbImage(20, 10, [](int, int) { return Ztil::RgbColor(); }));
  ZcDbRasterImage* colour = nullptr;
  ASSERT_EQ(zcdbOpenObject(colour, entity, ZcDb::kForWrite), Zcad::eOk);
  // A 20 by 10 image placed at two units per pixel, away from the origin, so that the position and
  // both vectors can be recognised on the attached image.
  ASSERT_EQ(colour->setOrientation(ZcGePoint3d(5, 7, 0), ZcGeVector3d(40, 0, 0), ZcGeVector3d(0, 20, 0)),
            Zcad::eOk);
  colour->close();
  CIsmColorImage image;
  ASSERT_EQ(image.Init(entity), 1);
  const std::string file = std::string(JOV_TEST_DATA_DIR) + "/image/plan_a.tif";
  ASSERT_EQ(image.AttachSeparatedImage(std::wstring(file.begin(), file.end()).c_str(), L"Red"), 1);

  ZcDbObjectId attached;
  ASSERT_EQ(GetLastEntityId(attached), 0);
  // Without this check the source image itself would pass the orientation checks below, if nothing
  // had been attached.
  ASSERT_NE(attached, entity);
  ZcDbRasterImage* separated = nullptr;
  ASSERT_EQ(zcdbOpenObject(separated, attached, ZcDb::kForRead), Zcad::eOk);
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  separated->getOrientation(origin, u, v);
  EXPECT_EQ(origin, ZcGePoint3d(5, 7, 0));
  EXPECT_EQ(u, ZcGeVector3d(40, 0, 0));
  EXPECT_EQ(v, ZcGeVector3d(0, 20, 0));
  EXPECT_TRUE(separated->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
  EXPECT_FALSE(separated->isClipped());
  // The id is taken while the image is still open, since the pointer must not be used after
  // close().
  const ZcDbObjectId layerId = separated->layerId();
  separated->close();
  ZcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(zcdbOpenObject(layer, layerId, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(layer->name(), L"Red");
  layer->close();
}

TEST_F(ColourImageTest, UnlockedLayersAreListedInTableOrder) {
  MakeLayer(L"Red", 1);
  MakeLayer(L"Locked", 2);
  MakeLayer(L"Blue", 5);
  ZcDbLayerTable* table = nullptr;
  ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLayerTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(table->getAt(L"Locked", layer, ZcDb::kForWrite), Zcad::eOk);
  // The record stays open by itself, so the table can be closed before the layer is locked.
  table->close();
  layer->setIsLocked(true);
  layer->close();

  // The name already in the list must stay in front: the function appends and does not clear.
  std::vector<std::wstring> names{L"kept"};
  ASSERT_EQ(ListUnlockedLayerNames(names), 1);
  // Table order is not alphabetical order, in which Blue would come before Red. Layer 0 is there
  // without being made here.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"0", L"Red", L"Blue"}));
}

}  // namespace

}  // namespace image_colour_image_test
