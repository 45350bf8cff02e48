// Colour separation: the model of colours given to named output images, the separated files'
// names, and the engine-driven preview drawn into a recording device context.
#include "image/colour_separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "image/colour_row_pixels.h"
#include "image/engine_wrappers.h"
#include "tests/image/colour_test_drawing.h"

namespace image_colour_separation_test {

namespace {

// Copies each image name into its own wstring in index order, so one comparison with a literal
// list checks both the names and their number.
std::vector<std::wstring> Names(const CColorSepData& model) {
  std::vector<std::wstring> names;
  for (int i = 0; i < model.imageCount(); ++i) names.emplace_back(model.ImageName(i));
  return names;
}

// Covers what Init leaves behind: images named "1", "2" and so on, a palette with one entry per
// colour, the pixel counts passed in, and no colour given to an image.
TEST(ColourSeparationModel, InitNamesImagesByNumberAndLeavesColoursFree) {
  const std::int32_t counts[4] = {10, 20, 30, 40};
  CColorSepData model;
  ASSERT_EQ(model.Init(4, 2, counts), 1);
  EXPECT_EQ(Names(model), (std::vector<std::wstring>{L"1", L"2"}));
  ASSERT_NE(model.palette(), nullptr);
  EXPECT_EQ(model.palette()->version, 0x300);
  EXPECT_EQ(model.palette()->entryCount, 4);
  EXPECT_EQ(model.palette()->entries.size(), 4u);
  // A colour within range that belongs to no image answers -1. A colour index out of range answers
  // 0, which is also the index of the first image, so a caller has to check the range before
  // relying on that answer.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(model.ImageOfColour(c), -1);
  EXPECT_EQ(model.PixelCount(3), 40);
  EXPECT_EQ(model.ImageName(2), nullptr);
  EXPECT_EQ(model.ImageName(-1), nullptr);

  // Out-of-range indices: the documented answers, nothing stored.
  EXPECT_EQ(model.ImageOfColour(4), 0);
  // The model has four colours and two images, so colour 4, colour -1 and image 2 are each just
  // past a valid end.
  EXPECT_EQ(model.SetImageOfColour(4, 0), 0);
  EXPECT_EQ(model.SetImageOfColour(-1, 0), 0);
  EXPECT_EQ(model.PixelCount(4), 0);
  EXPECT_EQ(model.ColourCountOfImage(2), 0);
  EXPECT_EQ(model.SetImageName(2, L"x"), 0);

  // Counts the palette block cannot hold are refused and leave an empty model.
  EXPECT_EQ(model.Init(257, 1, nullptr), 0);
  // The limits are 0 to 256 colours and no negative image count. The model was filled before these
  // calls, so the null palette after them shows that a refused Init also drops the earlier
  // contents.
  EXPECT_EQ(model.Init(-1, 1, nullptr), 0);
  EXPECT_EQ(model.Init(4, -1, nullptr), 0);
  EXPECT_EQ(model.palette(), nullptr);
  // The upper limit itself is accepted, and so are zero images. A null counts pointer gives pixel
  // counts of 0.
  ASSERT_EQ(model.Init(256, 0, nullptr), 1);
  EXPECT_EQ(model.palette()->entryCount, 256);
  EXPECT_EQ(model.PixelCount(0), 0) << "no counts given";

  // After Reset there are no colours, so even colour 0 is out of range and answers 0, not the -1
  // of a free colour.
  model.Reset();
  EXPECT_EQ(model.palette(), nullptr);
  EXPECT_EQ(model.ImageOfColour(0), 0);
}

// An empty or already used name is replaced by a number. The search starts at the current image
// count and goes upwards: with "3", "4" and "x" present, adding "x" tries 3, then 4, and settles
// on 5.
TEST(ColourSeparationModel, AddedImagesGetUniqueNames) {
  struct Case {
    std::vector<std::wstring> existing;
    std::wstring added;
    std::wstring expected;
  };
  const Case cases[] = {
      {{L"1", L"2", L"3"}, L"", L"4"},     // numbers start at the image count, 3, in use
      {{L"a", L"b", L"c"}, L"", L"3"},
      {{L"a", L"b", L"c"}, L"a", L"3"},    // a name in use is replaced the same way
      {{L"a", L"b", L"c"}, L"A", L"A"},    // names compare case-sensitively
      {{L"a", L"b", L"c"}, L"sky", L"sky"},
      {{L"3", L"4", L"x"}, L"x", L"5"},
  };
  for (const Case& c : cases) {
    CColorSepData model;
    // Init sets the number of images and gives them numbers as names, which the loop below then
    // overwrites with the names of the case.
    ASSERT_EQ(model.Init(8, int(c.existing.size()), nullptr), 1);
    for (int i = 0; i < int(c.existing.size()); ++i) ASSERT_EQ(model.SetImageName(i, c.existing[std::size_t(i)]), 1);
    std::wstring name = c.added;
    // AddImage works on the caller's string: on return it holds the name really used, which may
    // differ from the one asked for. The new image goes to the end of the list.
    ASSERT_EQ(model.AddImage(name), 1);
    EXPECT_EQ(name, c.expected);
    EXPECT_EQ(model.imageCount(), int(c.existing.size()) + 1);
    EXPECT_STREQ(model.ImageName(model.imageCount() - 1), c.expected.c_str());
  }

  // Images "1" to "511": every number that could be tried is in use.
  CColorSepData full;
  // Init itself names the images "1" to "511", so no SetImageName calls are needed to use up the
  // numbers.
  ASSERT_EQ(full.Init(1, 511, nullptr), 1);
  std::wstring name = L"7";
  // "7" is taken, so the search starts at the image count, 511, which is taken too, and it ends
  // there. The call fails and adds no image, yet the caller's string has already been changed to
  // the last number tried.
  EXPECT_EQ(full.AddImage(name), 0);
  EXPECT_EQ(full.imageCount(), 511);
  EXPECT_EQ(name, L"511");
}

// A colour belongs to one image at most. Giving it to another image moves it, so the counts of the
// two images change together.
TEST(ColourSeparationModel, ColourMovesBetweenImages) {
  CColorSepData model;
  ASSERT_EQ(model.Init(5, 2, nullptr), 1);
  ASSERT_EQ(model.SetImageOfColour(1, 1), 1);
  ASSERT_EQ(model.SetImageOfColour(3, 1), 1);

  // Colours 1 and 3 already belong to image 1, so only 0, 2 and 4 go to image 0. That makes the
  // counts 3 and 2.
  ASSERT_EQ(model.AssignFreeColours(0), 1);
  EXPECT_EQ((std::vector<int>{model.ImageOfColour(0), model.ImageOfColour(1), model.ImageOfColour(2),
                              model.ImageOfColour(3), model.ImageOfColour(4)}),
            (std::vector<int>{0, 1, 0, 1, 0}))
      << "colours of other images stay theirs";
  EXPECT_EQ(model.ColourCountOfImage(0), 3);
  EXPECT_EQ(model.ColourCountOfImage(1), 2);

  // Releasing image 0 sets its three colours back to -1 and leaves those of image 1 alone.
  ASSERT_EQ(model.ReleaseImageColours(0), 1);
  EXPECT_EQ(model.ColourCountOfImage(0), 0);
  EXPECT_EQ(model.ImageOfColour(0), -1);
  EXPECT_EQ(model.ImageOfColour(1), 1);

  // Unlike AssignFreeColours, this call also takes colours that another image holds, so image 1
  // drops from 2 to 0.
  ASSERT_EQ(model.AssignAllColours(0), 1);
  EXPECT_EQ(model.ColourCountOfImage(0), 5) << "taken over from image 1 too";
  EXPECT_EQ(model.ColourCountOfImage(1), 0);

  // With two images, -1 and 2 lie just outside the valid range. The count of 5 checked after the
  // loop shows that the refused calls changed nothing.
  for (int image : {-1, 2}) {
    EXPECT_EQ(model.AssignAllColours(image), 0);
    EXPECT_EQ(model.AssignFreeColours(image), 0);
    EXPECT_EQ(model.ReleaseImageColours(image), 0);
  }
  EXPECT_EQ(model.ColourCountOfImage(0), 5);
}

// The number of layer names decides the mode. With none, setup fails; with one, all images share
// it and perImageLayers is 0; with several, perImageLayers is 1 and imageLayers holds one index
// into layerNames per image.
TEST(ColourSeparationModel, ImagesTakeTheirDrawingLayer) {
  CColorSepData model;
  ASSERT_EQ(model.Init(4, 2, nullptr), 1);
  std::wstring text = L"unchanged";
  EXPECT_EQ(model.SetupImageLayers(), 0);
  EXPECT_EQ(model.ImageLayerName(0, text), 0) << "no layer names";

  model.layerNames().push_back(L"plan");
  EXPECT_EQ(model.SetupImageLayers(), 1);
  EXPECT_EQ(model.perImageLayers(), 0);
  for (int image : {0, 1}) {
    ASSERT_EQ(model.ImageLayerName(image, text), 1);
    EXPECT_EQ(text, L"plan");
  }
  EXPECT_EQ(model.ImageLayerName(2, text), 0);

  ASSERT_EQ(model.Init(4, 2, nullptr), 1);
  model.layerNames() = {L"0", L"roads", L"water"};
  ASSERT_EQ(model.SetupImageLayers(), 1);
  EXPECT_EQ(model.perImageLayers(), 1);
  // The value stored is a position in layerNames, not a layer name: index 2 of "0", "roads",
  // "water" gives "water".
  model.imageLayers()[1] = 2;
  ASSERT_EQ(model.ImageLayerName(1, text), 1);
  EXPECT_EQ(text, L"water");
  ASSERT_EQ(model.ImageLayerName(0, text), 1);
  EXPECT_EQ(text, L"0") << "every image starts on the first name";

  // The model had two images, so the new one has index 2. Its layer choice must be added along
  // with it, or the lookup below would have no entry to read.
  std::wstring added = L"new";
  ASSERT_EQ(model.AddImage(added), 1);
  ASSERT_EQ(model.ImageLayerName(2, text), 1) << "an added image gets a layer choice too";
  EXPECT_EQ(text, L"0");

  // Three names allow the choices 0 to 2. A choice of 3 is refused when the name is looked up, not
  // when it is stored.
  model.imageLayers()[1] = 3;
  EXPECT_EQ(model.ImageLayerName(1, text), 0) << "a choice past the names";
}

// The path is folder, image name, underscore, map name, dot and extension. The folder is joined as
// it stands, so it must already end in its separator, whether backslash or slash. The label is the
// same text without the folder.
TEST(ColourSeparationNames, SeparatedFilesGoIntoTheColourImagesFolder) {
  EXPECT_EQ(SeparatedImagePath(L"D:\\out\\", L"sky", L"map", L"tif"), L"D:\\out\\sky_map.tif");
  EXPECT_EQ(SeparatedImagePath(L"/maps/", L"Red", L"plan", L"png"), L"/maps/Red_plan.png");
  EXPECT_EQ(SeparatedImageLabel(L"sky", L"map", L"tif"), L"sky_map.tif");
}

// A device context that keeps what is drawn as one character per pixel: '.' untouched, 'F' the
// face colour, 'B' black, 'W' white, '?' any other colour.
class RecordingContext : public ClrSepDeviceContext {
 public:
  // Pixels start as '.', so counting that character later tells how much of the canvas was never
  // drawn on.
  RecordingContext(int width, int height) : width_(width), pixels_(std::size_t(width * height), '.') {}

  // Only colour 0 is recorded as black. A rectangle in another colour, white included, becomes
  // '?', because the preview is expected to draw white through DrawLine alone.
  void FillRectangle(const ClrSepRect& rect, std::uint32_t colour) override {
    Fill(rect, colour == 0 ? 'B' : '?');
  }
  // The end point x2 is not drawn, so a line from 5 to 8 sets pixels 5, 6 and 7. A line that is
  // not horizontal fails the test and leaves the canvas as it was.
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint32_t colour) override {
    ASSERT_EQ(y1, y2) << "the preview draws rows";
    for (int x = x1; x < x2; ++x) Set(x, y1, colour == 0xFFFFFF ? 'W' : '?');
  }
  void FillFace(const ClrSepRect& rect) override { Fill(rect, 'F'); }

  char At(int x, int y) const { return pixels_[std::size_t(y * width_ + x)]; }
  int Count(char c) const { return int(std::count(pixels_.begin(), pixels_.end(), c)); }

 private:
  // Right and bottom are exclusive, so a rectangle covers exactly its width times its height. The
  // pixel counts in the tests depend on this.
  void Fill(const ClrSepRect& rect, char c) {
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) Set(x, y, c);
  }
  // The assertion returns from this function before the write, so a stray pixel is reported as a
  // failure and never reaches memory outside the vector.
  void Set(int x, int y, char c) {
    ASSERT_TRUE(x >= 0 && x < width_ && y >= 0 && std::size_t(y * width_ + x) < pixels_.size())
        << "drawn outside the canvas at " << x << "," << y;
    pixels_[std::size_t(y * width_ + x)] = c;
  }
  int width_;
  std::vector<char> pixels_;
};

// A palette image of four colours split into one engine layer per colour, and a model of it.
class ColourPreviewTest : public ColourDrawingTest {
 protected:
  // A width that is not a multiple of 8 leaves a part-filled last byte in each row of a one-bit
  // image: 37 pixels need 5 bytes, with 5 bits used in the last.
  static constexpr int kWidth = 37, kHeight = 14;
  // Blocks of colours: the preview's fit of the image into an area of its size may move an edge
  // by a pixel, so only pixels inside a block are compared.
  static int ColourAt(int x, int y) { return (x / 6 + y / 4 + (x / 12) * (y / 4)) % 4; }
  // True if the pixel and its neighbours on all sides have the same colour. Neighbours beyond the
  // edge are clamped back onto the image, so border pixels can qualify. With blocks 6 wide, x = 5
  // in the top row fails, since x = 6 already has the next colour.
  static bool InsideBlock(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
        if (ColourAt(nx, ny) != ColourAt(x, y)) return false;
      }
    return true;
  }

  // The steps depend on each other: the image is attached before image_ can open it, and the
  // colours are counted before a layer is made for each. The use counts then fill a model of four
  // colours and two images.
  void SetUp() override {
    ColourDrawingTest::SetUp();
    const ZcDbObjectId entity = AddImage(PaletteImage(
        kWidth, kHeight, {{255, 255, 255}, {200, 0, 0}, {0, 0, 200}, {0, 150, 0}}, ColourAt), mapFile_.c_str());
    ASSERT_EQ(image_.Init(entity), 1);
    ASSERT_EQ(image_.CountImageColors(), 4);
    ASSERT_EQ(image_.CreateColorLayers(), 1);
    ASSERT_EQ(model_.Init(4, 2, image_.useCounts().data()), 1);
  }
  // Runs in the reverse order of the set-up: the preview goes first, then the colour layers it
  // draws from, and the drawing last. Some tests have already released the preview or never
  // installed it, so ReleasePreview must allow for that.
  void TearDown() override {
    ReleasePreview();
    image_.CloseColorLayers();
    ColourDrawingTest::TearDown();
  }

  // The palette index whose pixels engine layer `layer` holds.
  int PaletteIndexOfLayer(int layer) const { return image_.paletteIndices()[std::size_t(layer)]; }

  // The area (offset inside the canvas) is black and white only, and inside the colour blocks
  // white exactly where the predicate holds.
  void ExpectArea(const RecordingContext& canvas, const CDrawRasterImage& area,
                  const std::function<bool(int, int)>& white) {
    int compared = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Image coordinates are moved by the area's left and top edge: with area_, image pixel (0,
        // 0) is canvas pixel (5, 3).
        const char shown = canvas.At(area.rect.left + x, area.rect.top + y);
        ASSERT_TRUE(shown == 'W' || shown == 'B') << "at " << x << "," << y;
        // Pixels near a block edge are still checked for being black or white, but not for which
        // of the two.
        if (!InsideBlock(x, y)) continue;
        ++compared;
        ASSERT_EQ(shown, white(x, y) ? 'W' : 'B') << "at " << x << "," << y;
      }
    // Guards against a check that passes because almost every pixel was skipped: more than 172 of
    // the 518 pixels must have been compared.
    ASSERT_GT(compared, kWidth * kHeight / 3);
  }

  std::wstring mapFile_ = L"C:\\maps\\plan.png";
  CIsmColorImage image_;
  CColorSepData model_;
  // The image's own size, placed 5 to the right and 3 down. The canvases are 10 wider and 6 higher
  // than the image, so a margin remains on every side to show stray drawing.
  const CDrawRasterImage area_{{5, 3, 5 + kWidth, 3 + kHeight}};
};

TEST_F(ColourPreviewTest, ColourPreviewIsThatColoursPixelsWhiteOnBlack) {
  // The argument is the widest area the preview can draw, so it has to be at least the width of
  // the areas used below.
  ASSERT_EQ(InstallPreview(kWidth), 1);
  for (int layer = 0; layer < 4; ++layer) {
    SCOPED_TRACE(layer);
    RecordingContext canvas(kWidth + 10, kHeight + 6);
    ASSERT_EQ(PreviewColour(area_, &canvas, &model_, layer), 1);
    // Layer numbers need not follow the palette order, so the expected colour is looked up through
    // PaletteIndexOfLayer and not taken to be the layer number.
    ExpectArea(canvas, area_, [&](int x, int y) { return ColourAt(x, y) == PaletteIndexOfLayer(layer); });
    // The canvas has 47 x 20 = 940 pixels and the area 37 x 14 = 518, so 422 must stay untouched.
    EXPECT_EQ(canvas.Count('.'), (kWidth + 10) * (kHeight + 6) - kWidth * kHeight)
        << "nothing outside the area";
    EXPECT_EQ(canvas.Count('?'), 0);

    // The engine shows the image's pixels up to its last row and column exclusive; an area of
    // that size is a copy, pixel for pixel.
    const CDrawRasterImage exact{{2, 1, 2 + kWidth - 1, 1 + kHeight - 1}};
    // This area is 36 x 13, one less than the image each way. No scaling takes place, so every
    // pixel can be compared, block edges included.
    RecordingContext copy(kWidth + 10, kHeight + 6);
    ASSERT_EQ(PreviewColour(exact, &copy, &model_, layer), 1);
    for (int y = 0; y < kHeight - 1; ++y)
      for (int x = 0; x < kWidth - 1; ++x)
        ASSERT_EQ(copy.At(2 + x, 1 + y), ColourAt(x, y) == PaletteIndexOfLayer(layer) ? 'W' : 'B')
            << "at " << x << "," << y;
  }
}

TEST_F(ColourPreviewTest, ImagePreviewShowsAllItsColours) {
  ASSERT_EQ(InstallPreview(kWidth), 1);
  // The colour index in the model is also the engine layer number. Image 0 therefore shows layers
  // 1 and 3 together, and a pixel is white if either one holds it.
  ASSERT_EQ(model_.SetImageOfColour(1, 0), 1);
  ASSERT_EQ(model_.SetImageOfColour(3, 0), 1);
  RecordingContext canvas(kWidth + 10, kHeight + 6);
  ASSERT_EQ(PreviewImageColours(area_, &canvas, &model_, 0), 1);
  ExpectArea(canvas, area_, [&](int x, int y) {
    return ColourAt(x, y) == PaletteIndexOfLayer(1) || ColourAt(x, y) == PaletteIndexOfLayer(3);
  });

  // An image without colours, and a colour whose layer is empty: black rectangles.
  RecordingContext empty(kWidth + 10, kHeight + 6);
  ASSERT_EQ(PreviewImageColours(area_, &empty, &model_, 1), 1);
  EXPECT_EQ(empty.Count('B'), kWidth * kHeight) << "an image without colours";

  // A fifth layer of the image's size that nothing was drawn into.
  ASSERT_EQ(SelectImageSlot(4), 0);
  // Slots 0 to 3 hold the four colour layers, so the extra layer takes slot 4. The fixture does
  // not know about it, and this test has to close it.
  ASSERT_EQ(ReditCreateLayer(4, kWidth, kHeight, image_.dpi(), image_.dpi()), 0);
  CColorSepData five;
  // model_ has only four colours and would refuse colour 4, so a model of five is used for this
  // call.
  ASSERT_EQ(five.Init(5, 1, nullptr), 1);
  RecordingContext erased(kWidth + 10, kHeight + 6);
  // The result is kept and asserted only after the layer is closed, because a failing ASSERT would
  // leave the test at once with slot 4 still open. The close call takes no slot number, so slot 4
  // is selected again first.
  const int shown = PreviewColour(area_, &erased, &five, 4);
  ASSERT_EQ(SelectImageSlot(4), 0);
  ASSERT_EQ(ReditCloseLayer(), 0);
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(erased.Count('B'), kWidth * kHeight) << "an empty layer";
}

// Each refusal returns 0 before anything is drawn. One canvas serves all of them, so a single
// count at the end covers every case.
TEST_F(ColourPreviewTest, RefusedPreviewsDrawNothing) {
  RecordingContext canvas(kWidth + 10, kHeight + 6);
  EXPECT_EQ(PreviewColour(area_, &canvas, &model_, 0), 0) << "not installed";
  EXPECT_EQ(InstallPreview(-1), 0);

  // The run buffer is one pixel too narrow for the 37-pixel area, which is the smallest excess
  // that must be refused.
  ASSERT_EQ(InstallPreview(kWidth - 1), 1);
  EXPECT_EQ(PreviewColour(area_, &canvas, &model_, 0), 0) << "area wider than the run buffer";
  ReleasePreview();

  // With a preview that fits installed, each of the calls below fails for its one bad argument: a
  // colour outside 0 to 3, a missing model or context, or an image index past the two that exist.
  ASSERT_EQ(InstallPreview(kWidth), 1);
  EXPECT_EQ(PreviewColour(area_, &canvas, &model_, -1), 0);
  EXPECT_EQ(PreviewColour(area_, &canvas, &model_, 4), 0);
  EXPECT_EQ(PreviewColour(area_, &canvas, nullptr, 0), 0);
  EXPECT_EQ(PreviewColour(area_, nullptr, &model_, 0), 0);
  EXPECT_EQ(PreviewImageColours(area_, &canvas, &model_, 2), 0);
  EXPECT_EQ(FillPreviewFace(area_, nullptr), 0);
  EXPECT_EQ(canvas.Count('.'), (kWidth + 10) * (kHeight + 6));

  ASSERT_EQ(FillPreviewFace(area_, &canvas), 1);
  EXPECT_EQ(canvas.Count('F'), kWidth * kHeight);

  // Released: a redraw of the engine no longer reaches the preview.
  ASSERT_EQ(PreviewColour(area_, &canvas, &model_, 0), 1);
  ReleasePreview();
  RecordingContext after(kWidth + 10, kHeight + 6);
  ReditForegroundRedraw();
  EXPECT_EQ(PreviewColour(area_, &after, &model_, 0), 0);
  EXPECT_EQ(after.Count('.'), (kWidth + 10) * (kHeight + 6));

  // Empties the transcript so that the comparison below sees only the message of the next call.
  transcript.take();
  EXPECT_EQ(ClrSepDrawingInitializer(nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(transcript.take(), "Error: DrawingInitializer() Context is NULL\n");
}

// A bilevel TIFF as netpbm's converter (on libtiff) reads it: size and rows of bits, 1 black.
struct Bilevel {
  int width = 0, height = 0;
  std::string bits;
  // Rows are padded to whole bytes and the leftmost pixel is the highest bit. With a width of 37 a
  // row takes 5 bytes, so pixel (10, 1) is in byte 5 + 1 = 6 under mask 0x20.
  bool Black(int x, int y) const {
    const int rowBytes = (width + 7) / 8;
    return (std::uint8_t(bits[std::size_t(y * rowBytes + x / 8)]) & (0x80 >> (x % 8))) != 0;
  }
};

// Returns false if the converter gives no output, if the header is not P4, or if the data is not
// exactly the padded rows. A missing file ends up here too, as empty output.
bool ReadBilevelTiff(const std::string& path, Bilevel& out) {
  FILE* pipe = popen(("tifftopnm '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  int consumed = 0;
  if (std::sscanf(text.c_str(), "P4 %d %d%n", &out.width, &out.height, &consumed) != 2) return false;
  // One whitespace character separates the height from the pixel data. Only that one is skipped,
  // since a data byte may itself have the value of a space or newline.
  out.bits = text.substr(std::size_t(consumed) + 1);
  return out.bits.size() == std::size_t((out.width + 7) / 8 * out.height);
}

// The four-colour map of the preview tests, its file in a folder of its own.
class SeparatedFilesTest : public ColourPreviewTest {
 protected:
  // The path has to be set before the base SetUp runs, because that is where the image is attached
  // under mapFile_. The separated files are then written to the same folder.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "separation-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    mapFile_ = std::wstring(folder_.begin(), folder_.end()) + L"/plan.png";
    ColourPreviewTest::SetUp();
    ASSERT_EQ(image_.folder() + L"plan.png", mapFile_);
    std::int32_t format = 10;
    ASSERT_EQ(image_.SetOutputNames(format), 1);
    ASSERT_EQ(image_.outputExtension(), L"tif");
  }
  void TearDown() override {
    ColourPreviewTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(SeparatedFilesTest, EachOutputImageHoldsThePixelsOfItsColours) {
  if (std::system("command -v tifftopnm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "netpbm's tifftopnm is not installed";
  // Copies the colours found in the image into the model's palette, which Init left without them.
  // The loop below checks each entry against the image.
  ASSERT_EQ(FillSeparationColors(image_, model_), 1);
  for (int c = 0; c < 4; ++c) {
    const Ztil::RgbColor colour = ColourOfWord(image_.colours()[std::size_t(c)]);
    const ClrSepPaletteEntry& entry = model_.palette()->entries[std::size_t(c)];
    EXPECT_EQ((std::vector<int>{entry.red, entry.green, entry.blue, entry.flags}),
              (std::vector<int>{colour.red, colour.green, colour.blue, 0}));
  }

  // Red takes one colour, Blue two; the first colour goes nowhere.
  ASSERT_EQ(model_.SetImageName(0, L"Red"), 1);
  ASSERT_EQ(model_.SetImageName(1, L"Blue"), 1);
  ASSERT_EQ(model_.SetImageOfColour(1, 0), 1);
  ASSERT_EQ(model_.SetImageOfColour(2, 1), 1);
  ASSERT_EQ(model_.SetImageOfColour(3, 1), 1);
  ASSERT_EQ(MakeSeparationLayers(model_), 1);
  ZcDbLayerTable* table = nullptr;
  ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLayerTable(table, ZcDb::kForRead), Zcad::eOk);
  EXPECT_TRUE(table->has(L"Red"));
  EXPECT_TRUE(table->has(L"Blue"));
  table->close();

  // The last argument is the layer mode. Mode 2 puts each attached image on the layer that bears
  // the image's own name.
  ASSERT_EQ(image_.WriteSeparatedImages(model_, 10, 2), 1);
  const struct {
    const char* file;
    std::vector<int> layers;
  } outputs[] = {{"/Red_plan.tif", {1}}, {"/Blue_plan.tif", {2, 3}}};
  for (const auto& output : outputs) {
    SCOPED_TRACE(output.file);
    Bilevel written;
    ASSERT_TRUE(ReadBilevelTiff(folder_ + output.file, written));
    ASSERT_EQ(written.width, kWidth);
    ASSERT_EQ(written.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool expected = false;
        // Layers of one output image are combined with OR, so Blue is black wherever colour 2 or 3
        // stands, and white on the pixels of colours 0 and 1.
        for (int layer : output.layers) expected |= ColourAt(x, y) == PaletteIndexOfLayer(layer);
        ASSERT_EQ(written.Black(x, y), expected) << "at " << x << "," << y;
      }
  }
  // "1" was the default name of the first image before it became Red, so no file may appear under
  // it.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/1_plan.tif"));

  // The last one attached: Blue's file on its layer.
  ZcDbObjectId last;
  ASSERT_EQ(GetLastEntityId(last), 0);
  ZcDbRasterImage* attached = nullptr;
  ASSERT_EQ(zcdbOpenObject(attached, last, ZcDb::kForRead), Zcad::eOk);
  // Both ids are copied out while the entity is open, since the pointer is not to be used after
  // close.
  const ZcDbObjectId layerId = attached->layerId(), definitionId = attached->imageDefId();
  attached->close();
  ZcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(zcdbOpenObject(layer, layerId, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(layer->name(), L"Blue");
  layer->close();
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForRead), Zcad::eOk);
  const std::string blue = folder_ + "/Blue_plan.tif";
  EXPECT_EQ(std::wstring(definition->activeFileName()), std::wstring(blue.begin(), blue.end()));
  definition->close();
}

// Joined to the folder, this name would give a path in the parent folder. The whole call must
// fail, write nothing there and name the file in its message.
TEST_F(SeparatedFilesTest, ANameLeadingOutOfTheFolderIsNotWritten) {
  ASSERT_EQ(model_.SetImageName(0, L"../escaped"), 1);
  ASSERT_EQ(model_.SetImageOfColour(1, 0), 1);
  transcript.take();
  EXPECT_EQ(image_.WriteSeparatedImages(model_, 10, 2), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_).parent_path() / "escaped_plan.tif"));
  EXPECT_NE(transcript.take().find("escaped_plan.tif"), std::string::npos) << "the user is told which file";
}

// Three modes for one output image: 2 takes the image's own name, 3 the layer chosen for it in the
// model, and 1 the layer name in the current image record.
TEST_F(SeparatedFilesTest, TheLayerModeChoosesTheAttachedImagesLayer) {
  ASSERT_NE(CurrentImageRecord, nullptr);
  // The record is shared beyond this test, so its layer name is copied before it is overwritten
  // and put back at the end.
  const std::wstring configured = CurrentImageRecord->imageLayerName;
  std::wcscpy(CurrentImageRecord->imageLayerName, L"scans");
  model_.layerNames() = {L"0", L"roads"};
  ASSERT_EQ(model_.SetupImageLayers(), 1);
  // Choice 1 is "roads". It differs from the default choice "0", so mode 3 cannot pass by falling
  // back to the first name.
  model_.imageLayers()[0] = 1;
  ASSERT_EQ(model_.SetImageName(0, L"Red"), 1);
  ASSERT_EQ(model_.SetImageOfColour(1, 0), 1);
  const struct {
    std::int32_t mode;
    const wchar_t* layer;
  } cases[] = {{2, L"Red"}, {3, L"roads"}, {1, L"scans"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(image_.WriteSeparatedImages(model_, 10, c.mode), 1);
    ZcDbObjectId last;
    ASSERT_EQ(GetLastEntityId(last), 0);
    ZcDbEntity* attached = nullptr;
    ASSERT_EQ(zcdbOpenObject(attached, last, ZcDb::kForRead), Zcad::eOk);
    const ZcDbObjectId layerId = attached->layerId();
    attached->close();
    ZcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(zcdbOpenObject(layer, layerId, ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(layer->name(), c.layer);
    layer->close();
  }
  std::wcscpy(CurrentImageRecord->imageLayerName, configured.c_str());
}

}  // namespace

}  // namespace image_colour_separation_test
