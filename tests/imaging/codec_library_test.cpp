// The codec list, identification of a file's codec by its contents, and writes that never cost
// an existing file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/imaging/imaging_oracles.h"

namespace imaging_codec_library_test {

namespace {

using namespace imaging_test;
using Library = Ztil::ZtilFormatCodecLibrary;

// Rows that stop coming halfway, as a failing source would.
class FailingRows : public Ztil::ImageFilter {
 public:
  explicit FailingRows(Ztil::RowProviderInterface* input) {
    // The filter reports the size of its input, so it passes the writer's size check and the
    // failure comes while rows are being delivered.
    connectInput(input);
    init(input->size());
  }
  void getNextRow(Ztil::DataBuffer& row) override {
    // The count goes up before the test, so five rows pass and the sixth call throws. A page must
    // have more than five rows to fail this way.
    if (++delivered_ > 5) throw Ztil::ZTILException("source gone");
    input()->getNextRow(row);
  }

 private:
  int delivered_ = 0;
};

TEST(CodecLibrary, ListsJpegPngTiffAndBmpInItsOrder) {
  ASSERT_EQ(Library::numberOfCodecs(), 4);
  EXPECT_STREQ(Library::getFormatCodec(Library::kJpeg)->name(), L"JPEG");
  EXPECT_STREQ(Library::getFormatCodec(Library::kPng)->name(), L"PNG");
  EXPECT_STREQ(Library::getFormatCodec(Library::kTiff)->name(), L"TIFF");
  EXPECT_STREQ(Library::getFormatCodec(Library::kBmp)->name(), L"BMP");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Library::getFormatCodec(i)->capabilityFlags() & Ztil::FormatCodec::kCanWrite);
  // An index just outside either end of the list gives null, not an exception.
  EXPECT_EQ(Library::getFormatCodec(-1), nullptr);
  EXPECT_EQ(Library::getFormatCodec(4), nullptr);
  EXPECT_FALSE(Ztil::FileWriteDescriptor::isCompatibleFormatCodec(nullptr, nullptr, Ztil::Size(1, 1)));
}

// One picture is written by three codecs under a misleading extension, and the reader must name
// the codec that wrote it. Files with no known contents must end in the library's exception.
TEST(CodecLibrary, IdentifiesFilesByTheirContents) {
  ScratchFolder folder;
  auto rgb = RgbPattern(8, 8);
  const int codecs[] = {Library::kJpeg, Library::kPng, Library::kTiff};
  for (int codec : codecs) {
    // The name says TIFF; the bytes decide.
    const std::string path = folder.file("image-" + std::to_string(codec) + ".tif");
    WriteImage(*rgb, codec, path);
    Ztil::FileReadDescriptor reader(Ztil::FileSpecifier(Ztil::StringBuffer(path.size(), path.c_str(), 1)));
    EXPECT_EQ(reader.codecIndex(), codec);
    EXPECT_EQ(reader.formatCodec(), Library::getFormatCodec(codec));
    EXPECT_EQ(reader.getProperty(Ztil::kPropertyCompression), nullptr);  // known once read
    // After the read, the properties are looked up through the descriptor that the image carries,
    // not through the local reader.
    auto image = reader.readImage();
    EXPECT_NE(image->fileReadDescriptor()->getProperty(Ztil::kPropertyCompression), nullptr);
    EXPECT_EQ(image->fileReadDescriptor()->formatCodec(), Library::getFormatCodec(codec));
  }
  std::ofstream(folder.file("text.png")) << "not an image at all";
  // Opening a stream for output is enough to create a file of zero bytes. The third name in the
  // loop below is never created.
  std::ofstream(folder.file("empty.png"));
  for (const char* name : {"text.png", "empty.png", "missing.png"})
    EXPECT_THROW(ReadImage(folder.file(name)), Ztil::ZTILException) << name;
}

TEST(CodecLibrary, WideFileNamesReachTheFileSystem) {
  ScratchFolder folder;
  const std::wstring name = L"Pl\u00e4ne \u5730\u56f3.png";
  std::wstring wide;
  // Widening one char at a time is right for ASCII only, so this relies on a scratch path without
  // other characters.
  for (char c : folder.path()) wide += wchar_t(c);
  wide += L"/" + name;
  // The length as the host's callers give it: 2 x (characters + 1).
  Ztil::StringBuffer buffer(2 * (wide.size() + 1), wide.c_str(), Ztil::StringBuffer::kWide);
  // Lengths count two bytes per character whatever the size of wchar_t. A length of 6 therefore
  // covers three characters, and "def" is left out.
  EXPECT_EQ(Ztil::StringBuffer(2 * 3, L"abcdef", Ztil::StringBuffer::kWide).utf8(), "abc");
  Ztil::FileWriteDescriptor writer(Library::getFormatCodec(Library::kPng));
  ASSERT_TRUE(writer.setFileSpecifier(Ztil::FileSpecifier(buffer)));
  auto page = BitonalPattern(9, 9);
  writer.createImageFrame(*page->dataModel(), page->size());
  std::unique_ptr<Ztil::RowProviderInterface> rows(page->read(page->size(), Ztil::Offset(0, 0)));
  writer.writeImageFrame(*rows);
  // The name on disk is UTF-8: U+00E4 becomes C3 A4, U+5730 becomes E5 9C B0 and U+56F3 becomes E5
  // 9B B3.
  EXPECT_TRUE(std::filesystem::exists(folder.file("Pl\xc3\xa4ne \xe5\x9c\xb0\xe5\x9b\xb3.png")));
  // An empty name is refused through the return value, without an exception.
  EXPECT_FALSE(writer.setFileSpecifier(Ztil::FileSpecifier(Ztil::StringBuffer(0, L"", 2))));
}

TEST(CodecLibrary, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  ScratchFolder folder;
  const std::string target = folder.file("kept.tif");
  auto old = BitonalPattern(30, 30);
  WriteImage(*old, Library::kTiff, target);
  // 0640 differs from the 0644 that a new file gets under the common umask 022 and from the 0600
  // of a private temporary file. The check at the end can thus tell kept permissions from fresh
  // ones.
  chmod(target.c_str(), 0640);
  const std::string before = ReadBytes(target);
  auto page = BitonalPattern(30, 12);
  for (int codec : {int(Library::kTiff), int(Library::kPng)}) {
    Ztil::FileWriteDescriptor writer(Library::getFormatCodec(codec));
    ASSERT_TRUE(writer.setFileSpecifier(Ztil::FileSpecifier(Ztil::StringBuffer(target.size(), target.c_str(), 1))));
    writer.createImageFrame(*page->dataModel(), page->size());
    std::unique_ptr<Ztil::RowProviderInterface> rows(page->read(page->size(), Ztil::Offset(0, 0)));
    // The page has 12 rows and the source gives up after five, so the write breaks off with part
    // of the picture delivered.
    FailingRows failing(rows.get());
    EXPECT_THROW(writer.writeImageFrame(failing), Ztil::ZTILException);
    // Rows of another size than the frame are refused before anything is written.
    std::unique_ptr<Ztil::RowProviderInterface> small(page->read(Ztil::Size(30, 11), Ztil::Offset(0, 0)));
    // The reading has 11 rows and the frame 12. The same writer is used again here, right after
    // its failed write.
    EXPECT_THROW(writer.writeImageFrame(*small), Ztil::ZTILException);
  }
  EXPECT_EQ(ReadBytes(target), before);
  // The target is the one entry allowed in the folder; a temporary file left behind by any of the
  // four failed writes would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
  // A whole write replaces the file and keeps its permissions.
  WriteImage(*page, Library::kTiff, target);
  // The new page is 30 x 12 and the old one was 30 x 30, so the size shows which of them the file
  // holds.
  EXPECT_EQ(ReadImage(target)->size(), page->size());
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // st_mode also carries the file type, which the mask removes before the permissions are
  // compared.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A folder that does not exist cannot take the file.
  EXPECT_THROW(WriteImage(*page, Library::kTiff, folder.file("no/such/folder.tif")), Ztil::ZTILException);
}

}  // namespace

}  // namespace imaging_codec_library_test
