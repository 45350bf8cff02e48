#include "image/definition_services.h"

#include <numbers>

#include "image/image_listing.h"
#include "image/raster_image_def.h"
#include "tests/image/image_fixtures.h"

namespace image_definition_services_test {

namespace {

using DefinitionServicesTest = ImageDrawingTest;

ZcGeVector2d ImageSizeOf(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  EXPECT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
  Ztil::Image* image = nullptr;
  EXPECT_EQ(definition->openImage(image), Zcad::eOk);
  const ZcGeVector2d size(image->size().width, image->size().height);
  definition->closeImage();
  definition->close();
  return size;
}

TEST_F(DefinitionServicesTest, NamesAndTheEmbeddedTest) {
  AttachThreeImages();
  const ZcDbObjectId embedded = AttachDefinition(L"inside", L"Embedded");
  const ZcDbObjectId embeddedEntity = PlaceEntity(embedded);

  ZcDbObjectId definition;
  ASSERT_EQ(IsmDefOfImageEntity(entityB, definition), 1);
  EXPECT_EQ(definition, planB);
  EXPECT_EQ(IsmDefOfImageEntity(ZcDbObjectId(), definition), 0);
  EXPECT_EQ(IsmDefDictionaryName(planB).value_or(L"?"), L"plan_b");
  EXPECT_EQ(IsmDictionaryNameOfEntity(entityPhoto).value_or(L"?"), L"photo");
  EXPECT_EQ(IsmImageFileNameOfEntity(entityA).value_or(L"?"), ImageFixturePath("plan_a.tif"));
  std::wstring fileName;
  ASSERT_EQ(IsmEntityFileName(entityA, fileName), 1);
  EXPECT_EQ(fileName, ImageFixturePath("plan_a.tif"));

  // "Embedded" as the source name counts, whatever the host says; its name is its key.
  bool isEmbedded = false;
  ASSERT_EQ(IsmEntityIsEmbedded(embeddedEntity, isEmbedded), 1);
  EXPECT_TRUE(isEmbedded);
  ASSERT_EQ(IsmDefIdIsEmbedded(planA, isEmbedded), 1);
  EXPECT_FALSE(isEmbedded);
  EXPECT_FALSE(IsmDefIsEmbedded(nullptr));
  EXPECT_EQ(IsmImageDefFileName(embedded).value_or(L"?"), L"inside");
}

TEST_F(DefinitionServicesTest, ModifiedFlagAndGeometry) {
  AttachThreeImages();
  int modified = -1;
  ASSERT_EQ(IsmDefIsModified(planA, modified), 1);
  EXPECT_EQ(modified, 0);
  ASSERT_EQ(IsmSetDefModifiedAndUpdate(planA, 1), 1);
  ASSERT_EQ(IsmDefIsModified(planA, modified), 1);
  EXPECT_EQ(modified, 1);
  ASSERT_EQ(IsmSetDefModified(planA, 2), 1);
  ASSERT_EQ(IsmDefIsModified(planA, modified), 1);
  EXPECT_EQ(modified, 0) << "only 1 marks the image modified";

  double dpiX = 0, dpiY = 0, width = 0, height = 0;
  ASSERT_EQ(IsmReadDefGeometry(planB, 0, dpiX, dpiY, width, height), 0);
  EXPECT_NEAR(dpiX, 300, 1e-9);
  EXPECT_NEAR(dpiY, 300, 1e-9);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  EXPECT_TRUE(ZcDbRasterImageDefReactor::isEnabled());
  EXPECT_EQ(IsmReadDefGeometry(ZcDbObjectId(), 0, dpiX, dpiY, width, height), 8);
  EXPECT_TRUE(ZcDbRasterImageDefReactor::isEnabled());

  DefinitionResolution resolution;
  ASSERT_EQ(IsmEntityDefResolution(entityA, resolution), 1);
  EXPECT_NEAR(resolution.millimetersPerPixelX, 25.4 / 200, 1e-12);
  EXPECT_EQ(resolution.units, ZcDbRasterImageDef::kInch);
  EXPECT_EQ(resolution.width, 40);
  EXPECT_EQ(resolution.height, 30);
}

TEST_F(DefinitionServicesTest, ResolutionUnitsAreSetOnlyWhenNone) {
  for (ZcDbRasterImageDef::Units units : {ZcDbRasterImageDef::kNone, ZcDbRasterImageDef::kMillimeter,
                                          ZcDbRasterImageDef::kFoot}) {
    ZcDbRasterImageDef definition;
    definition.setResolutionUnits(units);
    IsmEnsureResolutionUnits(&definition);
    EXPECT_EQ(definition.resolutionUnits(),
              units == ZcDbRasterImageDef::kNone ? ZcDbRasterImageDef::kInch : units);
  }
}

TEST_F(DefinitionServicesTest, TurnedDefinitionIsMarkedModifiedForQuarterTurns) {
  planA = AttachDefinition(L"plan_a", ImageFixturePath("plan_a.tif"));
  struct Case {
    double degrees;
    int modified;
  };
  const Case cases[] = {{0, 0}, {45, 0}, {90, 1}, {180, 1}, {270, 1}, {360, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    IsmSetDefModified(planA, 0);
    EXPECT_EQ(IsmTouchTurnedImageDef(planA, c.degrees * std::numbers::pi / 180), 1);
    int modified = -1;
    IsmDefIsModified(planA, modified);
    EXPECT_EQ(modified, c.modified);
  }
}

TEST_F(DefinitionServicesTest, ResizingReplacesOrClearsTheImage) {
  AttachThreeImages();
  ASSERT_EQ(IsmResizeImageDef(30, 40, planA), 1);
  int modified = 0;
  IsmDefIsModified(planA, modified);
  EXPECT_EQ(modified, 1) << "the same size clears the image and still marks it modified";
  {
    ZcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(zcdbOpenObject(definition, planA, ZcDb::kForWrite), Zcad::eOk);
    Ztil::Image* image = nullptr;
    ASSERT_EQ(definition->openImage(image), Zcad::eOk);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(image->row(y)[x], 0) << y;
    definition->closeImage();
    definition->close();
  }

  ASSERT_EQ(IsmResizeImageDef(120, 100, planB), 1);
  const ZcGeVector2d size = ImageSizeOf(planB);
  EXPECT_EQ(size.x, 100);
  EXPECT_EQ(size.y, 120);

  // A size no image can have is refused with the engine's error and the old image kept.
  EXPECT_EQ(IsmResizeImageDef(1e12, 100, planB), 0);
  EXPECT_EQ(ImageSizeOf(planB).y, 120);
}

TEST_F(DefinitionServicesTest, OrientationAndDisplay) {
  AttachThreeImages();
  // Unrotated, 40 x 30 drawing units: a scale pair of 2 doubles the size and moves the origin.
  ASSERT_EQ(IsmSetEntityOrientation(entityA, 5, 7, 2, 2, 0), 1);
  ZcDbRasterImage* image = nullptr;
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  ASSERT_EQ(zcdbOpenObject(image, entityA, ZcDb::kForRead), Zcad::eOk);
  image->getOrientation(origin, u, v);
  image->close();
  EXPECT_EQ(origin.x, 5);
  EXPECT_EQ(origin.y, 7);
  EXPECT_EQ(u.x, 80);
  EXPECT_EQ(v.y, 60);
  ZcGePoint3d read;
  ASSERT_EQ(IsmEntityOrigin(entityA, read), 1);
  EXPECT_EQ(read.y, 7);

  // A quarter turn turns both vectors.
  ASSERT_EQ(IsmSetEntityOrientation(entityA, 0, 0, 1, 1, std::numbers::pi / 2), 1);
  ASSERT_EQ(zcdbOpenObject(image, entityA, ZcDb::kForRead), Zcad::eOk);
  image->getOrientation(origin, u, v);
  image->close();
  EXPECT_NEAR(u.x, 0, 1e-9);
  EXPECT_NEAR(u.y, 80, 1e-9);
  EXPECT_NEAR(v.x, -60, 1e-9);

  ASSERT_EQ(IsmCloneImageAttributes(entityB, entityA), 1);
  ASSERT_EQ(IsmSetEntityDisplay(entityPhoto, 0, 3, L"Colour"), 1);
  ASSERT_EQ(zcdbOpenObject(image, entityB, ZcDb::kForRead), Zcad::eOk);
  EXPECT_TRUE(image->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
  ZcGePoint3d cloneOrigin;
  image->getOrientation(cloneOrigin, u, v);
  EXPECT_NEAR(u.y, 80, 1e-9);
  image->close();
  ASSERT_EQ(zcdbOpenObject(image, entityPhoto, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(image->colorIndex(), 3);
  EXPECT_TRUE(image->isSetDisplayOpt(ZcDbRasterImage::kTransparent));
  image->close();
  ASSERT_EQ(IsmSetEntityColorIndex(entityPhoto, 5), 1);
  EXPECT_EQ(IsmSetEntityColorIndex(ZcDbObjectId(), 5), 0);
}

TEST_F(DefinitionServicesTest, DiagnosticPrintersReportAndScale) {
  AttachThreeImages();
  TranscriptCapture transcript;
  IsmPrintDefEntityCount(planA);
  EXPECT_NE(transcript.take().find("------ Print Image ENTITY info: ------\n imageEnityCount:  1\n"),
            std::string::npos);

  ZcDbRasterImage* image = nullptr;
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  ASSERT_EQ(zcdbOpenObject(image, entityB, ZcDb::kForRead), Zcad::eOk);
  image->getOrientation(origin, u, v);
  image->close();
  const double width = u.x, height = v.y;
  // Moved by origin less base point (100 - 40), then doubled about the drawing origin.
  ASSERT_EQ(IsmScaleImageEntity(entityB, 2, ZcGePoint3d(40, 0, 5)), 1);
  ASSERT_EQ(zcdbOpenObject(image, entityB, ZcDb::kForRead), Zcad::eOk);
  image->getOrientation(origin, u, v);
  image->close();
  EXPECT_EQ(origin.x, 320);
  EXPECT_EQ(origin.y, 0);
  EXPECT_EQ(origin.z, -5) << "z is moved but not scaled";
  EXPECT_EQ(u.x, 2 * width);
  EXPECT_EQ(v.y, 2 * height);
  const std::string text = transcript.take();
  for (const char* line : {" Old Origin: 100.000000, 0.000000, 0.000000\n",
                           " Base Point: 40.000000, 0.000000, 5.000000\n",
                           " vector: 60.000000, 0.000000, -5.000000\n", " new Scale: "})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;

  EXPECT_EQ(IsmScaleImageEntity(entityB, 0, ZcGePoint3d()), 0) << "a zero size is refused";
  EXPECT_NE(transcript.take().find(" Can't transform image: "), std::string::npos);
  EXPECT_EQ(IsmScaleImageEntity(ZcDbObjectId(), 2, ZcGePoint3d()), 0);
  EXPECT_NE(transcript.take().find(" Can't open image to change attributes\n"), std::string::npos);
}

TEST_F(DefinitionServicesTest, FileNameWalkerReadsEveryDefinitionSilently) {
  EXPECT_EQ(IsmReadAllDefFileNames(), 0) << "no image dictionary yet";
  AttachThreeImages();
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, planB, ZcDb::kForWrite), Zcad::eOk);
  definition->unload();
  definition->close();
  transcript.take();
  EXPECT_EQ(IsmReadAllDefFileNames(), 3) << "unloaded definitions are read too";
  EXPECT_EQ(transcript.take(), "");
}

TEST_F(DefinitionServicesTest, DictionaryKeysAndPurge) {
  AttachThreeImages();
  const ZcDbObjectId unused = AttachDefinition(L"unused", ImageFixturePath("plan_a.tif"));
  std::wstring name;
  ASSERT_EQ(IsmRenameDefKey(planA, L"_bak", name, 1), 1);
  EXPECT_EQ(name, L"plan_a");
  EXPECT_EQ(IsmDefDictionaryName(planA).value_or(L"?"), L"plan_a_bak");
  ASSERT_EQ(IsmRenameDefKey(planA, L"_bak", name, 1), 1) << "a key with the suffix keeps it";
  EXPECT_EQ(IsmDefDictionaryName(planA).value_or(L"?"), L"plan_a_bak");
  ASSERT_EQ(IsmRenameDefKey(planA, L"_bak", name, 0), 1);
  EXPECT_EQ(name, L"plan_a");
  EXPECT_EQ(IsmDefDictionaryName(planA).value_or(L"?"), L"plan_a");

  ASSERT_EQ(IsmPurgeUnusedImageDefs(), 1);
  EXPECT_TRUE(unused.isErased());
  EXPECT_FALSE(IsmDefDictionaryName(unused).has_value());
  EXPECT_FALSE(planA.isErased());

  ZcDbObjectId reactor;
  ASSERT_EQ(IsmFindReactorOfClass(planB, IsObjectOf<ZcDbRasterImageDefReactor>, reactor), 1);
  EXPECT_EQ(IsObjectOfClassAlive(reactor, IsObjectOf<ZcDbRasterImageDefReactor>), 1);
  EXPECT_EQ(IsObjectOfClassAlive(reactor, IsObjectOf<ZcDbRasterImage>), 0);
}

TEST_F(DefinitionServicesTest, ImageQualityOfTheRasterVariables) {
  ASSERT_EQ(IsmSetImageQuality(1), 1);
  int frame = -1, quality = -1, scale = -1;
  ASSERT_EQ(IsmReadRasterVariables(frame, quality, scale), 1);
  EXPECT_EQ(quality, 0);
  ASSERT_EQ(IsmSetImageQuality(0), 1);
  ASSERT_EQ(IsmReadRasterVariables(frame, quality, scale), 1);
  EXPECT_EQ(quality, 1);
}

TEST_F(DefinitionServicesTest, ActiveDefinitionLetsTheImagesGoBeforeLoading) {
  ZcDbObjectId dictionaryId;
  ASSERT_EQ(ZcDbRasterImageDef::createImageDictionary(database(), dictionaryId), Zcad::eOk);
  ZcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite), Zcad::eOk);
  auto* definition = new JcRasterImageDef();
  definition->setSourceFileName(ImageFixturePath("plan_a.tif").c_str());
  ZcDbObjectId id;
  ASSERT_EQ(dictionary->setAt(L"own", definition, id), Zcad::eOk);
  dictionary->close();
  definition->close();
  const ZcDbObjectId entity = PlaceEntity(id);
  ASSERT_EQ(IsmSetActiveImage(entity), 1);
  ASSERT_EQ(zcdbOpenObject(definition, id, ZcDb::kForWrite), Zcad::eOk);
  EXPECT_EQ(definition->load(), Zcad::eOk);
  EXPECT_TRUE(GetIsmState().imageId().isNull());
  ASSERT_EQ(IsmSetActiveImage(entity), 1);
  EXPECT_EQ(definition->unloadImage(), Zcad::eOk);
  EXPECT_TRUE(GetIsmState().imageId().isNull());
  EXPECT_FALSE(definition->isLoaded());
  definition->close();
}

TEST_F(DefinitionServicesTest, ListingTheImageDefinitions) {
  EXPECT_EQ(IsmListImageDefs(), 0);
  EXPECT_EQ(transcript.take(), "\n\n");
  AttachThreeImages();
  ASSERT_EQ(IsmSetActiveImage(entityA), 1);
  IsmSetDefModified(planB, 1);
  ASSERT_EQ(IsmListImageDefs(), 1);
  const std::string listing = transcript.take();
  const std::wstring widePath = ImageFixturePath("plan_a.tif");
  const std::string planAPath(widePath.begin(), widePath.end());
  const std::string expectedA =
      "------------------------------------------------------\n"
      "Active file: " + planAPath + "\n"
      "Source file: " + planAPath + "\n"
      "Image name: plan_a (active)\n"
      "File type: TIFF\n"
      "Modified: no\n"
      "Colour depth: 1\n"
      "Organization: bitonal\n"
      "\n"
      "Resolution: 200 dpi\n"
      // One inch per pixel shows the 200-dpi image at 200 times its natural size.
      "Units: Inch, scale 200.000000\n"
      "Rotation: 0.00 degrees\n"
      "Size: 40 x 30 pixels\n"
      "Extents: 0.0000,0.0000 to 40.0000,30.0000\n";
  EXPECT_EQ(listing.substr(0, 2), "\n\n");
  EXPECT_NE(listing.find(expectedA), std::string::npos) << listing;
  EXPECT_NE(listing.find("Image name: plan_b\nFile type: TIFF\nModified: yes\n"), std::string::npos);
  EXPECT_NE(listing.find("Colour depth: 24\nOrganization: RGB\n"), std::string::npos);
  // A file that stores 200 dpi as 7874 pixels a metre lists it as 200, as the engine takes it.
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, planA, ZcDb::kForWrite), Zcad::eOk);
  ASSERT_EQ(definition->setResolutionMMPerPixel(ZcGeVector2d(1000.0 / 7874, 1000.0 / 7874)), Zcad::eOk);
  definition->close();
  ASSERT_EQ(IsmListImageDefs(), 1);
  const std::string metric = transcript.take();
  EXPECT_NE(metric.find("Image name: plan_a (active)\nFile type: TIFF\nModified: no\nColour depth: 1\n"
                        "Organization: bitonal\n\nResolution: 200 dpi\n"),
            std::string::npos)
      << metric;
}

}  // namespace

}  // namespace image_definition_services_test
