// The image of a drawing's image definition: loaded from its file when first needed, with the
// file's size, depth, organisation and resolution; opened only for write; never let go while
// open.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/raster_image.h"
#include "platform/imaging/ztil_types.h"
#include "tests/imaging/imaging_oracles.h"

namespace imaging_definition_image_test {

namespace {

using namespace imaging_test;
using Library = Ztil::ZtilFormatCodecLibrary;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A definition in the image dictionary of a fresh drawing, naming the file.
class DefinitionImage : public ::testing::Test {
 protected:
  ZcDbObjectId addDefinition(const std::string& file) {
    ZcDbObjectId dictionaryId;
    ZcDbRasterImageDef::createImageDictionary(&db_, dictionaryId);
    ZcDbDictionary* dictionary = nullptr;
    zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForWrite);
    auto* definition = new ZcDbRasterImageDef;
    ZcDbObjectId id;
    dictionary->setAt(Wide("def" + std::to_string(++count_)).c_str(), definition, id);
    definition->setSourceFileName(Wide(file).c_str());
    definition->close();
    dictionary->close();
    return id;
  }
  ZcDbRasterImageDef* open(ZcDbObjectId id, ZcDb::OpenMode mode) {
    ZcDbRasterImageDef* definition = nullptr;
    EXPECT_EQ(zcdbOpenObject(definition, id, mode), Zcad::eOk);
    return definition;
  }

  ZcDbDatabase db_;
  ScratchFolder folder_;
  int count_ = 0;
};

TEST_F(DefinitionImage, LoadTakesSizeDepthOrganisationAndResolutionFromTheFile) {
  struct Case {
    std::unique_ptr<Ztil::Image> image;
    int codec;
    int depth, organization;
    const wchar_t* type;
  } cases[] = {
      {BitonalPattern(120, 50), Library::kTiff, 1, 0, L"TIFF"},
      {PalettePattern(30, 20), Library::kPng, 8, 1, L"PNG"},
      {RgbPattern(25, 15), Library::kJpeg, 24, 7, L"JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::string path = folder_.file("image" + std::to_string(c.codec));
    WriteImage(*c.image, c.codec, path, -1, -1, 200);
    ZcDbObjectId id = addDefinition(path);
    ZcDbRasterImageDef* definition = open(id, ZcDb::kForWrite);
    EXPECT_FALSE(definition->isLoaded());
    ASSERT_EQ(definition->load(), Zcad::eOk);
    EXPECT_TRUE(definition->isLoaded());
    EXPECT_EQ(definition->size(), ZcGeVector2d(c.image->size().width, c.image->size().height));
    EXPECT_EQ(definition->colorDepth(), c.depth);
    EXPECT_EQ(definition->organization(), c.organization);
    EXPECT_STREQ(definition->fileType(), c.type);
    EXPECT_EQ(definition->resolutionUnits(), ZcDbRasterImageDef::kInch);
    EXPECT_NEAR(definition->resolutionMMPerPixel().x, 25.4 / 200, 1e-4);
    definition->close();
  }
}

TEST_F(DefinitionImage, OpenImageLoadsOnceAndNeedsTheDefinitionOpenForWrite) {
  auto page = BitonalPattern(40, 30);
  WriteImage(*page, Library::kTiff, folder_.file("page.tif"));
  ZcDbObjectId id = addDefinition(folder_.file("page.tif"));
  Ztil::Image* image = nullptr;
  ZcDbRasterImageDef* definition = open(id, ZcDb::kForRead);
  EXPECT_EQ(definition->openImage(image), Zcad::eNotOpenForWrite);
  EXPECT_EQ(image, nullptr);
  definition->close();

  definition = open(id, ZcDb::kForWrite);
  ASSERT_EQ(definition->openImage(image), Zcad::eOk);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(SamePixels(AsPnm(*image), AsPnm(*page)));
  EXPECT_EQ(image->fileReadDescriptor()->formatCodec(), Library::getFormatCodec(Library::kTiff));
  // An edit stays in the definition's image; a copy is the caller's own.
  image->row(0)[0] ^= 0x80;
  std::unique_ptr<Ztil::Image> copy(definition->imageCopy());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(SamePixels(AsPnm(*copy), AsPnm(*image)));
  // While open, the image is neither unloaded nor replaced.
  EXPECT_EQ(definition->unload(), Zcad::eNotApplicable);
  auto other = BitonalPattern(2, 2);
  EXPECT_EQ(definition->setImage(other.get(), nullptr, false), Zcad::eNotApplicable);
  Ztil::Image* again = nullptr;
  ASSERT_EQ(definition->openImage(again), Zcad::eOk);
  EXPECT_EQ(again, image);
  definition->closeImage();
  definition->closeImage();
  ASSERT_EQ(definition->unload(), Zcad::eOk);
  EXPECT_FALSE(definition->isLoaded());
  // After an unload the file is read again: the edit is gone.
  ASSERT_EQ(definition->openImage(image), Zcad::eOk);
  EXPECT_TRUE(SamePixels(AsPnm(*image), AsPnm(*page)));
  definition->closeImage();
  definition->close();
}

TEST_F(DefinitionImage, MissingAndUnreadableFilesAreRefused) {
  std::ofstream(folder_.file("broken.tif"), std::ios::binary) << "II*\0garbage";
  struct Case {
    std::string file;
    Zcad::ErrorStatus status;
  } cases[] = {{folder_.file("absent.tif"), Zcad::eFileNotFound},
               {folder_.file("broken.tif"), Zcad::eInvalidInput},
               {"", Zcad::eFileNotFound}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ZcDbRasterImageDef* definition = open(addDefinition(c.file), ZcDb::kForWrite);
    EXPECT_EQ(definition->load(), c.status);
    Ztil::Image* image = nullptr;
    EXPECT_EQ(definition->openImage(image), c.status);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(definition->imageCopy(), nullptr);
    EXPECT_FALSE(definition->isLoaded());
    EXPECT_EQ(definition->sizeRefusal().bytes, 0) << "no file here is refused for its size";
    definition->close();
  }
}

// The byte bound holds for the images the definitions hold together: three pages each within
// it but not together are not all read at once; one let go makes room for the next.
TEST_F(DefinitionImage, TheByteBoundHoldsForTheHeldImagesTogether) {
  auto page = PalettePattern(200, 200);  // 40,000 bytes in memory
  std::vector<ZcDbObjectId> ids;
  for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
    WriteImage(*page, Library::kTiff, folder_.file(name));
    ids.push_back(addDefinition(folder_.file(name)));
  }
  const std::int64_t bound = Ztil::MaxImageBytes();
  Ztil::SetMaxImageBytes(100000);
  std::vector<ZcDbRasterImageDef*> definitions;
  for (ZcDbObjectId id : ids) definitions.push_back(open(id, ZcDb::kForWrite));
  EXPECT_EQ(definitions[0]->load(), Zcad::eOk);
  EXPECT_EQ(definitions[1]->load(), Zcad::eOk);
  EXPECT_EQ(definitions[2]->load(), Zcad::eInvalidInput);
  EXPECT_FALSE(definitions[2]->isLoaded());
  // The refusal tells why, so that the user learns the size and the memory left, not that the
  // file cannot be read.
  const Ztil::RefusedSize refused = definitions[2]->sizeRefusal();
  EXPECT_EQ(refused.size.width, 200);
  EXPECT_EQ(refused.size.height, 200);
  EXPECT_EQ(refused.bytes, 40000);
  EXPECT_EQ(refused.bound, 20000);
  EXPECT_EQ(definitions[1]->sizeRefusal().bytes, 0);
  EXPECT_EQ(Ztil::MaxImageBytes(), 100000);
  ASSERT_EQ(definitions[0]->unload(), Zcad::eOk);
  EXPECT_EQ(definitions[2]->load(), Zcad::eOk);
  EXPECT_EQ(definitions[2]->sizeRefusal().bytes, 0) << "a read that succeeds forgets the refusal";
  for (ZcDbRasterImageDef* definition : definitions) definition->close();
  Ztil::SetMaxImageBytes(bound);
}

// A saved drawing keeps the definition's file; opened again, the image is read from it.
TEST_F(DefinitionImage, AReopenedDrawingReadsTheImageFromItsFile) {
  auto page = BitonalPattern(64, 20);
  WriteImage(*page, Library::kTiff, folder_.file("page.tif"), Ztil::TiffCompressionType::kGroup4, -1, 300);
  ZcDbObjectId id = addDefinition(folder_.file("page.tif"));
  ZcDbRasterImageDef* definition = open(id, ZcDb::kForWrite);
  ASSERT_EQ(definition->load(), Zcad::eOk);
  definition->close();
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(db_, folder_.file("drawing.json"), error)) << error;
  std::unique_ptr<ZcDbDatabase> reopened = OpenDrawingFile(folder_.file("drawing.json"), error);
  ASSERT_NE(reopened, nullptr) << error;
  ZcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(zcdbOpenObject(dictionary, ZcDbRasterImageDef::imageDictionary(reopened.get()), ZcDb::kForRead),
            Zcad::eOk);
  ZcDbObjectId reopenedId;
  ASSERT_EQ(dictionary->getAt(L"def1", reopenedId), Zcad::eOk);
  dictionary->close();
  definition = open(reopenedId, ZcDb::kForWrite);
  EXPECT_TRUE(definition->isLoaded());
  EXPECT_EQ(definition->size(), ZcGeVector2d(64, 20));
  Ztil::Image* image = nullptr;
  ASSERT_EQ(definition->openImage(image), Zcad::eOk);
  EXPECT_TRUE(SamePixels(AsPnm(*image), AsPnm(*page)));
  definition->closeImage();
  definition->close();
}

// A definition without a file, such as the pick image's, holds the picture it was given.
TEST_F(DefinitionImage, SetImageGivesAFilelessDefinitionItsPicture) {
  ZcDbRasterImageDef* definition = open(addDefinition(""), ZcDb::kForWrite);
  EXPECT_EQ(definition->setImage(nullptr, nullptr, false), Zcad::eNullObjectPointer);
  auto invalid = std::make_unique<Ztil::Image>(Ztil::Size(0, 0), Ztil::BitonalModel(),
                                               Ztil::ImagePixel(Ztil::kPixelBit1));
  EXPECT_EQ(definition->setImage(invalid.get(), nullptr, false), Zcad::eInvalidInput);
  auto picture = std::make_unique<Ztil::Image>(Ztil::Size(64, 48), Ztil::BitonalModel(),
                                               Ztil::ImagePixel(Ztil::kPixelBit1));
  Ztil::Image* given = picture.get();
  ASSERT_EQ(definition->setImage(picture.release(), nullptr, false), Zcad::eOk);
  EXPECT_TRUE(definition->isLoaded());
  EXPECT_EQ(definition->size(), ZcGeVector2d(64, 48));
  EXPECT_EQ(definition->organization(), 0);
  EXPECT_EQ(definition->load(), Zcad::eOk);
  Ztil::Image* image = nullptr;
  ASSERT_EQ(definition->openImage(image), Zcad::eOk);
  EXPECT_EQ(image, given);
  definition->closeImage();
  definition->close();
}

// An erased definition keeps its image until the erase is committed by the close: the drawing
// keeps erased objects for their ids, and nothing can undo the erase.
TEST_F(DefinitionImage, AnErasedDefinitionLetsItsImageGoWhenClosed) {
  const ZcDbObjectId id = addDefinition("");
  ZcDbRasterImageDef* definition = open(id, ZcDb::kForWrite);
  ASSERT_EQ(definition->setImage(new Ztil::Image(Ztil::Size(64, 48), Ztil::BitonalModel(),
                                                 Ztil::ImagePixel(Ztil::kPixelBit1)),
                                 nullptr, false),
            Zcad::eOk);
  ASSERT_EQ(definition->erase(), Zcad::eOk);
  EXPECT_TRUE(definition->isLoaded());
  definition->close();
  ZcDbObject* erased = nullptr;
  ASSERT_EQ(zcdbOpenObject(erased, id, ZcDb::kForWrite, true), Zcad::eOk);
  definition = static_cast<ZcDbRasterImageDef*>(erased);
  EXPECT_FALSE(definition->isLoaded());
  Ztil::Image* image = nullptr;
  EXPECT_EQ(definition->openImage(image), Zcad::eFileNotFound);
  EXPECT_EQ(image, nullptr);
  definition->close();
}

}  // namespace

}  // namespace imaging_definition_image_test
