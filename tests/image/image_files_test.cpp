// Writing images through the host codecs: writer codes, file-type tables, identification, and
// definitions written back to their files without ever losing the old file.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "frame/image_record.h"
#include "image/file_type_tables.h"
#include "image/image_files.h"
#include "image/writer_codes.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_image_files_test {

// Checks how images are coded and written, from plain lookups up to whole files on disk. The
// writer code runs through it: it is chosen from an extension, a save format or the configured
// TIFF compression, handed to the write functions, and recovered from an image read back. The file
// tests attach a definition, usually edit it, write it, and compare bits or bytes with what was
// there before. A refused or failed save must leave the target's bytes alone. Tests that open a
// definition close it before passing its id to a save.
TEST(WriterCodes, CodecsAndTheirInverse) {
  struct Case {
    int writerCode, codec;
  };
  // The mapping is many to one: 0, 1 and 11 share codec 2, and codes without a codec of their own,
  // such as 24 and -3, fall back to it as well. Code 14 gives codec 1, and writes a PNG further
  // down.
  for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{11, 2}, Case{12, 4}, Case{13, 0}, Case{14, 1},
                        Case{15, 3}, Case{19, 8}, Case{20, 12}, Case{21, 10}, Case{22, 9},
                        Case{23, 11}, Case{24, 2}, Case{-3, 2}})
    EXPECT_EQ(CodecIndexFromWriterCode(c.writerCode), c.codec) << c.writerCode;
  // Every codec's writer code leads back to it; TIFF's is the uncompressed one.
  for (int codec = 0; codec <= 12; ++codec)
    EXPECT_EQ(CodecIndexFromWriterCode(WriterCodeFromCodecIndex(codec)), codec) << codec;
  // Several writer codes lead to codec 2, so the inverse has to settle on one of them, and 1 is
  // its answer.
  EXPECT_EQ(WriterCodeFromCodecIndex(2), 1);
  // Indexes just outside 0 to 12, on either side, give 0 instead of a codec's code.
  EXPECT_EQ(WriterCodeFromCodecIndex(13), 0);
  EXPECT_EQ(WriterCodeFromCodecIndex(-1), 0);
}

TEST(WriterCodes, TranslationsOfSaveFormatsAndConfiguration) {
  // Save formats are the numbers held in the file-type tables. There the extension cg4 gives
  // format 6, and here 6 becomes writer code 12, the code that map.CAL also gets.
  EXPECT_EQ(WriterCodeFromSaveFormat(6), 12);
  EXPECT_EQ(WriterCodeFromSaveFormat(10), 5);
  EXPECT_EQ(WriterCodeFromSaveFormat(23), 4);
  EXPECT_EQ(WriterCodeFromSaveFormat(22), 1);
  // Settings 1 to 5 each have a TIFF coding; others, here 0 and 9, fall back to 1, uncompressed.
  // Setting 2 gives 5, Group 4 in strips.
  const int fromConfig[][2] = {{1, 4}, {2, 5}, {3, 1}, {4, 6}, {5, 7}, {0, 1}, {9, 1}};
  for (const auto& pair : fromConfig) EXPECT_EQ(TiffWriterCodeFromConfig(pair[0]), pair[1]) << pair[0];
  // The way back is not a full inverse. Codes without a setting of their own share 3 with code 1,
  // so 8 (PackBits) becomes setting 3, which would be written as 1.
  const int toConfig[][2] = {{4, 1}, {5, 2}, {6, 4}, {7, 5}, {1, 3}, {0, 3}, {8, 3}};
  for (const auto& pair : toConfig) EXPECT_EQ(TiffConfigFromWriterCode(pair[0]), pair[1]) << pair[0];
}

// At save the extension can choose several formats, but at close only tif gets a code and the
// other names give 0. Case does not matter, "tiff" is not taken for "tif", and a dot in a folder
// name, as in /a.b/scan, starts no extension.
TEST(WriterCodes, ByExtensionAtSaveAndAtClose) {
  struct Case {
    const wchar_t* name;
    int atSave, atClose;
  };
  // Configured TIFF compression 2: tif files are written as G4 strips (5).
  for (const Case& c : {Case{L"scan.G4", 19, 0}, Case{L"scan.tiff", 0, 0}, Case{L"scan", 0, 0},
                        Case{L"/a.b/scan", 0, 0}, Case{L"map.CAL", 12, 0}, Case{L"x.TIF", 5, 5},
                        Case{L"x.bmp", 15, 0}, Case{L"x.dib", 15, 0}, Case{L"x.pcx", 21, 0},
                        Case{L"x.png", 14, 0}, Case{L"x.jpg", 0, 0}, Case{L"x.mmr", 19, 0}}) {
    EXPECT_EQ(WriterCodeForSaveExtension(c.name, 2), c.atSave) << c.name;
    EXPECT_EQ(WriterCodeForCloseExtension(c.name, 2), c.atClose) << c.name;
  }
}

// Rows count from 0 and filter indexes from 1, so the four rows are 0 to 3 while the first row's
// filter index is 1. Mixing the two picks the neighbouring format.
TEST(FileTypeTables, LookupsTakeTheFirstRowAndIgnoreCase) {
  const CFileTypeTable& bitonal = FileTypesSaveBitonal();
  EXPECT_EQ(bitonal.rowCount(), 4);
  EXPECT_EQ(bitonal.filterIndexFromExtension(L"TIF"), 1);
  EXPECT_EQ(bitonal.formatFromExtension(L"Cg4"), 6);
  // The same miss has two answers, 0 or -1, depending on the lookup called, so a caller must test
  // for the one that belongs to its method.
  EXPECT_EQ(bitonal.formatFromExtension(L"png"), 0);
  EXPECT_EQ(bitonal.formatFromExtensionOrInvalid(L"png"), -1);
  // Row 4 is one past the last of four rows; it is answered as a miss, not read.
  EXPECT_EQ(bitonal.formatAt(4), -1);
  EXPECT_EQ(bitonal.formatAtOrZero(4), 0);
  EXPECT_EQ(bitonal.formatAt(3), 6);
  EXPECT_EQ(bitonal.rowFromFormat(23), 2);
  EXPECT_EQ(bitonal.filterIndexFromFormat(7), -1);
  std::wstring text;
  // Lookups that fill a string report success as 1 and a format without a row as 0.
  EXPECT_EQ(bitonal.descriptionFromFormat(22, text), 1);
  EXPECT_EQ(text, L"Uncompressed tiff (TIF)");
  EXPECT_EQ(bitonal.extensionFromFormat(99, text), 0);
  EXPECT_STREQ(FileTypesOpen().extensionFromFilterIndex(1), L"tif");
  // Past the last row the answer is a null pointer, so callers must check it before using it as a
  // string.
  EXPECT_EQ(FileTypesOpen().extensionFromFilterIndex(3), nullptr);
  EXPECT_EQ(FileTypesSaveColor().rowCount(), 5);
  EXPECT_EQ(FileTypesSaveColorJpeg().rowCount(), 6);
  EXPECT_EQ(FileTypesSaveColorJpeg().formatFromFilterIndex(4), 13);
  // A table built on no rows counts as empty, so its row count can be asked for without a check.
  EXPECT_EQ(CFileTypeTable(nullptr).rowCount(), 0);
}

class ImageFilesTest : public SavedImageTest {};

// One edited bitonal image is written under each writer code and decoded again by outside tools,
// so an error made alike by the program's own writer and reader would still show.
TEST_F(ImageFilesTest, EveryBilevelCodingReadsBackInTheFormatsOwnTools) {
  SKIP_WITHOUT_TOOLS("tifftopnm", "pngtopnm", "bmptopnm", "tiffinfo");
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  // The edit makes the pixels differ from plan_a.tif on disk; a writer that passed on the file's
  // old content would fail the comparison.
  Edit(definition);
  const std::string expected = BitsOfDefinition(definition);
  ZcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
  // The copy belongs to the caller, and the unique_ptr keeps it alive through all the writes
  // below.
  std::unique_ptr<Ztil::Image> image(def->imageCopy(true));
  struct Case {
    int writerCode;
    const char* name;
    const char* converter;
    const char* compression;  // as tiffinfo names it
  };
  // Codes 3 and 11 end up as uncompressed TIFFs, hence "None". Codes 5, 6 and 7 all report Group 4
  // and differ only in strips, tiles or one strip, so 6 and 7 get a further check. A null
  // compression marks a format that tiffinfo cannot read.
  const Case cases[] = {
      {1, "none.tif", "tifftopnm", "None"},          {2, "rle.tif", "tifftopnm", "CCITT RLE"},
      {3, "rlew.tif", "tifftopnm", "None"},          {4, "g3.tif", "tifftopnm", "CCITT Group 3"},
      {5, "g4.tif", "tifftopnm", "CCITT Group 4"},   {6, "g4tiles.tif", "tifftopnm", "CCITT Group 4"},
      {7, "g4strip.tif", "tifftopnm", "CCITT Group 4"}, {8, "packbits.tif", "tifftopnm", "PackBits"},
      {9, "lzw.tif", "tifftopnm", "LZW"},            {10, "deflate.tif", "tifftopnm", "AdobeDeflate"},
      {11, "jpeg.tif", "tifftopnm", "None"},         {14, "image.png", "pngtopnm", nullptr},
      {15, "image.bmp", "bmptopnm", nullptr},
  };
  for (const Case& c : cases) {
    const std::wstring path = WidePath(c.name);
    ASSERT_EQ(IsmWriteImageFile(def, image.get(), path.c_str(), c.writerCode), 1) << c.name;
    EXPECT_EQ(BitsOfFile(c.converter, Path(c.name)), expected) << c.name;
    if (c.compression != nullptr) {
      const std::string info = CommandOutput("tiffinfo '" + Path(c.name) + "' 2>/dev/null");
      // The newline closes the match, so a short compression name cannot pass as the start of a
      // longer one.
      EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.compression + "\n"), std::string::npos)
          << c.name << "\n" << info;
      if (c.writerCode == 6) {
        EXPECT_NE(info.find("Tile Width"), std::string::npos) << info;
      }
      // With a single strip the rows per strip equal the image height, which is 30 here.
      if (c.writerCode == 7) {
        EXPECT_NE(info.find("Rows/Strip: 30"), std::string::npos) << info;
      }
    }
  }
  // JPEG holds no bitonal images: refused before anything is written.
  transcript.take();
  EXPECT_EQ(IsmWriteImageFile(def, image.get(), WidePath("x.jpg").c_str(), 13), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("x.jpg")));
  def->close();
}

// Both limits belong to the range: 30 and 800 are written as they are, while 10 and 2400 become
// 300.
TEST_F(ImageFilesTest, ResolutionsOutsideThirtyToEightHundredAreWrittenAsThreeHundred) {
  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  struct Case {
    double dpi;
    const char* written;
  };
  for (const Case& c : {Case{10, "300, 300"}, Case{2400, "300, 300"}, Case{30, "30, 30"},
                        Case{800, "800, 800"}}) {
    ZcDbRasterImageDef* def = nullptr;
    ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
    def->setResolutionUnits(ZcDbRasterImageDef::kInch);
    // The definition stores millimetres per pixel, so dots per inch have to be turned round: 10
    // dpi is 25.4 / 10 = 2.54 mm per pixel, and the writer must turn it back.
    def->setResolutionMMPerPixel(ZcGeVector2d(25.4 / c.dpi, 25.4 / c.dpi));
    std::unique_ptr<Ztil::Image> image(def->imageCopy(true));
    // Each pass writes dpi.tif again, so tiffinfo reads the resolution of this pass only.
    ASSERT_EQ(IsmWriteImageFile(def, image.get(), WidePath("dpi.tif").c_str(), 1), 1);
    def->close();
    const std::string info = CommandOutput("tiffinfo '" + Path("dpi.tif") + "' 2>/dev/null");
    EXPECT_NE(info.find(std::string("Resolution: ") + c.written + " pixels/inch"), std::string::npos)
        << c.dpi << "\n" << info;
  }
}

// Writes an image under a code, reads the file back and expects the same code, so that a later
// save can keep a file's own coding.
TEST_F(ImageFilesTest, IdentificationFollowsTheFilesCompressionAndOrganisation) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  ZcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
  std::unique_ptr<Ztil::Image> fixture(def->imageCopy(true));
  // Tall enough that strips of rows are more than one strip.
  Ztil::Image* tall = nullptr;
  // With 30 rows, as in plan_a, Group 4 strips could come out as one strip, and a file written
  // with 5 would then look like one written with 7.
  ASSERT_EQ(IsmCreateBitonalImage(tall, 16, 5000), 1);
  std::unique_ptr<Ztil::Image> image(tall);
  struct Case {
    int written, identified;
  };
  // G3 -> 4; G4 in strips, tiles, one strip -> 5, 6, 7; PackBits -> 8; uncompressed -> 1.
  for (const Case& c : {Case{4, 4}, Case{5, 5}, Case{6, 6}, Case{7, 7}, Case{8, 8}, Case{1, 1},
                        Case{14, 14}, Case{15, 15}}) {
    // The TIFF and BMP files are named .img, so they must be recognised by their content and not
    // by their extension.
    const std::string name = "id" + std::to_string(c.written) + (c.written == 14 ? ".png" : ".img");
    const std::wstring path = WidePath(name);
    ASSERT_EQ(IsmWriteImageFile(def, image.get(), path.c_str(), c.written), 1);
    Ztil::FileReadDescriptor reader(
        Ztil::FileSpecifier(Ztil::StringBuffer(Path(name).size(), Path(name).c_str(), 1)));
    std::unique_ptr<Ztil::Image> read = reader.readImage();
    int flags = 0;
    EXPECT_EQ(IsmIdentifyWriterCode(read.get(), flags), c.identified) << c.written;
    // Bit 2 of the flags is expected for each of these images read from a file.
    EXPECT_TRUE(flags & 2);
  }
  int flags = 0;
  EXPECT_EQ(IsmIdentifyWriterCode(fixture.get(), flags), 7) << "the fixture is a G4 TIFF in one strip";
  Ztil::Image plain(Ztil::Size(4, 4), Ztil::BitonalModel(), Ztil::ImagePixel(Ztil::kPixelBit1));
  // Without a file behind the image there is no coding to find, and the answer is 0.
  EXPECT_EQ(IsmIdentifyWriterCode(&plain, flags), 0) << "an image read from no file";
  def->close();
}

// A save onto an existing name goes through a temporary jovN.tif beside it, which takes the
// target's place once it is complete.
TEST_F(ImageFilesTest, AnExistingFileIsReplacedOnlyByACompleteNewOne) {
  SKIP_WITHOUT_TOOLS("tifftopnm", "tiffinfo");
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  Edit(definition);
  const std::string edited = BitsOfDefinition(definition);
  ASSERT_EQ(IsmWriteImageDefFile(definition, WidePath("plan_a.tif").c_str(), 0), 1);
  // StrayFiles is given the names that belong in the folder, so an empty answer means that nothing
  // else was left there.
  EXPECT_TRUE(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png"}).empty()) << "no jovN.tif left";
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("plan_a.tif")), edited);
  ZcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
  // A successful save has to clear the modified mark, or the same edit would be offered for saving
  // again.
  EXPECT_FALSE(def->imageModified());
  EXPECT_EQ(std::wstring(def->activeFileName()), WidePath("plan_a.tif"));
  // The image that wrote the file stays in memory, as the file holds it.
  EXPECT_TRUE(def->isLoaded());
  def->close();
  EXPECT_EQ(BitsOfDefinition(definition), edited);
  // Writer code 0 kept the file's own coding.
  EXPECT_NE(CommandOutput("tiffinfo '" + Path("plan_a.tif") + "'").find("CCITT Group 4"), std::string::npos);
  // A target that does not exist is written directly and becomes the definition's file.
  ASSERT_EQ(IsmWriteImageDefFile(definition, WidePath("new.bmp").c_str(), 15), 1);
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(std::wstring(def->activeFileName()), WidePath("new.bmp"));
  def->close();
  EXPECT_TRUE(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png", "new.bmp"}).empty());
}

// Makes the write fail part way and checks that the damage stays in the temporary file: the
// original bytes, the folder listing and the modified mark are all as before.
TEST_F(ImageFilesTest, AFullDiskLeavesTheOriginalByteForByte) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  Edit(definition);
  const std::string before = FileBytes(Path("plan_a.tif"));
  // Writes beyond 100 bytes fail as on a full disk; the uncompressed file needs more.
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Passing the size limit raises SIGXFSZ, which by default ends the process. While it is ignored,
  // the write call fails with an error that the save can report.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so a process without privileges can
  // raise the soft one again afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The answer is kept and checked later, because the limit holds for the whole process, including
  // a test log written to a file.
  const int written = IsmWriteImageDefFile(definition, WidePath("plan_a.tif").c_str(), 1);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(written, 0);
  EXPECT_NE(transcript.take().find("Image error: "), std::string::npos) << "the user sees why";
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), before);
  EXPECT_TRUE(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png"}).empty());
  ZcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
  EXPECT_TRUE(def->imageModified()) << "the edit is still to be saved";
  def->close();
}

// The save's answer with the folder read-only. Permissions do not bind the superuser (CI runs as
// root), so there the save runs in a child process that sees the folder through a read-only bind
// in a mount namespace of its own; nothing when the system refuses the child a namespace.
std::optional<int> SaveIntoReadOnlyFolder(const std::string& folder, ZcDbObjectId definition,
                                          const std::wstring& name) {
  if (geteuid() != 0) {
    // Without write permission on the folder no new file can be created in it, so the save cannot
    // make its temporary file.
    chmod(folder.c_str(), 0555);
    const int answer = IsmWriteImageDefFile(definition, name.c_str(), 1);
    // The permission is given back before returning, since files cannot be removed from a
    // read-only folder.
    chmod(folder.c_str(), 0755);
    return answer;
  }
  // The child works on a copy of the parent's memory. Its save cannot change the parent's
  // definition, and only what it does on disk can be seen afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // The order matters. The new namespace comes first, then the mounts are made private so that
    // nothing spreads back to the parent's. The folder is bound onto itself and only then
    // remounted read-only, because Linux ignores the read-only flag on the first bind.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      // _exit skips the exit handlers and the output buffers copied from the parent. Status 77
      // stands for a refused namespace and cannot be confused with the save's 0 or 1.
      _exit(77);
    }
    _exit(IsmWriteImageDefFile(definition, name.c_str(), 1));
  }
  int status = 0;
  // A failed fork is tested first, because waitpid with -1 would wait for any child. The exit
  // status has a meaning only after WIFEXITED.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77)
    return std::nullopt;
  return WEXITSTATUS(status);
}

TEST_F(ImageFilesTest, AReadOnlyFolderLeavesTheOriginal) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  Edit(definition);
  const std::string before = FileBytes(Path("plan_a.tif"));
  // The save may have run in a child process, so the checks after it look at the disk and not at
  // the definition in memory.
  const std::optional<int> answer = SaveIntoReadOnlyFolder(folder, definition, WidePath("plan_a.tif"));
  if (!answer) GTEST_SKIP() << "running as the superuser without the right to make a mount namespace, so no folder is read-only to it";
  EXPECT_EQ(*answer, 0);
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), before);
  EXPECT_TRUE(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png"}).empty());
}

TEST_F(ImageFilesTest, NoFreeTemporaryNameWritesNothing) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  const std::string before = FileBytes(Path("plan_a.tif"));
  // Temporary names run from jov1.tif to jov9998.tif. Each unnamed stream creates an empty file
  // and closes it at once, so no name is left.
  for (int n = 1; n <= 9998; ++n) std::ofstream(Path("jov" + std::to_string(n) + ".tif"));
  EXPECT_EQ(IsmWriteImageDefFile(definition, WidePath("plan_a.tif").c_str(), 1), 0);
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), before);
  // One gap in the middle is enough: the search must pass the taken names and find 77.
  std::filesystem::remove(Path("jov77.tif"));
  EXPECT_EQ(IsmWriteImageDefFile(definition, WidePath("plan_a.tif").c_str(), 1), 1);
  EXPECT_FALSE(std::filesystem::exists(Path("jov77.tif"))) << "the temporary file took the target's place";
}

// A save never puts older pixels over a file written since the image was read from it: by
// another program, or by another image of the same file; the file keeps the newer content.
TEST_F(ImageFilesTest, AFileChangedSinceItWasReadIsNotOverwritten) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  Edit(definition);
  // Stands in for another program: plan_a.tif gets new content after the definition has read it.
  std::filesystem::copy_file(Path("plan_b.tif"), Path("plan_a.tif"),
                             std::filesystem::copy_options::overwrite_existing);
  transcript.take();
  EXPECT_EQ(IsmWriteImageDefFile(definition, WidePath("plan_a.tif").c_str(), 0), 0);
  EXPECT_EQ(FileBytes(Path("plan_a.tif")), FileBytes(Path("plan_b.tif")));
  const std::string said = transcript.take();
  EXPECT_NE(said.find(Path("plan_a.tif") + " was changed by another program"), std::string::npos) << said;
  StagedImageFile staged;
  // Staging makes the same check as a direct save and leaves no temporary file when it refuses.
  EXPECT_EQ(IsmStageImageDefFile(definition, WidePath("plan_a.tif").c_str(), 0, staged), 0);
  EXPECT_TRUE(StrayFiles({"plan_a.tif", "plan_b.tif", "photo.png"}).empty());

  // Two images of one file: the second, read before the first wrote, is refused; the first,
  // having written it, may write it again.
  const ZcDbObjectId first = AttachDefinition(L"first", WidePath("photo.png"));
  // Both definitions load photo.png here, before either writes it, so the first save makes the
  // second one's copy out of date.
  const ZcDbObjectId second = AttachDefinition(L"second", WidePath("photo.png"));
  Edit(first);
  Edit(second);
  ASSERT_EQ(IsmWriteImageDefFile(first, WidePath("photo.png").c_str(), 0), 1);
  const std::string written = FileBytes(Path("photo.png"));
  EXPECT_EQ(IsmWriteImageDefFile(second, WidePath("photo.png").c_str(), 0), 0);
  EXPECT_EQ(FileBytes(Path("photo.png")), written);
  Edit(first);
  // Its own write must count as the state last read, or the first definition would be refused as
  // if a stranger had changed the file.
  EXPECT_EQ(IsmWriteImageDefFile(first, WidePath("photo.png").c_str(), 0), 1);
  // A new name is no file the image was read from.
  EXPECT_EQ(IsmWriteImageDefFile(second, WidePath("second.png").c_str(), 0), 1);
}

TEST(BitonalImages, ANewOneIsClearedAndATooLargeOneIsRefused) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  Ztil::Image* image = nullptr;
  ASSERT_EQ(IsmCreateBitonalImage(image, 33, 7), 1);
  ASSERT_NE(image, nullptr);
  // A width of 33 does not fill whole bytes, so each row carries padding bits; these must not show
  // among the 33 * 7 = 231 pixels.
  EXPECT_EQ(BitsOfImage(*image), std::string(33 * 7, '0'));
  delete image;
  // The pointer still holds the deleted image's address, so the null check below proves that a
  // refusal resets it.
  EXPECT_EQ(IsmCreateBitonalImage(image, 2000000, 10), 0);
  EXPECT_EQ(image, nullptr);
}

TEST(SmallFileHelpers, TextFileIsWrittenOnlyForAText) {
  // mkdtemp writes the final name over the six X characters, so this has to be a writable array.
  char folder[] = "/tmp/textfileXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/note.txt";
  const std::wstring widePath(path.begin(), path.end());
  EXPECT_EQ(WriteTextFile(widePath.c_str(), ""), 0);
  EXPECT_EQ(WriteTextFile(widePath.c_str(), nullptr), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing written for no text";
  // Five bytes with both kinds of line end; reading them back in binary mode shows that neither
  // was translated.
  ASSERT_EQ(WriteTextFile(widePath.c_str(), "a\nb\r\n"), 1);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The zeros after the five bytes read end the string for the comparison below.
  char read[16] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), 5u);
  std::fclose(file);
  EXPECT_STREQ(read, "a\nb\r\n");
  EXPECT_EQ(WriteTextFile(widePath.c_str(), "new"), 1) << "an existing file is replaced";
  file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char again[16] = {};
  // Three bytes, not five: the longer old text leaves no tail behind the new one.
  EXPECT_EQ(std::fread(again, 1, sizeof again, file), 3u);
  std::fclose(file);
  // note.txt is a file and not a folder, so nothing can be created below it and the answer is 0.
  EXPECT_EQ(WriteTextFile((widePath + L"/missing/x.txt").c_str(), "a"), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file is left beside it";
  std::remove(path.c_str());
  rmdir(folder);
}

TEST(SmallFileHelpers, NameAndExtensionReplaced) {
  struct Case {
    // A null name or extension means that the path's own one is kept.
    const wchar_t *path, *name, *extension, *expected;
  } cases[] = {
      {L"/data/scans/plan.g4", L"copy", L".tif", L"/data/scans/copy.tif"},
      {L"/data/scans/plan.g4", nullptr, L".tif", L"/data/scans/plan.tif"},
      {L"/data/scans/plan.g4", L"copy", nullptr, L"/data/scans/copy.g4"},
      {L"plan", nullptr, L".cg4", L"plan.cg4"},
      {L"/a.b/plan", L"x", nullptr, L"/a.b/x"},
  };
  for (const Case& c : cases) {
    std::wstring result;
    // The extension is looked for only after the last slash: /a.b/plan with the name x becomes
    // /a.b/x, and the dot in a.b stays.
    ReplaceNameAndExtension(c.path, c.name, c.extension, result);
    EXPECT_EQ(result, c.expected) << c.path;
  }
}

using ReactorCountTest = ImageDrawingTest;

TEST_F(ReactorCountTest, CountsThePersistentReactors) {
  AttachThreeImages();
  // AttachThreeImages already placed one entity on planA; this second one brings the expected
  // count to 2.
  PlaceEntity(planA, 300, 0);
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, planA, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(ReactorCount(definition), 2) << "one definition reactor per entity";
  definition->close();
  // This definition was never put into a database and has no entities, so its count is 0.
  ZcDbRasterImageDef fresh;
  EXPECT_EQ(ReactorCount(&fresh), 0);
  EXPECT_EQ(ReactorCount(nullptr), 0);
}

}  // namespace image_image_files_test
