// Images the host cannot display: which files count as such, their conversion into TIFF files
// beside them through the raster engine, and the definitions pointed at the conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "frame/error_reporter.h"
#include "frame/image_slots.h"
#include "image/activation_steps.h"
#include "image/engine_wrappers.h"
#include "image/image_attachment.h"
#include "image/tiff_conversion.h"
#include "platform/host/editor/script_answers.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_tiff_conversion_test {

namespace {

// Checks how foreign raster files become TIFFs, from the bare name and type tests up to whole
// definitions in a drawing. The engine itself writes the foreign source into the scratch folder,
// the conversion reads it back, and the results are compared through the host or the TIFF tools.
// The tests share one open engine layer, a queue of scripted answers and the transcript. So a
// layer is closed before the next step needs the engine, answers are queued before the call that
// asks for them, and the transcript is taken after the calls it should cover.
constexpr double kOrigin[2] = {0, 0};

// Only what follows the last dot of the file's own name counts: "a.b.img" is judged by "img",
// while the ".g4" of the folder in "dir.g4/plan.tif" is ignored. A name that is nothing but an
// extension, has no dot or ends in one is not foreign.
TEST(ForeignFiles, TypesAndNamesAreMatchedWithoutCase) {
  struct Case {
    const wchar_t* name;
    int foreign;
  } cases[] = {{L"scan.CG4", 1}, {L"plan.rnl", 1}, {L"a.b.img", 1}, {L"dir.g4/plan.tif", 0},
               {L".g4", 0},      {L"g4", 0},       {L"plan.", 0},   {L"plan.tiff", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsForeignFileName(c.name), c.foreign) << c.name;
  // This one takes a bare type instead of a file name; an empty or null type answers 0.
  EXPECT_EQ(IsForeignFileType(L"Oce"), 1);
  EXPECT_EQ(IsForeignFileType(L""), 0);
  EXPECT_EQ(IsForeignFileType(nullptr), 0);
}

// The definition lives on the stack, outside any drawing. Its name decides as long as no type is
// set; after that "TIFF" overrides scan.CG4, and "cal" makes scan.tif foreign.
TEST(ForeignFiles, TheDefinitionsFileTypeWinsOverItsName) {
  ZcDbRasterImageDef definition;
  definition.setSourceFileName(L"scan.CG4");
  EXPECT_EQ(IsmDefIsForeignType(&definition), 1);
  definition.setImageProperties(ZcGeVector2d(8, 8), 1, 0, L"TIFF", false);
  EXPECT_EQ(IsmDefIsForeignType(&definition), 0);
  definition.setImageProperties(ZcGeVector2d(8, 8), 1, 0, L"cal", false);
  definition.setSourceFileName(L"scan.tif");
  EXPECT_EQ(IsmDefIsForeignType(&definition), 1);
}

class TiffConversionTest : public SavedImageTest {
 protected:
  // An engine layer an earlier test left open would be dropped, not freed, by a new one.
  void SetUp() override {
    SavedImageTest::SetUp();
    ReditCloseLayer();
  }

  // A drawn picture written by the engine as a CALS file, and as a TIFF to compare with.
  void WriteForeignPlan(const std::string& name) {
    // The lines drawn below must stay inside these 64 by 48 pixels; they reach x 60 and y 40.
    ASSERT_EQ(ReditCreateLayer(0, 64, 48, 300, 300), 0);
    ASSERT_EQ(ReditBeginRasterize(), 0);
    ASSERT_EQ(ReditDrawLine(5, 5, 50, 40, 3), 0);
    ASSERT_EQ(ReditDrawLine(60, 2, 10, 30, 1), 0);
    ReditEndRasterize();
    // Both files are saved from the same open layer, so direct.tif holds exactly the pixels that a
    // conversion of the foreign file must reproduce.
    ASSERT_EQ(ReditSaveFormat6(Path(name).c_str()), 0);
    ASSERT_EQ(ReditSaveFormat10(Path("direct.tif").c_str()), 0);
    ReditCloseLayer();
  }

  // A definition of a file the host cannot load, with one entity, as a drawing brings it in.
  ZcDbObjectId AttachForeign(const std::string& name, ZcDbRasterImageDef* definition = new ZcDbRasterImageDef()) {
    // The definition is entered by hand and only given its names, with no load, because the host
    // could not read the file.
    ZcDbObjectId dictionaryId;
    EXPECT_EQ(ZcDbRasterImageDef::createImageDictionary(database(), dictionaryId), Zcad::eOk);
    ZcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), Zcad::eOk);
    definition->setSourceFileName(WidePath(name).c_str());
    definition->setActiveFileName(WidePath(name).c_str());
    ZcDbObjectId id;
    // The key is fixed, which is enough because each test attaches a single foreign definition.
    EXPECT_EQ(dictionary->setAt(L"foreign", definition, id), Zcad::eOk);
    dictionary->close();
    // The dictionary entry makes the database the owner, but the object is still open from its
    // creation; left open, it could not be opened by its id later.
    definition->close();
    entity = PlaceEntity(id);
    return id;
  }

  // The name is copied before the close, since the pointer belongs to the definition. A failed
  // open is recorded and gives an empty name instead of stopping the test.
  std::wstring ActiveFile(ZcDbObjectId id) {
    ZcDbRasterImageDef* definition = nullptr;
    EXPECT_EQ(zcdbOpenObject(definition, id, ZcDb::kForRead), Zcad::eOk);
    const std::wstring name = definition ? definition->activeFileName() : L"";
    if (definition) definition->close();
    return name;
  }

  ZcDbObjectId entity;
};

TEST_F(TiffConversionTest, AForeignFileBecomesATiffBesideItWithTheSamePixels) {
  WriteForeignPlan("plan.cg4");
  std::wstring tifName;
  ASSERT_EQ(ConvertFileToTiff(WidePath("plan.cg4"), tifName), 1);
  // The ending is added to the whole name, not put in place of ".cg4". This is checked before the
  // tool test, so it also runs where tifftopnm is absent.
  EXPECT_EQ(tifName, WidePath("plan.cg4.TIF"));
  if (!HaveTool("tifftopnm")) GTEST_SKIP() << "tifftopnm is not installed";
  const std::string source = BitsOfFile("tifftopnm", Path("direct.tif"));
  // BitsOfFile answers a failed read with an empty text, "not PBM" or "short", none of which holds
  // a '1'. Without this line two failed reads would compare as equal pictures.
  ASSERT_NE(source.find('1'), std::string::npos);
  EXPECT_EQ(BitsOfFile("tifftopnm", Path("plan.cg4.TIF")), source);
}

// The limit lies between 10 and 11: 8 and 10 are replaced by 300, and 11 is kept.
TEST_F(TiffConversionTest, ResolutionsOfTenDpiOrLessBecome300) {
  if (!HaveTool("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  struct Case {
    int dpi;
    const char* resolution;
  } cases[] = {{8, "Resolution: 300, 300"}, {10, "Resolution: 300, 300"}, {11, "Resolution: 11, 11"}};
  for (const Case& c : cases) {
    // A name for each case, such as low8.cg4, keeps one case's TIFF from standing in the way of
    // the next, which would bring up the question about an existing file.
    const std::string name = "low" + std::to_string(c.dpi) + ".cg4";
    ASSERT_EQ(IsmCreateBlankImageFile(WidePath(name).c_str(), 6, 0, c.dpi, c.dpi, 40, 30), 1);
    ReditCloseLayer();  // the blank image's layer stays open after its writing
    std::wstring tifName;
    ASSERT_EQ(ConvertFileToTiff(WidePath(name), tifName), 1);
    const std::string info = CommandOutput("tiffinfo '" + Path(name + ".TIF") + "' 2>/dev/null");
    EXPECT_NE(info.find(c.resolution), std::string::npos) << c.dpi << "\n" << info;
  }
}

TEST_F(TiffConversionTest, AFileThatIsNotARasterEndsInAnErrorAndNoTiff) {
  { std::ofstream(Path("broken.cg4")) << "not a raster file"; }
  std::wstring tifName;
  EXPECT_EQ(ConvertFileToTiff(WidePath("broken.cg4"), tifName), 0);
  EXPECT_EQ(ConvertFileToTiff(WidePath("missing.g4"), tifName), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("broken.cg4.TIF")));
  // One take covers both failed conversions above, and it empties the transcript for the name
  // checks that follow.
  EXPECT_NE(transcript.take().find("The raster file could not be read or written: "), std::string::npos);
  // The folder's 21 characters, a slash, 300 letters and ".g4" make 325, which fits the 3 looked
  // for after the bracket.
  const std::wstring longName = WidePath(std::string(300, 'n') + ".g4");
  EXPECT_EQ(ConvertFileToTiff(longName, tifName), 0);
  EXPECT_NE(transcript.take().find("Filename too long (3"), std::string::npos);
  // Short in characters, too long in the bytes the engine takes: refused, never cut.
  const std::wstring wideName = WidePath("") + std::wstring(120, L'\u00e9') + L".g4";
  // Folder and slash take 22 characters, so the name has 22 + 120 + 3 = 145 characters, but 265
  // bytes in UTF-8, where each accented letter takes two.
  EXPECT_EQ(ConvertFileToTiff(wideName, tifName), 0);
  EXPECT_NE(transcript.take().find("Filename too long"), std::string::npos);
}

// A file the engine cannot read is refused with why, by the load behind the import and the
// conversion and by the paste alike.
TEST_F(TiffConversionTest, AnUnreadableFileIsRefusedWithWhy) {
  SKIP_WITHOUT_TOOLS("tiffcp");
  WriteForeignPlan("plan.cg4");
  { std::ofstream(Path("empty.tif")); }
  { std::ofstream(Path("text.tif")) << "not a raster file"; }
  // Both copies hold the picture the engine has just written, so only their coding can be the
  // cause of a refusal.
  ASSERT_EQ(std::system(("tiffcp -c lzw '" + Path("direct.tif") + "' '" + Path("lzw.tif") + "'").c_str()), 0);
  ASSERT_EQ(std::system(("tiffcp -c g3:2d '" + Path("direct.tif") + "' '" + Path("g3.tif") + "'").c_str()), 0);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"lzw.tif", "compression or coding the raster engine does not read"},
               {"g3.tif", "compression or coding the raster engine does not read"},
               {"text.tif", "of no format the raster engine reads"},
               {"empty.tif", "ends early"}};
  for (const Case& c : cases) {
    // Drops what earlier steps printed, so that a reason found below comes from this case.
    transcript.take();
    EXPECT_EQ(LoadFileAsRasterLayer(WidePath(c.name), 0), 0) << c.name;
    ReditCloseLayer();
    EXPECT_NE(transcript.take().find(c.reason), std::string::npos) << c.name;
    // A paste needs an open layer to go into; the one from the load attempt has just been closed.
    ASSERT_EQ(ReditCreateLayer(0, 64, 48, 300, 300), 0);
    reditPaste paste{};
    std::snprintf(paste.FN, sizeof paste.FN, "%s", Path(c.name).c_str());
    const int answer = RasterEdit(REDIT_PASTE, &paste);
    EXPECT_EQ(answer, kReditFileUnreadable) << c.name;
    // The code is the same in all four cases while the reason differs, so the reason must come
    // from what the failed paste left behind. Report it before calling the engine again.
    ReportEditError(answer);
    ReditCloseLayer();
    EXPECT_NE(transcript.take().find(c.reason), std::string::npos) << c.name;
  }
}

TEST_F(TiffConversionTest, AnExistingTiffIsReplacedOnlyUnderANameTheUserChooses) {
  WriteForeignPlan("plan.cg4");
  { std::ofstream(Path("plan.cg4.TIF")) << "the user's own file"; }
  // The answers are queued in the order of the questions: the message about the existing file,
  // then the dialog for another name. Cancelling the dialog fails the conversion.
  jovhost::QueueAnswer("msgbox", L"ok");
  jovhost::QueueAnswer("filedialog", L"cancel");
  std::wstring tifName;
  EXPECT_EQ(ConvertFileToTiff(WidePath("plan.cg4"), tifName), 0);
  EXPECT_EQ(FileBytes(Path("plan.cg4.TIF")), "the user's own file");
  jovhost::QueueAnswer("msgbox", L"ok");
  // The name is given without an extension; ".tif" is added to it.
  jovhost::QueueAnswer("filedialog", WidePath("other"));
  EXPECT_EQ(ConvertFileToTiff(WidePath("plan.cg4"), tifName), 1);
  EXPECT_EQ(FileBytes(Path("plan.cg4.TIF")), "the user's own file");
  EXPECT_TRUE(std::filesystem::exists(Path("other.tif")));
  // The name chosen is the one the definition is pointed at.
  EXPECT_EQ(tifName, WidePath("other.tif"));
}

TEST_F(TiffConversionTest, AtLoadEachForeignDefinitionIsConvertedWhenTheUserAgrees) {
  WriteForeignPlan("plan.cg4");
  AttachThreeImages();
  const ZcDbObjectId foreign = AttachForeign("plan.cg4");
  ZcDbObjectIdArray list(0, 8);
  // The three ordinary images attached before must not be counted or listed.
  EXPECT_EQ(IsmListForeignImageDefs(&list), 1);
  ASSERT_EQ(list.length(), 1);
  EXPECT_EQ(list[0], foreign);

  jovhost::QueueAnswer("msgbox", L"no");
  IsmConvertImagesToTiff();
  EXPECT_EQ(ActiveFile(foreign), WidePath("plan.cg4"));
  EXPECT_FALSE(std::filesystem::exists(Path("plan.cg4.TIF")));

  jovhost::QueueAnswer("msgbox", L"yes");
  IsmConvertImagesToTiff();
  EXPECT_EQ(ActiveFile(foreign), WidePath("plan.cg4.TIF"));
  EXPECT_NE(transcript.take().find("Image attached as " + Path("plan.cg4.TIF")), std::string::npos);
  // The reference is attached as an ordinary image, so the host reads both pictures and no outside
  // tool is needed.
  const ZcDbObjectId direct = AttachDefinition(L"direct", WidePath("direct.tif"));
  EXPECT_EQ(BitsOfDefinition(foreign), BitsOfDefinition(direct));
  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, entity, ZcDb::kForRead), Zcad::eOk);
  EXPECT_TRUE(image->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
  EXPECT_FALSE(image->isClipped());
  image->close();
  // The only foreign definition now has a TIFF, so nothing is left to count; a null list is
  // accepted.
  EXPECT_EQ(IsmListForeignImageDefs(nullptr), 0);
}

// A definition whose converted image the host fails to load.
class UnloadableDefinition : public ZcDbRasterImageDef {
 public:
  Zcad::ErrorStatus load(bool) override { throw std::runtime_error("no memory for the image"); }
};

TEST_F(TiffConversionTest, AFailureInTheConversionIsReportedAndTheDefinitionClosed) {
  WriteForeignPlan("plan.cg4");
  // Recorded before the attachment, so that the foreign entity counts as new when
  // IsmConvertAfterCommand runs below.
  RecordLastEntity();
  const ZcDbObjectId foreign = AttachForeign("plan.cg4", new UnloadableDefinition());
  // At load, and after the command that attached it.
  jovhost::QueueAnswer("msgbox", L"yes");
  EXPECT_EQ(IsmConvertDefToTiff(foreign, 1), 0);
  // The definition still names the foreign file, and the half-done TIFF is gone.
  EXPECT_EQ(ActiveFile(foreign), WidePath("plan.cg4"));
  EXPECT_FALSE(std::filesystem::exists(Path("plan.cg4.TIF")));
  jovhost::QueueAnswer("msgbox", L"yes");
  IsmConvertAfterCommand();
  const std::string shown = transcript.take();
  const std::string message = "The image could not be converted to TIFF: no memory for the image";
  const std::size_t first = shown.find(message);
  ASSERT_NE(first, std::string::npos) << shown;
  // IsmConvertAfterCommand's outcome is not looked at, so a second message is the proof that it
  // failed too. Searching from first + 1 keeps the first one from being found again.
  EXPECT_NE(shown.find(message, first + 1), std::string::npos) << shown;
  ZcDbRasterImageDef* definition = nullptr;
  // Opening for write succeeds only when nobody else holds the definition open, which shows that
  // both failed conversions closed it.
  ASSERT_EQ(zcdbOpenObject(definition, foreign, ZcDb::kForWrite), Zcad::eOk);
  definition->close();
}

TEST_F(TiffConversionTest, OnlyANewForeignImageAfterACommandIsConverted) {
  WriteForeignPlan("plan.cg4");
  AttachThreeImages();
  // An image being edited gives up the engine's layer before the conversion takes it.
  ASSERT_EQ(IsmCreateEngineRaster(300, 300, 64, 48, kOrigin), 1);
  // Makes sure a slot is in use, or the count of 0 at the end would prove nothing.
  ASSERT_EQ(SlotCount, 1);
  RecordLastEntity();
  IsmConvertAfterCommand();  // nothing new: no question asked
  EXPECT_EQ(transcript.take().find("TIFF"), std::string::npos);
  const ZcDbObjectId foreign = AttachForeign("plan.cg4");
  jovhost::QueueAnswer("msgbox", L"yes");
  IsmConvertAfterCommand();
  EXPECT_EQ(ActiveFile(foreign), WidePath("plan.cg4.TIF"));
  EXPECT_EQ(SlotCount, 0);
}

}  // namespace

}  // namespace image_tiff_conversion_test
