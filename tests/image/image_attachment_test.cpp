// Attaching image files: dictionary names, placement by resolution and drawing units, the
// images found beside a drawing as it loads, and JATTACH on the command line.
#include <gtest/gtest.h>

#include "frame/database_utilities.h"
#include "frame/image_record.h"
#include "image/definition_services.h"
#include "image/image_attachment.h"
#include "frame/image_slots.h"
#include "platform/host/database/database.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_image_attachment_test {

namespace {

// The last extension is dropped, other characters than plain letters and digits become
// underscores, and the name is cut to 18 characters. In "Plan-1 (copy)" the hyphen, the space and
// both brackets are each replaced, which gives the double underscore. Both slash directions end a
// folder.
TEST(DefinitionNames, AreMadeFromTheFilesBaseName) {
  struct Case {
    const wchar_t* file;
    const wchar_t* name;
  };
  for (const Case& c : {Case{L"C:\\maps\\Plan-1 (copy).tif", L"Plan_1__copy_"},
                        Case{L"/maps/Plan-1 (copy).tif", L"Plan_1__copy_"},
                        Case{L"/maps/.tif", L"image"}, Case{L"/maps/", L"image"},
                        Case{L"abcdefghijklmnopqrstuvwxy.tif", L"abcdefghijklmnopqr"},
                        Case{L"a.b.c", L"a_b"}, Case{L"\u00e4rger.tif", L"_rger"}}) {
    // The name goes in holding "image", which is also what must come out when the path leaves no
    // base name, as with "/maps/.tif".
    std::wstring name = L"image";
    IsmFilterDefName(c.file, name);
    EXPECT_EQ(name, c.name) << c.file;
  }
}

// Fixes the units and the layer name in the shared image record, so that placement sizes can be
// worked out by hand, and puts the whole record back afterwards.
class AttachmentTest : public SavedImageTest {
 protected:
  void SetUp() override {
    SavedImageTest::SetUp();
    // The record is copied after the base set-up and before any field is changed, so TearDown
    // restores what the base class left.
    saved_ = *CurrentImageRecord;
    CurrentImageRecord->units = 1;
    CurrentImageRecord->baseUnitsPerInch = 1;
    CurrentImageRecord->imageLayerName[0] = 0;
    // Messages from the set-up are dropped, so a test finds only its own.
    transcript.take();
  }
  void TearDown() override {
    *CurrentImageRecord = saved_;
    SavedImageTest::TearDown();
  }
  // The entity's corner and u vector.
  std::pair<ZcGePoint3d, ZcGeVector3d> Placement(ZcDbObjectId entity) {
    ZcDbRasterImage* image = nullptr;
    EXPECT_EQ(zcdbOpenObject(image, entity, ZcDb::kForRead), Zcad::eOk);
    ZcGePoint3d origin;
    ZcGeVector3d u, v;
    if (image != nullptr) {
      image->getOrientation(origin, u, v);
      image->close();
    }
    return {origin, u};
  }
  ZcGeVector3d UVector(ZcDbObjectId entity) { return Placement(entity).second; }
  // Goes from the entity to its definition and from there to the key in the image dictionary. A
  // definition without a key gives an empty string.
  std::wstring KeyOf(ZcDbObjectId entity) {
    ZcDbObjectId definition;
    IsmDefOfImageEntity(entity, definition);
    return IsmDefDictionaryName(definition).value_or(L"");
  }

 private:
  ImageRecord saved_;
};

TEST_F(AttachmentTest, TheSameFileTwiceGetsNumberedNamesAndIsPlacedByItsResolution) {
  ZcDbObjectId first, second;
  ASSERT_EQ(IsmAttachImageFile(WidePath("plan_a.tif").c_str(), 0, first, 0, 0, L"", 7), 1);
  ASSERT_EQ(IsmAttachImageFile(WidePath("plan_a.tif").c_str(), 0, second, 5, 5, L"Scans", 3), 1);
  EXPECT_EQ(KeyOf(first), L"plan_a");
  // The file's plain name is taken by the first attachment, so the second gets a number behind it
  // instead of sharing or replacing the entry.
  EXPECT_EQ(KeyOf(second), L"plan_a_1");
  // 40 pixels at 200 dpi, one drawing unit per inch.
  EXPECT_DOUBLE_EQ(UVector(first).x, 40.0 / 200);
  // The first attachment gave the drawing without units the configured inches.
  EXPECT_EQ(WorkingDatabase()->insunits(), 1);
  // A metric configuration with 25.4 units per inch, in a drawing without units: millimetres.
  WorkingDatabase()->setInsunits(0);
  CurrentImageRecord->units = 2;
  CurrentImageRecord->baseUnitsPerInch = 25.4;
  ZcDbObjectId metric;
  ASSERT_EQ(IsmAttachImageFile(WidePath("plan_a.tif").c_str(), 0, metric, 0, 0, L"", 7), 1);
  // 40 pixels at 200 dpi are 0.2 inch, which is 5.08 millimetres. The last factor is 1, as drawing
  // unit and configured unit are the same here.
  EXPECT_NEAR(UVector(metric).x, 40.0 / (200 / 25.4) * (25.4 / 25.4), 1e-9);
  EXPECT_NE(transcript.take().find("Image attached as plan_a_1"), std::string::npos);
  ZcDbEntity* entity = nullptr;
  ASSERT_EQ(zcdbOpenObject(entity, second, ZcDb::kForRead), Zcad::eOk);
  // The layer is kept by id so that the second entity can be closed before the first is opened for
  // the comparison.
  const ZcDbObjectId layer = entity->layerId();
  entity->close();
  ZcDbEntity* other = nullptr;
  ASSERT_EQ(zcdbOpenObject(other, first, ZcDb::kForRead), Zcad::eOk);
  EXPECT_NE(other->layerId(), layer) << "the second image is on its own layer";
  other->close();
}

TEST_F(AttachmentTest, AFailedCreationTakesBackOnlyTheLastAttachedDefinition) {
  ZcDbObjectId first, second;
  ASSERT_EQ(IsmAttachImageFile(WidePath("plan_a.tif").c_str(), 0, first, 0, 0, L"", 7), 1);
  ASSERT_EQ(IsmAttachImageFile(WidePath("plan_a.tif").c_str(), 0, second, 5, 5, L"", 7), 1);
  // The remembered key belongs to the latest attachment, and the removal works from it. It
  // therefore has to be the numbered name, or the first image's definition would be lost.
  EXPECT_EQ(LastAttachedImageDefKey, L"plan_a_1");
  EXPECT_EQ(RemoveLastAttachedImageDef(), 1);
  EXPECT_EQ(KeyOf(first), L"plan_a") << "the earlier definition stays";
  EXPECT_EQ(RemoveLastAttachedImageDef(), 0) << "nothing left under the remembered key";
}

TEST_F(AttachmentTest, AFileThatCannotBeReadIsReportedAndNothingPlaced) {
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the attachment reads it.
  std::ofstream(Path("broken.tif")) << "not a picture";
  ZcDbObjectId entity;
  // The drawing must start without units, or the later check that they are still 0 would say
  // nothing.
  ASSERT_EQ(WorkingDatabase()->insunits(), 0);
  // The layer "Scans" is asked for here on purpose, so that the layer table can show whether the
  // layer was made before the file was refused.
  EXPECT_EQ(IsmAttachImageFile(WidePath("broken.tif").c_str(), 0, entity, 0, 0, L"Scans", 7), 0);
  EXPECT_EQ(IsmAttachImageFile(WidePath("missing.tif").c_str(), 0, entity, 0, 0, L"", 7), 0);
  // A refused file changes nothing a save would keep: no units given, no layer made.
  EXPECT_EQ(WorkingDatabase()->insunits(), 0);
  ZcDbLayerTable* layers = nullptr;
  ASSERT_EQ(WorkingDatabase()->getLayerTable(layers, ZcDb::kForRead), Zcad::eOk);
  EXPECT_FALSE(layers->has(L"Scans"));
  layers->close();
  EXPECT_NE(transcript.take().find("Cannot attach the image file " + Path("missing.tif")), std::string::npos);
  // Either outcome is accepted: no image dictionary at all, or one without entries. The dictionary
  // is opened only in the second case.
  EXPECT_TRUE(ZcDbRasterImageDef::imageDictionary(database()).isNull() ||
              [&] {
                ZcDbDictionary* d = nullptr;
                zcdbOpenObject(d, ZcDbRasterImageDef::imageDictionary(database()), ZcDb::kForRead);
                const int n = d->numEntries();
                d->close();
                return n == 0;
              }());
}

TEST_F(AttachmentTest, TheDrawingsOwnImageIsAttachedOnceAsItLoads) {
  // The drawing's folder and name come from these two host strings. The folder is given a closing
  // slash so that a file name can follow it directly.
  jovhost::SetHostString(L"DWGPREFIX", std::wstring(folder.begin(), folder.end()) + L"/");
  jovhost::SetHostString(L"DWGNAME", L"plan_b.dwg");
  // The list of suffixes ends with a null pointer. The file found is the .tif, although .cg4
  // stands before it.
  const wchar_t* suffixes[] = {L".cg4", L".tif", nullptr};
  std::wstring name, extension;
  EXPECT_EQ(IsmAttachFromDrawingFolder(name, extension, suffixes), 1);
  EXPECT_EQ(name, L"plan_b");
  EXPECT_EQ(extension, L".tif");
  // The extension is emptied so that the second call can be told apart: it still answers 1, but
  // leaves the extension empty because it attached nothing new.
  extension.clear();
  EXPECT_EQ(IsmAttachFromDrawingFolder(name, extension, suffixes), 1);
  EXPECT_EQ(extension, L"") << "an image of that name is attached already";
  ZcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(zcdbOpenObject(dictionary, ZcDbRasterImageDef::imageDictionary(database()), ZcDb::kForRead), Zcad::eOk);
  // A count of one confirms that the second call did not add a numbered copy.
  EXPECT_EQ(dictionary->numEntries(), 1);
  dictionary->close();
  jovhost::SetHostString(L"DWGNAME", L"Drawing1.dwg");
  EXPECT_EQ(IsmAttachFromDrawingFolder(name, extension, suffixes), 0) << "the unnamed drawing";
  // The fixture's own TearDown restores just the image record, so the test empties the host
  // strings it has set.
  jovhost::SetHostString(L"DWGNAME", L"");
  jovhost::SetHostString(L"DWGPREFIX", L"");
}

}  // namespace

namespace {

TEST_F(AttachmentTest, ABlankImageFileIsWrittenThroughTheEngineWithinItsLimits) {
  SKIP_WITHOUT_TOOLS("tiffinfo");
  // The width is one past the largest the engine takes. The file must not exist afterwards, so the
  // refusal leaves no empty picture behind.
  EXPECT_EQ(IsmCreateBlankImageFile(WidePath("wide.tif").c_str(), 10, 0, 200, 200, 131056, 10), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("wide.tif")));
  // 40 x 30 is 1200 pixels, above this limit of 1000. The same size is accepted further down once
  // the limit is back to 0.
  CurrentImageRecord->pixelLimit = 1000;
  EXPECT_EQ(IsmCreateBlankImageFile(WidePath("many.tif").c_str(), 10, 0, 200, 200, 40, 30), 0);
  CurrentImageRecord->pixelLimit = 0;
  EXPECT_NE(transcript.take().find("The image is too large to edit."), std::string::npos);
  // Resolutions with a fraction, differing between the two directions, must not stop the file from
  // being made.
  ASSERT_EQ(IsmCreateBlankImageFile(WidePath("blank.tif").c_str(), 10, 0, 200.7, 150.2, 40, 30), 1);
  const std::string info = CommandOutput("tiffinfo '" + Path("blank.tif") + "' 2>/dev/null");
  EXPECT_NE(info.find("Image Width: 40 Image Length: 30"), std::string::npos) << info;
  // A name longer than the engine takes is refused whole.
  const std::wstring longName = WidePath(std::string(300, 'n') + ".tif");
  // Size and resolution are acceptable here, so the length of the name is the one thing that can
  // cause the refusal.
  EXPECT_EQ(IsmCreateBlankImageFile(longName.c_str(), 10, 0, 200, 200, 40, 30), 0);
}

TEST_F(AttachmentTest, AnImageAttachedAtAPointIsPlacedThere) {
  ZcDbObjectId entity;
  const double point[2] = {5, 7};
  ASSERT_EQ(IsmAttachFileAt(WidePath("plan_b.tif").c_str(), point, entity), 1);
  EXPECT_EQ(Placement(entity).first, ZcGePoint3d(5, 7, 0));
  // The point is also kept in the image record, apart from the entity's own corner.
  EXPECT_EQ(CurrentImageRecord->insertionPoint[1], 7);
}

}  // namespace

namespace {

TEST_F(AttachmentTest, AnotherEntityOfADefinitionTakesTheSettingsOfTheFirst) {
  const ZcDbObjectId definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  const ZcDbObjectId first = PlaceEntity(definition, 12, 34, L"Scans");
  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, first, ZcDb::kForWrite), Zcad::eOk);
  // Colour and linetype scale are set away from their usual values, so that finding them on the
  // second entity proves they were copied.
  image->setColorIndex(5);
  image->setLinetypeScale(2.5);
  image->close();

  ZcDbObjectId second;
  // Creation ties the new entity to the definition, and the settings follow in a separate call.
  // The definition is checked in between, before that call could have any influence.
  ASSERT_EQ(IsmCreateImageWithReactor(second, definition), Zcad::eOk);
  ZcDbObjectId shown;
  ASSERT_EQ(IsmDefOfImageEntity(second, shown), 1);
  EXPECT_EQ(shown, definition);
  ASSERT_EQ(IsmCopyImageEntitySettings(first, second), Zcad::eOk);
  ASSERT_EQ(zcdbOpenObject(image, second, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(image->colorIndex(), 5);
  EXPECT_EQ(image->linetypeScale(), 2.5);
  EXPECT_TRUE(image->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
  // The layer id is saved before closing, because the same pointer is used next to open the first
  // entity.
  ZcDbObjectId layer = image->layerId();
  image->close();
  ASSERT_EQ(zcdbOpenObject(image, first, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(layer, image->layerId());
  image->close();
  EXPECT_EQ(Placement(second).first, ZcGePoint3d(12, 34, 0));
  EXPECT_EQ(UVector(second), UVector(first));

  // A null source gives an exact error code. For a target of the wrong class, any code but eOk
  // will do.
  EXPECT_EQ(IsmCopyImageEntitySettings(ZcDbObjectId(), second), Zcad::eNotInDatabase);
  EXPECT_NE(IsmCopyImageEntitySettings(first, definition), Zcad::eOk) << "not an image entity";
}

TEST_F(AttachmentTest, ImageDictionaryMadeWhenMissingAndEmptiedOfDefinitions) {
  // This must run before the dictionary is made: with none there the answer is 0, and with one
  // there it is 1.
  EXPECT_EQ(IsmEraseAllImageDefs(), 0) << "no dictionary yet";
  ASSERT_EQ(IsmEnsureImageDictionary(), 1);
  EXPECT_FALSE(ZcDbRasterImageDef::imageDictionary(database()).isNull());
  ASSERT_EQ(IsmEnsureImageDictionary(), 1) << "an existing one is kept";
  const ZcDbObjectId a = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
  const ZcDbObjectId b = AttachDefinition(L"plan_b", WidePath("plan_b.tif"));
  ASSERT_EQ(IsmEraseAllImageDefs(), 1);
  // The ids stay usable after the erase and report it, so the definitions need not be opened.
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());
}

}  // namespace

}  // namespace image_image_attachment_test
