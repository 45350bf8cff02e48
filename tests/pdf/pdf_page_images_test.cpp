// Page images out of PDF files made by independent tools (tiff2pdf, Ghostscript) and by hand:
// each written file, read back by netpbm's converters, equals the source picture pixel for pixel;
// masks and small images are told apart; hostile files end in numbered errors and leave no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/pdf_images_input.h"
#include "tests/pdf/pdf_fixtures.h"
#include "platform/pdf/pdf_page_images.h"
#include "tests/support/fuzz_corpus.h"

namespace pdf_pdf_page_images_test {

using namespace pdftest;
using pdfimages::PdfDocument;

namespace {

bool HaveTool(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null") == 0; }

// Opens the document and every page; the number of images listed.
int OpenAll(PdfDocument& document, const std::string& path) {
  // Failure gives -1, which no expected count equals, so a caller's ASSERT on the count also
  // checks that the file and its pages opened.
  if (!document.open(path)) return -1;
  // Pages are numbered from 1, images from 0. Images of all the pages share one numbering: the
  // two-page Group 4 file is expected to list 2.
  for (int page = 1; page <= document.pageCount(); ++page) {
    if (!document.openPage(page)) return -1;
  }
  return document.imageCount();
}

// Writes image k and reads it back through the converter.
Pnm WrittenAs(PdfDocument& document, int k, const std::string& base, int expectedType) {
  // EXPECT lets the function go on after a failed write. With no file to convert, the converter
  // fails and the caller gets a picture of kind 0 without pixels, so its own comparison fails too.
  EXPECT_EQ(document.writeImageFile(k, base), expectedType) << document.errorMessage();
  const std::string tool = expectedType == pdfimages::kJpegImage ? "jpegtopnm" : "tifftopnm";
  return ReadPnm(ConvertedToPnm(tool, base + pdfimages::ImageTypeExtension(expectedType)));
}

// Writes the bytes as the rest of a PDF hex string: the caller supplies the opening "<", the
// closing ">" is added here. The loop variable is unsigned so that bytes from 0x80 up give an
// index from 8 to 15 and not a negative one.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) text += {digits[c >> 4], digits[c & 15]};
  return text + ">";
}

}  // namespace

TEST(PdfPageImages, GroupFourPagesOfTiff2pdfComeBackAsTheirSourcePictures) {
  if (!HaveTool("tiff2pdf") || !HaveTool("pnmtotiff") || !HaveTool("tifftopnm"))
    GTEST_SKIP() << "needs tiff2pdf, pnmtotiff and tifftopnm";
  const std::string folder = FreshFolder("g4");
  // A width of 203 needs 26 bytes a row with 5 padding bits, while 64 fills its 8 bytes exactly.
  // The different sizes also show it if the two pages come back in the wrong order.
  const Pnm first = BilevelPage(203, 131), second = BilevelPage(64, 97);
  WriteFile(folder + "/a.pbm", WritePnm(first));
  WriteFile(folder + "/b.pbm", WritePnm(second));
  // tiff2pdf makes each page as large as its picture at the TIFF's resolution.
  ASSERT_EQ(RunShell("cd " + folder + " && pnmtotiff -g4 -xresolution 200 -yresolution 200 a.pbm > a.tif"
                " && pnmtotiff -g4 -xresolution 150 -yresolution 100 b.pbm > b.tif"
                " && tiffcp a.tif b.tif pages.tif && tiff2pdf -o pages.pdf pages.tif"), 0);
  PdfDocument document;
  ASSERT_EQ(OpenAll(document, folder + "/pages.pdf"), 2) << document.errorMessage();
  EXPECT_EQ(document.pageCount(), 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(document.mergeType(k), 0);
    EXPECT_EQ(document.isSmall(k), 0);
  }
  const Pnm one = WrittenAs(document, 0, folder + "/out_1", pdfimages::kTiffImage);
  const Pnm two = WrittenAs(document, 1, folder + "/out_2", pdfimages::kTiffImage);
  EXPECT_EQ(one.kind, '4');
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the raw pixels, here 26 x 131 =
  // 3406 bytes.
  EXPECT_TRUE(one.pixels == first.pixels);
  EXPECT_TRUE(two.pixels == second.pixels);
  // The fax data is wrapped as it stands: the file is Group 4 at the resolution the page draws
  // it at, the source's.
  EXPECT_EQ(RunShell("tiffinfo " + folder + "/out_1.tif | grep -q 'CCITT Group 4'"), 0);
  EXPECT_EQ(RunShell("tiffinfo " + folder + "/out_1.tif | grep -q 'Resolution: 200, 200 pixels/inch'"), 0);
  // The second page has unequal resolutions across and down, so exchanged axes would show here;
  // the first page, 200 both ways, could not reveal them.
  EXPECT_EQ(RunShell("tiffinfo " + folder + "/out_2.tif | grep -q 'Resolution: 150, 100 pixels/inch'"), 0);
}

TEST(PdfPageImages, JpegOfGhostscriptIsPassedThroughUnchanged) {
  const auto viewer = std::filesystem::path("/usr/share/ghostscript");
  if (!HaveTool("gs") || !HaveTool("pnmtojpeg") || !HaveTool("jpegtopnm") ||
      !std::filesystem::exists(viewer))
    GTEST_SKIP() << "needs Ghostscript, pnmtojpeg and jpegtopnm";
  const std::string folder = FreshFolder("jpeg");
  WriteFile(folder + "/photo.ppm", WritePnm(ColourPicture(300, 200)));
  // viewjpeg.ps lies in a folder named after the installed Ghostscript version, so the shell looks
  // it up and takes the first hit. -dNOSAFER lets the script open photo.jpg, which versions with
  // file access control on by default refuse.
  ASSERT_EQ(RunShell("cd " + folder + " && pnmtojpeg photo.ppm > photo.jpg && gs -q -dNOPAUSE -dBATCH "
                "-dNOSAFER -sDEVICE=pdfwrite -o photo.pdf $(ls /usr/share/ghostscript/*/lib/viewjpeg.ps"
                " | head -1) -c '(photo.jpg) viewJPEG'"), 0);
  PdfDocument document;
  ASSERT_EQ(OpenAll(document, folder + "/photo.pdf"), 1) << document.errorMessage();
  const Pnm written = WrittenAs(document, 0, folder + "/photo_1", pdfimages::kJpegImage);
  // Ghostscript copies the JPEG file into the stream (adding an end marker of its own).
  const std::string source = ReadFile(folder + "/photo.jpg");
  // Compares only as many bytes as the source has, so whatever follows them in the written file is
  // allowed; a written file shorter than the source fails.
  EXPECT_TRUE(ReadFile(folder + "/photo_1.jpg").compare(0, source.size(), source) == 0);
  // JPEG loses detail, so the pixels are compared with the decoded source JPEG and not with
  // photo.ppm. The same converter decodes both, which leaves no room for rounding differences.
  EXPECT_TRUE(written.pixels == ReadPnm(ConvertedToPnm("jpegtopnm", folder + "/photo.jpg")).pixels);
}

TEST(PdfPageImages, FlateImagesAreDecodedIntoTiff) {
  if (!HaveTool("tiff2pdf") || !HaveTool("pnmtotiff") || !HaveTool("tifftopnm"))
    GTEST_SKIP() << "needs tiff2pdf, pnmtotiff and tifftopnm";
  const std::string folder = FreshFolder("flate");
  const Pnm colour = ColourPicture(97, 61);
  Pnm grey{'5', 50, 40, std::string(2000, '\0')};
  // Steps of 7 wrap around at 256 (i = 37 gives 259, stored as 3). As 7 and 256 share no factor,
  // the 2000 pixels run through all 256 grey values.
  for (std::size_t i = 0; i < grey.pixels.size(); ++i) grey.pixels[i] = static_cast<char>(i * 7);
  WriteFile(folder + "/colour.ppm", WritePnm(colour));
  WriteFile(folder + "/grey.pgm", WritePnm(grey));
  // -z makes tiff2pdf store the samples Flate-compressed, so neither fax nor JPEG data is there to
  // be passed on as it stands.
  ASSERT_EQ(RunShell("cd " + folder + " && pnmtotiff colour.ppm > colour.tif && tiff2pdf -z -o colour.pdf"
                " colour.tif && pnmtotiff grey.pgm > grey.tif && tiff2pdf -z -o grey.pdf grey.tif"), 0);
  for (const auto& [name, source] : {std::pair{"colour", colour}, std::pair{"grey", grey}}) {
    PdfDocument document;
    ASSERT_EQ(OpenAll(document, folder + "/" + name + ".pdf"), 1) << document.errorMessage();
    const Pnm written = WrittenAs(document, 0, folder + "/" + name + "_1", pdfimages::kTiffImage);
    // The kind is checked besides the pixels: grey must come back as grey, not as RGB with three
    // equal samples.
    EXPECT_EQ(written.kind, source.kind) << name;
    EXPECT_TRUE(written.pixels == source.pixels) << name;
  }
}

TEST(PdfPageImages, HandMadeSpacesMasksAndDecodeArraysReadAsThePdfShowsThem) {
  if (!HaveTool("tifftopnm")) GTEST_SKIP() << "needs tifftopnm";
  const std::string folder = FreshFolder("spaces");
  // 1: a 1-bit grey image 20x16 whose set bits are white (black where 0), and its inverted twin
  // (decode [1 0]), and a stencil mask of the same bits (0 paints black).
  std::string bits;
  // Three bytes hold a row of 20 pixels, the low 4 bits of the third being padding. Row 3, for
  // example, is 0C 33 A0. The first two bytes change with the row, so rows out of order would be
  // noticed.
  for (int y = 0; y < 16; ++y) bits += {static_cast<char>(0x0F ^ y), static_cast<char>(y * 17), static_cast<char>(0xA0)};
  Pnm black{'4', 20, 16, std::string()};
  // In DeviceGray a 1 bit is white, in a PBM it is black, so the expected picture is the
  // complement of the samples.
  for (char c : bits) black.pixels += static_cast<char>(~c);
  // The complement also set the padding bits: ~0xA0 is 0x5F, and the mask leaves 0x50. The
  // comparison covers whole bytes, so the padding must be 0 as in the converter's output.
  for (int y = 0; y < 16; ++y) black.pixels[y * 3 + 2] &= static_cast<char>(0xF0);
  Pnm inverted = black;
  // Complements the pixels once more but keeps the padding at 0, so that the third byte goes from
  // 0x50 to 0xA0.
  for (int y = 0; y < 16; ++y)
    for (int i = 0; i < 3; ++i) inverted.pixels[y * 3 + i] = static_cast<char>(~black.pixels[y * 3 + i] & (i == 2 ? 0xF0 : 0xFF));
  // An indexed image 16x16 over RGB with 4 colours at 2 bits.
  const std::string palette = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x10\x20\x30", 12);
  std::string indices;
  Pnm indexed{'6', 16, 16, std::string()};
  for (int y = 0; y < 16; ++y) {
    for (int byte = 0; byte < 4; ++byte) {
      unsigned value = 0;
      // Packs four 2-bit indices into a byte, leftmost pixel highest, and appends the matching
      // palette colours to the expected picture. Row 0 has indices 0 1 2 3 in each byte, giving
      // 0x1B; row 1 starts one further on with 1 2 3 0, giving 0x6C.
      for (int i = 0; i < 4; ++i) {
        const unsigned index = (y + byte * 4 + i) % 4;
        value = value << 2 | index;
        indexed.pixels += palette.substr(index * 3, 3);
      }
      indices += static_cast<char>(value);
    }
  }
  // The catalog, page tree, page and contents take numbers 1 to 4, so the four images must be
  // appended in exactly this order to become the objects 5 to 8 named here.
  std::vector<std::string> objects = OnePageWithImages({5, 6, 7, 8});
  const std::string size = "/Type /XObject /Subtype /Image /Width 20 /Height 16";
  objects.push_back(StreamObject(size + " /ColorSpace /DeviceGray /BitsPerComponent 1", bits));
  objects.push_back(StreamObject(size + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", bits));
  objects.push_back(StreamObject(size + " /ImageMask true", bits));
  // The 3 after /DeviceRGB is the highest index, not the number of colours: four colours of 3
  // bytes make the 12-byte palette.
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 2"
                                 " /ColorSpace [/Indexed /DeviceRGB 3 <" + Hex(palette) + "]",
                                 indices));
  WriteFile(folder + "/spaces.pdf", MakePdf(objects));
  PdfDocument document;
  ASSERT_EQ(OpenAll(document, folder + "/spaces.pdf"), 4) << document.errorMessage();
  EXPECT_EQ(WrittenAs(document, 0, folder + "/grey", 10).pixels, black.pixels);
  EXPECT_EQ(WrittenAs(document, 1, folder + "/inverted", 10).pixels, inverted.pixels);
  // A stencil mask has no colour space; its 0 bits paint and its 1 bits leave the paper, so on a
  // white page it must look like the first image.
  EXPECT_EQ(WrittenAs(document, 2, folder + "/mask", 10).pixels, black.pixels);
  EXPECT_EQ(WrittenAs(document, 3, folder + "/indexed", 10).pixels, indexed.pixels);
}

// An image is written at its pixels over the size the page draws it at, through the
// transformations and forms that place it; drawn at two sizes, or not at all, at 300 dpi.
TEST(PdfPageImages, ImagesAreWrittenAtTheResolutionThePageDrawsThem) {
  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "needs tiffinfo";
  const std::string folder = FreshFolder("drawn");
  const std::string image = "/Type /XObject /Subtype /Image /Width 170 /Height 140 /ColorSpace /DeviceGray"
                            " /BitsPerComponent 8";
  const std::string pixels(170 * 140, '\x40');
  // 5: 170 x 140 pixels on 61.2 x 50.4 points (200 dpi), turned a quarter; 6: in a form scaled by
  // 2 (100 dpi); 7: drawn at two sizes; 8: never drawn, only named.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 504] /Resources << /XObject << /A 5 0 R"
      " /B 6 0 R /C 7 0 R /D 8 0 R /F 9 0 R >> >> /Contents 4 0 R >>",
      StreamObject("", "q 0 61.2 -50.4 0 300 20 cm /A Do Q q 1 0 0 1 10 10 cm /F Do Q"
                       " q 17 0 0 14 0 0 cm /C Do Q q 34 0 0 28 0 0 cm /C Do Q")};
  objects.push_back(StreamObject(image, pixels));
  objects.push_back(StreamObject(image, pixels));
  objects.push_back(StreamObject(image, pixels));
  objects.push_back(StreamObject(image, pixels));
  // Object 9. The page's own contents never draw /B, only this form does, so its size comes from
  // both matrices: 61.2 x 2 = 122.4 points for 170 pixels is 100 dpi. The form is placed by a mere
  // shift, which leaves the size alone.
  objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Matrix [2 0 0 2 0 0]"
                                 " /Resources << /XObject << /B 6 0 R >> >>",
                                 "q 61.2 0 0 50.4 0 0 cm /B Do Q"));
  WriteFile(folder + "/drawn.pdf", MakePdf(objects));
  PdfDocument document;
  // Four images from five XObjects: the form is not an image itself, and object 6 counts once
  // although both the page and the form name it.
  ASSERT_EQ(OpenAll(document, folder + "/drawn.pdf"), 4) << document.errorMessage();
  // In the order of objects 5 to 8. Object 7 is drawn at 17 x 14 and at 34 x 28 points, which
  // would be 720 and 360 dpi; as the two disagree, 300 is expected.
  const char* expected[] = {"200, 200", "100, 100", "300, 300", "300, 300"};
  for (int k = 0; k < 4; ++k) {
    const std::string base = folder + "/image_" + std::to_string(k);
    ASSERT_EQ(document.writeImageFile(k, base), pdfimages::kTiffImage) << document.errorMessage();
    EXPECT_EQ(RunShell("tiffinfo " + base + ".tif | grep -q 'Resolution: " + expected[k] + " pixels/inch'"), 0)
        << "image " << k;
  }
}

TEST(PdfPageImages, MasksAreMergedAwayAndSmallImagesMarked) {
  const std::string folder = FreshFolder("merge");
  const std::string grey40x30(1200, '\x80');
  // Object 6 is left out of the page's resources on purpose of the test: it can be reached only
  // through the /SMask entry of object 5.
  std::vector<std::string> objects = OnePageWithImages({5, 7, 8});
  // 5 draws with its soft mask 6; 7 is small (8 pixels high); 8 is a plain image drawn again.
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace "
                                 "/DeviceGray /BitsPerComponent 8 /SMask 6 0 R", grey40x30));
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 40 /Height 30 /ColorSpace "
                                 "/DeviceGray /BitsPerComponent 8", grey40x30));
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 300 /Height 8 /ColorSpace "
                                 "/DeviceGray /BitsPerComponent 8", std::string(2400, '\0')));
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                                 "/DeviceRGB /BitsPerComponent 8", std::string(768, '\x40')));
  WriteFile(folder + "/merge.pdf", MakePdf(objects));
  PdfDocument document;
  // The page names three images, yet four are expected, because the soft mask is listed too.
  ASSERT_EQ(OpenAll(document, folder + "/merge.pdf"), 4) << document.errorMessage();
  // The mask follows its picture in the list and is the one with merge type 2. Size is not judged
  // by area: 300 x 8 has 2400 pixels and counts as small, 16 x 16 has only 256 and does not.
  const int merge[] = {0, 2, 0, 0}, small[] = {0, 0, 1, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(document.mergeType(k), merge[k]) << k;
    EXPECT_EQ(document.isSmall(k), small[k]) << k;
  }
  // Index 4 is one past the last image; both calls must answer -1, and the write must set error 3.
  EXPECT_EQ(document.mergeType(4), -1);
  EXPECT_EQ(document.writeImageFile(4, folder + "/none"), -1);
  EXPECT_EQ(document.errorNumber(), 3);
}

TEST(PdfPageImages, AnExistingFileIsNeverReplaced) {
  const std::string folder = FreshFolder("exists");
  std::vector<std::string> objects = OnePageWithImages({5});
  objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                                 "/DeviceGray /BitsPerComponent 8", std::string(256, '\x11')));
  WriteFile(folder + "/one.pdf", MakePdf(objects));
  // The written name is the base plus the extension for the type, so this file stands exactly
  // where the base page_1 leads.
  WriteFile(folder + "/page_1.tif", "an earlier page");
  PdfDocument document;
  ASSERT_EQ(OpenAll(document, folder + "/one.pdf"), 1);
  EXPECT_EQ(document.writeImageFile(0, folder + "/page_1"), -1);
  EXPECT_EQ(document.errorNumber(), 6);
  EXPECT_EQ(ReadFile(folder + "/page_1.tif"), "an earlier page");
  // Just one.pdf and the earlier page may be there; a temporary or half-written file would make it
  // three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST(PdfPageImages, HostileFilesEndInNumberedErrorsAndLeaveNoFile) {
  const std::string folder = FreshFolder("hostile");
  const std::string image = "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace "
                            "/DeviceGray /BitsPerComponent 1";
  auto withImage = [](const std::string& imageObject) {
    std::vector<std::string> objects = OnePageWithImages({5});
    objects.push_back(imageObject);
    return MakePdf(objects);
  };
  // A row of 64 one-bit pixels is 8 bytes, so 64 rows need the 512 bytes given. The truncated case
  // below is cut from this file.
  const std::string good = withImage(StreamObject(image, std::string(512, '\x55')));
  // A stream whose length reaches past the file's end.
  const std::string longStream = withImage("<< " + image + " /Length 900000 >>\nstream\n" +
                                           std::string(512, '\x55') + "\nendstream");
  // The page tree's kid is a page-tree node whose kid is the tree again.
  const std::string loop = MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"});
  // A form that draws itself.
  std::vector<std::string> formLoop = OnePageWithImages({5});
  // Object 5, which the page draws as an image, is this form. It calls itself before it draws
  // object 6, so the image is found only if the recursion is broken off and the rest of the form
  // still read.
  formLoop.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << "
                                  "/XObject << /Me 5 0 R /Im 6 0 R >> >>", "/Me Do /Im Do"));
  formLoop.push_back(StreamObject(image, std::string(512, '\x55')));

  // The stages run in order and a case ends at the first one that fails, so the numbers after an
  // expected error are left at 0 and not looked at.
  struct Case {
    const char* name;
    std::string bytes;
    int openError;   // 0: opens
    int pageError;   // 0: the page opens
    int writeError;  // 0: the image is written
  };
  // Half of the good file lacks the cross-reference table and trailer, which stand at its end.
  // Among the write errors, 4 is expected for fax columns that differ from the width, JPEG 2000
  // and the huge image (3 x 10^12 bytes unpacked), 5 for absent, short or damaged data and for an
  // image without a size. The form loop must succeed at all stages.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), 2, 0, 0},
      {"empty", "", 2, 0, 0},
      {"long stream", longStream, 0, 2, 0},
      {"page-tree loop", loop, 2, 0, 0},
      {"fax without data", withImage(StreamObject(image + " /Filter /CCITTFaxDecode /DecodeParms "
                                                  "<< /K -1 /Columns 64 /Rows 64 >>", "")), 0, 0, 5},
      {"fax cut short", withImage(StreamObject(image + " /Filter /CCITTFaxDecode /DecodeParms "
                                               "<< /K -1 /Columns 64 >>", "\x26\xA0")), 0, 0, 5},
      {"fax columns", withImage(StreamObject(image + " /Filter /CCITTFaxDecode /DecodeParms "
                                             "<< /K -1 /Columns 99 >>", "\x00\x10")), 0, 0, 4},
      {"samples short", withImage(StreamObject(image, std::string(100, '\0'))), 0, 0, 5},
      {"jpeg damaged", withImage(StreamObject(image + " /Filter /DCTDecode", "\xFF\xD8\xFF\xE0xx")), 0, 0, 5},
      {"jpeg 2000", withImage(StreamObject(image + " /Filter /JPXDecode", "xx")), 0, 0, 4},
      {"no size", withImage(StreamObject("/Type /XObject /Subtype /Image /ColorSpace /DeviceGray "
                                         "/BitsPerComponent 8", "x")), 0, 0, 5},
      {"huge", withImage(StreamObject("/Type /XObject /Subtype /Image /Width 1000000 /Height 1000000 "
                                      "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                                      "x")), 0, 0, 4},
      {"form loop", MakePdf(formLoop), 0, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string pdf = folder + "/in.pdf";
    WriteFile(pdf, test.bytes);
    PdfDocument document;
    ASSERT_EQ(document.open(pdf), test.openError == 0) << document.errorMessage();
    if (test.openError != 0) {
      EXPECT_EQ(document.errorNumber(), test.openError);
      EXPECT_FALSE(document.errorMessage().empty());
      // in.pdf stays behind here and is overwritten by the next case; the folder is checked only
      // in cases that reach the end of the loop.
      continue;
    }
    const bool pageOpened = document.openPage(1);
    if (!pageOpened) {
      EXPECT_EQ(document.errorNumber(), test.pageError) << document.errorMessage();
      continue;
    }
    // Stops the test when no image is listed, as the index below would then be -1.
    ASSERT_GE(document.imageCount(), 1);
    const int type = document.writeImageFile(document.imageCount() - 1, folder + "/out");
    if (test.writeError == 0) {
      EXPECT_EQ(type, pdfimages::kTiffImage) << document.errorMessage();
      // The output must go before the next case: all cases write to the same base, an existing
      // file is not replaced, and the folder has to be empty below.
      std::filesystem::remove(folder + "/out.tif");
    } else {
      EXPECT_EQ(type, -1);
      EXPECT_EQ(document.errorNumber(), test.writeError) << document.errorMessage();
    }
    // With the input gone, anything still in the folder was left by the write, such as the partial
    // output of a failed one.
    std::filesystem::remove(pdf);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a file was left behind";
  }
  PdfDocument missing;
  EXPECT_FALSE(missing.open(folder + "/no such.pdf"));
  EXPECT_EQ(missing.errorNumber(), 1);
}

TEST(PdfPageImages, ReplaysTheFuzzCorpus) { ReplayFuzzCorpus("pdf_images", ReadPdfImagesInput); }

}  // namespace pdf_pdf_page_images_test
