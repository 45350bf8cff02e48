// "@dump images": the working drawing's image definitions as the host holds them: key, size,
// whether loaded and modified, and the number of black pixels of a loaded bitonal image, so that
// scripts can see what commands did to the pixels.
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/imaging/ztil.h"

namespace {

// Black pixels of a bitonal image (set bits within each row's width).
long long BlackPixels(const Ztil::Image& image) {
  long long black = 0;
  const Ztil::Size size = image.size();
  for (std::int32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* row = image.row(y);
    for (std::int32_t x = 0; x < size.width; ++x) black += (row[x / 8] >> (7 - x % 8)) & 1;
  }
  return black;
}

std::wstring Describe(const std::wstring& key, ZcDbObjectId id) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, id, ZcDb::kForWrite) != Zcad::eOk) return key + L" unreadable";
  std::wstring line = key + L" " + std::to_wstring(int(definition->size().x)) + L"x" +
                      std::to_wstring(int(definition->size().y));
  line += definition->isLoaded() ? L" loaded" : L" not loaded";
  line += definition->imageModified() ? L" modified" : L"";
  Ztil::Image* image = nullptr;
  if (definition->isLoaded() && definition->organization() == 0 &&
      definition->openImage(image) == Zcad::eOk && image != nullptr) {
    line += L" black " + std::to_wstring(BlackPixels(*image));
    definition->closeImage();
  }
  definition->close();
  return line;
}

bool DumpImages(const std::vector<std::wstring>& words, std::string& error) {
  if (!jovhost::CheckArgumentCount(words, 0, 0, "@dump images", error)) return false;
  ZcDbDatabase* database = zcdbHostApplicationServices()->workingDatabase();
  const ZcDbObjectId dictionaryId =
      database != nullptr ? ZcDbRasterImageDef::imageDictionary(database) : ZcDbObjectId();
  ZcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() ||
      zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead) != Zcad::eOk) {
    jovhost::TranscriptNote(L"\n= images 0");
    return true;
  }
  const auto entries = dictionary->entries();
  dictionary->close();
  jovhost::TranscriptNote(L"\n= images " + std::to_wstring(entries.size()));
  for (const auto& [key, id] : entries) jovhost::TranscriptNote(L"\n= " + Describe(key, id));
  return true;
}

[[maybe_unused]] const bool kRegistered = (jovhost::RegisterDumpTopic("images", DumpImages), true);

}  // namespace
