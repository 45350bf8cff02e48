// The PDF commands' steps and the import and export commands' names: page images numbered and
// attached (merged-away and small images passed over, failures consuming their number, earlier
// files never overwritten), the registry hand-off to the PDF builder and from the image viewer,
// and the names the dialogs propose and complete.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frame/image_record.h"
#include "image/definition_entities.h"
#include "image/import_export.h"
#include "image/jov_registry.h"
#include "image/pdf_builder.h"
#include "image/pdf_import.h"
#include "image/viewer_images.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/saved_image_fixtures.h"
#include "tests/pdf/pdf_fixtures.h"

namespace image_pdf_commands_test {

namespace {

// Both keys are opened under HKEY_CURRENT_USER. The tests read the builder key back after
// WritePdfBuilderList; they fill the viewer key themselves and then check what is left in it.
const wchar_t kBuilderKey[] = L"SOFTWARE\\JOV\\JOVImageDoc";
const wchar_t kViewerKey[] = L"Software\\JOV\\JOVFileViewer\\Images";

// An image XObject of grey samples.
std::string GreyImage(int width, int height, const std::string& extra = "") {
  // One grey component at 8 bits is one byte a pixel, so the body must hold exactly width x height
  // bytes to agree with the dictionary. `extra` lands inside the dictionary, which is how a test
  // adds an entry such as /SMask.
  return pdftest::StreamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                                   " /Height " + std::to_string(height) +
                                   " /ColorSpace /DeviceGray /BitsPerComponent 8 " + extra,
                               std::string(static_cast<std::size_t>(width) * height, '\x40'));
}

// A one-page PDF drawing the image objects (numbered from 5 in order) that the page names.
std::string PdfWith(const std::vector<int>& drawn, const std::vector<std::string>& images) {
  // The position in `images` fixes the object number: the first is 5, the next 6. An image whose
  // number is not in `drawn` is in the file but not drawn by the page, as a soft mask should be.
  std::vector<std::string> objects = pdftest::OnePageWithImages(drawn);
  objects.insert(objects.end(), images.begin(), images.end());
  return pdftest::MakePdf(objects);
}

class PdfCommandsTest : public SavedImageTest {
 protected:
  // The base fixture goes first because Path() is used right after it, and the folder exists
  // before the setting that points to it is made.
  void SetUp() override {
    SavedImageTest::SetUp();
    std::filesystem::create_directories(Path("state"));
    state = std::make_unique<StateFolderSetting>(Path("state"));
  }
  // Reverse order of SetUp: the setting is given up while the base fixture still stands.
  void TearDown() override {
    state.reset();
    SavedImageTest::TearDown();
  }

  // Reads a text value, with marker texts in place of errors, so that a missing key, a value that
  // cannot be read and a stored empty text ("") stay distinguishable in an EXPECT_EQ.
  std::wstring Value(const wchar_t* key, const wchar_t* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
      return L"(no key)";
    // Zero-filled, so a short value stored without a terminator still ends. `size` counts bytes,
    // not characters, as the registry call expects.
    wchar_t buffer[2048] = {};
    DWORD type = 0, size = sizeof buffer;
    const LSTATUS status =
        RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? std::wstring(buffer) : L"(none)";
  }

  // Writes the bytes as in.pdf, replacing the one from an earlier call, and imports with the
  // prefix "page", so the images come out as page_1.tif and so on. The result is 0 when images
  // were attached and 2 in the cases where none were.
  int Import(const std::string& pdfBytes, std::wstring& message) {
    pdftest::WriteFile(Path("in.pdf"), pdfBytes);
    return ImportPdfImages(WidePath("in.pdf"), WidePath("page"), message);
  }

  std::unique_ptr<StateFolderSetting> state;
};

// The separator added is the kind the path already uses. A name without one, a lone separator,
// "/x" and the empty text come back unchanged.
TEST(PdfPaths, SeparatorsAreAppendedAsTheFolderWritesThem) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {{L"c:\\out", L"c:\\out\\"}, {L"c:\\out\\", L"c:\\out\\"}, {L"/home/u", L"/home/u/"},
               {L"/home/u/", L"/home/u/"}, {L"folder", L"folder"},     {L"\\", L"\\"},
               {L"/x", L"/x"},             {L"", L""}};
  for (const Case& c : cases) {
    std::wstring path = c.in;
    AppendPathSeparator(path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

// An extension of up to four characters goes ("tiff"), one of five stays ("tiff2"), and a dot in a
// folder name does not count as an extension.
TEST(ExportNames, ShortExtensionsAreDroppedFromTheProposal) {
  EXPECT_EQ(ExportProposal(L"/d/plan.cg4"), L"/d/plan");
  EXPECT_EQ(ExportProposal(L"/d/plan.tiff"), L"/d/plan");
  EXPECT_EQ(ExportProposal(L"/d/plan.tiff2"), L"/d/plan.tiff2");
  EXPECT_EQ(ExportProposal(L"/d/plan"), L"/d/plan");
  EXPECT_EQ(ExportProposal(L"/a.b/c"), L"/a.b/c");
  // formatAt counts from 0 while dialog rows count from 1, hence the "- 1": row 5 is format 15 and
  // row 1 is format 6.
  EXPECT_EQ(ExportFileTypes().formatAt(5 - 1), 15);
  EXPECT_EQ(ExportFileTypes().formatAt(1 - 1), 6);
  EXPECT_EQ(ExportFileTypes().rowCount(), 10);
}

TEST_F(PdfCommandsTest, PageImagesAreNumberedOverTheImagesWrittenOrFailed) {
  // Image 0 with its soft mask (merged away), a JPEG 2000 image this library cannot write, a
  // small one, then a plain one: files page_1 and page_3; the failure took number 2.
  std::wstring message;
  // Objects 5 to 9 in order: the masked image, its mask, the JPEG 2000 one, the 300 x 5 one and
  // the plain 24 x 24 one. The 300 x 5 image shows that one short side is enough to be passed
  // over, and it uses up no number, or the last file would be page_4.
  const std::string pdf =
      PdfWith({5, 7, 8, 9}, {GreyImage(40, 30, "/SMask 6 0 R"), GreyImage(40, 30),
                             pdftest::StreamObject("/Type /XObject /Subtype /Image /Width 20 /Height 20 "
                                                   "/Filter /JPXDecode", "jp2"),
                             GreyImage(300, 5), GreyImage(24, 24)});
  ASSERT_EQ(Import(pdf, message), 0) << transcript.take();
  EXPECT_TRUE(std::filesystem::exists(Path("page_1.tif")));
  EXPECT_FALSE(std::filesystem::exists(Path("page_2.tif")));
  EXPECT_TRUE(std::filesystem::exists(Path("page_3.tif")));
  EXPECT_FALSE(std::filesystem::exists(Path("page_4.tif")));
  // rfind with position 0 tests for a prefix. The message keeps the failure even though the import
  // as a whole returned 0.
  EXPECT_EQ(message.rfind(L"Image Write Error: 4; message: ", 0), 0u) << message;
  const std::string text = transcript.take();
  EXPECT_NE(text.find("Image Write Error: 4; message: images compressed with /JPXDecode"), std::string::npos) << text;
  int bitonal = 0, other = 0;
  ZcDbObjectId first, second;
  EXPECT_EQ(IsmCountImageDefs(first, second, bitonal, other), 1);
  // Only the two written files became definitions; how they divide between the two counts does not
  // matter here.
  EXPECT_EQ(bitonal + other, 2);
}

// A number counts as taken whatever the extension: page_2.jpg blocks 2 although the import writes
// .tif files, so the new images become 3 and 4.
TEST_F(PdfCommandsTest, FilesOfAnEarlierImportAreNeverOverwritten) {
  pdftest::WriteFile(Path("page_1.tif"), "an earlier page");
  pdftest::WriteFile(Path("page_2.jpg"), "another earlier page");
  std::wstring message;
  ASSERT_EQ(Import(PdfWith({5, 6}, {GreyImage(20, 20), GreyImage(30, 30)}), message), 0);
  EXPECT_EQ(FileBytes(Path("page_1.tif")), "an earlier page");
  EXPECT_EQ(FileBytes(Path("page_2.jpg")), "another earlier page");
  EXPECT_TRUE(std::filesystem::exists(Path("page_3.tif")));
  EXPECT_TRUE(std::filesystem::exists(Path("page_4.tif")));
}

TEST_F(PdfCommandsTest, NothingToAttachAndUnreadableFilesAreReported) {
  std::wstring message;
  EXPECT_EQ(Import(PdfWith({}, {}), message), 2);
  EXPECT_NE(transcript.take().find("The PDF file holds no images."), std::string::npos);
  // The 8 x 8 image is found but passed over as too small, which gives a different report from a
  // file without images.
  EXPECT_EQ(Import(PdfWith({5}, {GreyImage(8, 8)}), message), 2);
  EXPECT_NE(transcript.take().find("No image of the PDF file was written."), std::string::npos);
  // Only the unreadable file raises a message box, so its answer is queued just before that
  // import.
  jovhost::QueueAnswer("msgbox", L"ok");
  EXPECT_EQ(Import("%PDF-1.4\nnot a PDF at all", message), 2);
  EXPECT_EQ(message.rfind(L"PDF Open Error: 2;  message: ", 0), 0u);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("[message box"), std::string::npos);
  EXPECT_NE(text.find("TET VERSION:qpdf "), std::string::npos);
}

// The second list is shorter, so Image2 and Image3 of the first must be removed; otherwise the
// builder would find old pages behind the new one. An empty author is stored as an empty text, not
// left out.
TEST_F(PdfCommandsTest, TheBuilderListReplacesAnEarlierLongerOne) {
  ASSERT_EQ(WritePdfBuilderList(L"me", L"/out/a.pdf", {L"/t/1.tif", L"/t/2.tif", L"/t/3.tif"}), 1);
  EXPECT_EQ(Value(kBuilderKey, L"Author"), L"me");
  EXPECT_EQ(Value(kBuilderKey, L"Image3"), L"/t/3.tif");
  ASSERT_EQ(WritePdfBuilderList(L"", L"/out/b.pdf", {L"/t/9.tif"}), 1);
  EXPECT_EQ(Value(kBuilderKey, L"PDF"), L"/out/b.pdf");
  EXPECT_EQ(Value(kBuilderKey, L"Author"), L"");
  EXPECT_EQ(Value(kBuilderKey, L"Image1"), L"/t/9.tif");
  EXPECT_EQ(Value(kBuilderKey, L"Image2"), L"(none)");
  EXPECT_EQ(Value(kBuilderKey, L"Image3"), L"(none)");
}

TEST_F(PdfCommandsTest, AnOverlongEntryLeavesNoListForTheBuilder) {
  jovhost::QueueAnswer("msgbox", L"ok");
  // 1039 characters are the most an entry may hold, 1040 with the terminator; one more is refused.
  const std::wstring longest(1039, L'x'), tooLong(1040, L'x');
  EXPECT_EQ(WritePdfBuilderList(L"me", L"/out/a.pdf", {longest}), 1);
  EXPECT_EQ(Value(kBuilderKey, L"Image1"), longest);
  // The first entry is acceptable and the second is not. Author and PDF must be gone afterwards,
  // including those stored by the successful call above, so no partial or older list remains.
  // "(none)" rather than "(no key)" shows that the key itself stays.
  EXPECT_EQ(WritePdfBuilderList(L"me", L"/out/a.pdf", {L"/t/1.tif", tooLong}), 0);
  EXPECT_NE(transcript.take().find("Error: Registry Write access denied"), std::string::npos);
  EXPECT_EQ(Value(kBuilderKey, L"Author"), L"(none)");
  EXPECT_EQ(Value(kBuilderKey, L"PDF"), L"(none)");
}

TEST_F(PdfCommandsTest, ViewerImagesAreAttachedInOrderAndTakenOut) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kViewerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The explicit std::wstring gives all three pairs one type, which the braced list needs. "abc"
  // is the text too short to be an image path.
  for (const auto& [name, value] : {std::pair{L"Image1", WidePath("plan_a.tif")},
                                    std::pair{L"Image2", std::wstring(L"abc")},
                                    std::pair{L"Image3", WidePath("plan_b.tif")}}) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
  EXPECT_EQ(IsmAttachViewerImages(), 1);
  int bitonal = 0, other = 0;
  ZcDbObjectId first, second;
  EXPECT_EQ(IsmCountImageDefs(first, second, bitonal, other), 1);
  EXPECT_EQ(bitonal, 1);  // the short text ended the list: plan_b waits for the next drawing
  EXPECT_EQ(Value(kViewerKey, L"Image1"), L"(none)");
  EXPECT_EQ(Value(kViewerKey, L"Image2"), L"(none)");
  EXPECT_EQ(Value(kViewerKey, L"Image3"), WidePath("plan_b.tif"));
  // Image1 is gone, so a second call attaches nothing, although Image3 still holds its path.
  EXPECT_EQ(IsmAttachViewerImages(), 0);
}

TEST_F(PdfCommandsTest, AViewerValueBeyondTheReadBufferIsRefusedAndStillTakenOut) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kViewerKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // 389 characters and the terminator make 390, the largest value taken; 390 characters are one
  // too many.
  const std::wstring fits(389, L'f'), tooLong(390, L'x');
  for (const auto& [name, value] : {std::pair{L"Image1", fits}, std::pair{L"Image2", tooLong}}) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  RegCloseKey(key);
  CJovRegistryFileViewer viewer;
  std::wstring text;
  EXPECT_EQ(viewer.takeImage(1, text), 1);
  EXPECT_EQ(text, fits);
  // The refused value is deleted as well, so it cannot turn up again at the next read.
  EXPECT_EQ(viewer.takeImage(2, text), 0);
  EXPECT_EQ(Value(kViewerKey, L"Image2"), L"(none)");
}

TEST_F(PdfCommandsTest, TiffCopiesOfEveryDefinitionGoToTheStateFolder) {
  SKIP_WITHOUT_TOOLS("tiffinfo", "tifftopnm");
  AttachThreeImages();
  int count = 0;
  std::vector<std::wstring> files;
  ASSERT_EQ(SaveImageDefsAsTiff(count, files), 1);
  ASSERT_EQ(count, 3);
  for (const std::wstring& file : files) {
    // Copies each wide character into a char, which keeps ASCII paths as they are.
    const std::string path(file.begin(), file.end());
    EXPECT_EQ(path.rfind(Path("state/"), 0), 0u) << path;
    EXPECT_NE(CommandOutput("tiffinfo '" + path + "' 2>&1").find("Image Width"), std::string::npos);
  }
  // Both files go through the same converter, so the comparison is of decoded pictures, not of the
  // TIFF files' own bytes. The first copy belongs to plan_a.
  EXPECT_EQ(BitsOfFile("tifftopnm", std::string(files[0].begin(), files[0].end())),
            BitsOfFile("tifftopnm", Path("plan_a.tif")));
}

// The extension is matched without regard to case, and a different one is kept with .pdf added
// after it: out.txt becomes out.txt.pdf.
TEST_F(PdfCommandsTest, ThePdfNameGetsItsExtension) {
  struct Case {
    const char* answer;
    const char* path;
  } cases[] = {{"out.PDF", "out.PDF"}, {"out.txt", "out.txt.pdf"}, {"out", "out.pdf"}};
  for (const Case& c : cases) {
    jovhost::QueueAnswer("filedialog", WidePath(c.answer));
    std::wstring path = WidePath("proposal.pdf"), title;
    ASSERT_EQ(AskPdfSaveName(path, title), 1);
    EXPECT_EQ(path, WidePath(c.path));
  }
  // A cancelled dialog gives 0, which a caller must check before using the path.
  jovhost::QueueAnswer("filedialog", L"cancel");
  std::wstring path, title;
  EXPECT_EQ(AskPdfSaveName(path, title), 0);
}

}  // namespace

}  // namespace image_pdf_commands_test
