// The writer of recognised strings on a drawing of the host stand-in: one TEXT per string that
// has text, turned by the pass's orientation, on the current layer in the layer's colour; the
// heights and corners of the written strings come back in drawing units.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/image_record.h"
#include "frame/pixel_coordinates.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/document_drawing_fixture.h"
#include "textrec/text_entity_writer.h"

namespace textrec_app_text_entity_writer_test {

namespace {

struct WrittenText {
  std::wstring text;
  double rotation = -1;
  bool hasColor = false;
};

class TextEntityWriter : public DocumentDrawingTest {
 protected:
  std::vector<WrittenText> Texts() {
    std::vector<WrittenText> texts;
    ForEachEntityList([&](const zds_name, const resbuf* list) {
      WrittenText t;
      bool isText = false;
      for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype == RTDXF0) isText = std::wstring(item->resval.rstring) == L"TEXT";
        if (item->restype == 1) t.text = item->resval.rstring;
        if (item->restype == 50) t.rotation = item->resval.rreal;
        if (item->restype == 62) t.hasColor = true;
      }
      if (isText) texts.push_back(t);
    });
    return texts;
  }

  TranscriptCapture transcript_;
};

TEST_F(TextEntityWriter, EveryStringWithTextBecomesATextAtThePassOrientation) {
  char first[] = "Gate 18", empty[] = "", last[] = "Road";
  char* strings[] = {first, empty, last};
  double heights[] = {30, 40, 60};
  geoPoint corners[] = {{10, 20}, {30, 40}, {50, 60}};
  WriteRecognizedText(3, strings, heights, corners, 90, 1);
  const std::vector<WrittenText> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, L"Gate 18");
  EXPECT_EQ(texts[1].text, L"Road");
  for (const WrittenText& t : texts) {
    EXPECT_NEAR(t.rotation, std::numbers::pi / 2, 1e-6);
    EXPECT_FALSE(t.hasColor);
  }
  // The written strings' values are in drawing units now; the empty one's stay as they were.
  EXPECT_DOUBLE_EQ(heights[0], PixelLengthToUcs(30));
  EXPECT_DOUBLE_EQ(heights[1], 40);
  EXPECT_DOUBLE_EQ(heights[2], PixelLengthToUcs(60));
  // The corner names the bottom-left ink pixel: its centre.
  double corner[2] = {50.5, 60.5};
  PixelToUcs(corner);
  EXPECT_DOUBLE_EQ(corners[2].x, corner[0]);
  EXPECT_DOUBLE_EQ(corners[2].y, corner[1]);
  EXPECT_DOUBLE_EQ(corners[1].x, 30);
}

TEST_F(TextEntityWriter, APassWithoutStringsWritesNothing) {
  WriteRecognizedText(0, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_TRUE(Texts().empty());
}

}  // namespace

}  // namespace textrec_app_text_entity_writer_test
