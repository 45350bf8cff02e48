// The defaults every configuration read starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_image_record_test {

namespace {

std::vector<std::wstring> Suffixes(const ImageRecord& record) {
  std::vector<std::wstring> texts;
  for (wchar_t** text = record.fileSuffixes; text != nullptr && *text != nullptr; ++text) {
    texts.push_back(*text);
  }
  return texts;
}

TEST(ImageRecordDefaults, AfterSetConfigDefaults) {
  InstallShippedPrompts();
  ImageRecord record{};
  record.loaded = 1;
  record.errorLock = 1;
  ASSERT_EQ(SetConfigDefaults(&record, FormatExtensionKeywords), 1);
  EXPECT_DOUBLE_EQ(record.rotation, -M_PI / 2);
  EXPECT_STREQ(record.outputExtension, L".tif");
  EXPECT_EQ(record.outputFormat, 10);
  EXPECT_EQ(record.penTable[15].pen, 16);
  EXPECT_DOUBLE_EQ(record.penTable[15].width, 0.16);
  EXPECT_DOUBLE_EQ(record.pixelLimit, 973440000);
  EXPECT_EQ(Suffixes(record),
            std::vector<std::wstring>({L".cg4", L".tif", L".g4", L".g3", L".rnl", L".rlc"}));
  EXPECT_EQ(record.loaded, 0) << "image state cleared";
  EXPECT_EQ(record.errorLock, 0);
  EXPECT_STREQ(record.backupExtension, L".JOV");
  EXPECT_STREQ(record.keyword49, L"DEFAULT");
  EXPECT_STREQ(record.pasteFileName, PromptText(328));
  EXPECT_DOUBLE_EQ(record.angle53, M_PI / 2);
  EXPECT_EQ(record.imageColor, 1);
  EXPECT_EQ(record.highlightColor, 3);
  EXPECT_EQ(record.attachDrawingFolderImages, 1);

  // A second run replaces the list.
  ASSERT_EQ(SetConfigDefaults(&record, FormatExtensionKeywords), 1);
  EXPECT_EQ(Suffixes(record).size(), 6u);
  FreeFileSuffixes(record.fileSuffixes);
}

TEST(ImageRecordDefaults, FieldsNeverOverrun) {
  wchar_t field[10];
  CopyField(field, L"a text much longer than the field");
  EXPECT_STREQ(field, L"a text mu");
  CopyField(field, L"abcdef", 3);
  EXPECT_STREQ(field, L"abc");
  CopyField(field, nullptr);
  EXPECT_STREQ(field, L"");
}

}  // namespace

}  // namespace frame_image_record_test
