#include "image/colour_validity.h"

#include <gtest/gtest.h>

#include <regex>

#include "image/image_files.h"
#include "platform/imaging/ztil.h"
#include "tests/frame/frame_fixtures.h"

namespace image_colour_validity_test {

namespace {

TEST(ImageValidity, OnlyAPresentValidImagePasses) {
  TranscriptCapture transcript;
  EXPECT_EQ(IsmCheckImagePipe(nullptr, L"Reduce"), 0);
  EXPECT_NE(transcript.take().find(" Reduce - Failed to create image pipe\n"), std::string::npos);

  Ztil::ImagePixel clear(Ztil::kPixelBit1);
  clear.setToZero();
  const Ztil::Image empty(Ztil::Size(0, 8), Ztil::BitonalModel(), clear);
  ASSERT_FALSE(empty.isValid());
  EXPECT_EQ(IsmCheckImagePipe(&empty, L"Reduce"), 0);
  EXPECT_NE(transcript.take().find(" Reduce - Image pipe is not valid\n"), std::string::npos);

  const Ztil::Image small(Ztil::Size(8, 8), Ztil::BitonalModel(), clear);
  EXPECT_EQ(IsmCheckImagePipe(&small, L"Reduce"), 1);
  EXPECT_EQ(transcript.take(), "");
}

TEST(ImageValidity, TimeOfDayInFixedWidths) {
  TranscriptCapture transcript;
  PrintTimeOfDay();
  const std::regex form(" Time:  [A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n\n");
  const std::string text = transcript.take();
  EXPECT_TRUE(std::regex_search(text, form)) << text;
}

}  // namespace

}  // namespace image_colour_validity_test
