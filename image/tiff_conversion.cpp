#include "image/tiff_conversion.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <memory>
#include <string>

#include "frame/ansi_text.h"
#include "frame/command_outcome.h"
#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "frame/raster_file_reason.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/engine_wrappers.h"
#include "image/release_startup.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_dialog.h"
#include "raster/rastedit/redit_answers.h"

namespace {

const wchar_t* const ForeignFileTypes[] = {L"rnl", L"g3",  L"g4",  L"cg4", L"cal", L"mil",
                                           L"rlc", L"ps",  L"nkk", L"c4",  L"b4",  L"IMG",
                                           L"OPT", L"OCE", L"CIT", L"MMR", nullptr};

bool EqualNoCase(const wchar_t* a, const wchar_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::towlower(*a) != std::towlower(*b)) return false;
  }
  return *a == *b;
}

// A failure the conversion did not foresee (out of memory, a host call that threw): the user
// is told, and the image stays as it was.
void ReportConversionFailure(const char* what) {
  zcutPrintf(L"\nThe image could not be converted to TIFF: %hs\n", what);
}

void ReportRasterFileError(const std::wstring& name, int message) {
  if (message) WarningBox(PromptText(prompt::kRasterFileFailed));
  zcutPrintf(L"%s: %s\n", PromptText(prompt::kRasterFileFailed), name.c_str());
}

bool HasTifExtension(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  return dot != std::wstring::npos && EqualNoCase(name.c_str() + dot + 1, L"tif");
}

// Another name for the TIFF file; empty when the user cancels.
std::wstring AskTifSaveName(const std::wstring& proposal) {
  wchar_t file[1024] = {};
  proposal.copy(file, std::min(proposal.size(), std::size(file) - 1));
  OPENFILENAMEW dialog;
  dialog.lpstrFilter = L"TIF(*.TIF)\0*.TIF\0\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = std::size(file);
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  if (GetSaveFileNameW(&dialog) == 0) return {};
  std::wstring chosen = file;
  if (!chosen.empty() && !HasTifExtension(chosen)) chosen += L".tif";
  return chosen;
}

}  // namespace

// Names the engine cannot take: its name field would cut them, and a cut name is another file.
bool EngineNameTooLong(const std::wstring& name, int message) {
  constexpr std::size_t kMaxEngineName = 256;
  if (name.size() < kMaxEngineName && FileSystemPath(name).size() < kMaxEngineName) return false;
  if (message) zcutPrintf(L"Filename too long (%d): %s", int(name.size()), name.c_str());
  return true;
}

int IsForeignFileType(const wchar_t* type) {
  if (type == nullptr) return 0;
  for (const wchar_t* const* entry = ForeignFileTypes; *entry != nullptr; ++entry) {
    if (EqualNoCase(type, *entry)) return 1;
  }
  return 0;
}

int IsForeignFileName(const wchar_t* name) {
  if (name == nullptr) return 0;
  const wchar_t* dot = std::wcsrchr(name, L'.');
  if (dot == nullptr || dot == name) return 0;
  return IsForeignFileType(dot + 1);
}

int IsmDefIsForeignType(const ZcDbRasterImageDef* definition) {
  if (definition == nullptr || definition->isProxy() || IsmDefIsEmbedded(definition)) return 0;
  const wchar_t* type = definition->fileType();
  if (type != nullptr && *type != 0) return IsForeignFileType(type);
  return IsForeignFileName(definition->sourceFileName());
}

int IsmListForeignImageDefs(ZcDbObjectIdArray* definitions) {
  ZcDbDatabase* database = WorkingDatabase();
  if (database == nullptr) return 0;
  const ZcDbObjectId dictionaryId = ZcDbRasterImageDef::imageDictionary(database);
  ZcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() ||
      zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead) != Zcad::eOk) {
    return 0;
  }
  int count = 0;
  ZcDbRasterImageDef* definition = nullptr;
  try {
    std::unique_ptr<ZcDbDictionaryIterator> entries(dictionary->newIterator());
    for (; entries && !entries->done(); entries->next()) {
      if (zcdbOpenObject(definition, entries->objectId(), ZcDb::kForRead) != Zcad::eOk) {
        definition = nullptr;
        continue;
      }
      if (IsmDefIsForeignType(definition)) {
        ++count;
        if (definitions != nullptr) definitions->append(entries->objectId());
      }
      definition->close();
      definition = nullptr;
    }
  } catch (const std::exception& error) {
    // The count so far stands; the entry being looked at is closed with the dictionary.
    if (definition != nullptr) definition->close();
    ReportConversionFailure(error.what());
  }
  dictionary->close();
  return count;
}

int LoadFileAsRasterLayer(const std::wstring& fileName, int message) {
  if (EngineNameTooLong(fileName, message)) return 0;
  ReditInstallLineDraw(0);
  const int result = ReditLoadLayerZero(FileSystemPath(fileName).c_str());
  if (result == kReditDone || result == kReditReadWithWarnings) return 1;
  ReportRasterFileError(fileName, message);
  if (result == kReditFileUnreadable) PrintRasterFileReason();
  if (result == kReditOutOfMemory) ReportEditError(kReditOutOfMemory);
  return 0;
}

int SaveRasterLayerAsTiff(std::wstring& name, int message) {
  if (FileExists(name) && IsFileReadWrite(name.c_str())) {
    WarningBox(PromptText(prompt::kTiffNameTaken));
    name = AskTifSaveName(name);
    if (name.empty()) return 0;
  }
  if (EngineNameTooLong(name, message)) return 0;
  const int result = ReditSaveFormat10(FileSystemPath(name).c_str());
  if (result == 0) return 1;
  ReportRasterFileError(name, message);
  ReportEditError(result);
  return 0;
}

int ConvertFileToTiff(const std::wstring& fileName, std::wstring& tifName) {
  int saved = 0;
  if (LoadFileAsRasterLayer(fileName, 1)) {
    ReditFixLowResolution();
    tifName = fileName + L".TIF";
    saved = SaveRasterLayerAsTiff(tifName, 1);
  }
  ReditCloseLayer();
  return saved;
}

int IsmConvertDefToTiff(ZcDbObjectId definitionId, int ask) {
  ZcDbRasterImageDef* definition = nullptr;
  if (const Zcad::ErrorStatus status = zcdbOpenObject(definition, definitionId, ZcDb::kForWrite);
      status != Zcad::eOk) {
    zcutPrintf(L" Can't open image def: %s\n", zcadErrorStatusText(status));
    NoteCommandFailure();
    return 0;
  }
  const std::wstring fileName = definition->activeFileName();
  const std::wstring sourceName = definition->sourceFileName();
  std::wstring tifName;
  try {
    if (ask) {
      const std::wstring question =
          std::wstring(PromptText(prompt::kConvertToTiffQuestion)) + L"  :  " + fileName;
      if (AppMessageBox(nullptr, question.c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        definition->close();
        return 0;
      }
    }
    // The conversion loads into the engine's layer 0: an image slot's layer there would be
    // dropped under it, so the images are released first, as the other engine loads do.
    if (SlotCount != 0) ReleaseAllImages();
    // The file could not be read or its TIFF copy not written (said why): a command converting
    // a list of images goes on to the next and fails at its end. A No to the question is no
    // failure.
    if (ConvertFileToTiff(fileName, tifName) == 0) {
      definition->close();
      NoteCommandFailure();
      return 0;
    }
    definition->unload(true);
    definition->setActiveFileName(tifName.c_str());
    definition->setSourceFileName(tifName.c_str());
    definition->load();
    IsmEnsureResolutionUnits(definition);
    definition->updateEntities();
    ZcDbObjectIdArray entities(0, 8);
    IsmUsableEntitiesOfDef(definition, entities);
    for (int i = 0; i < entities.length(); ++i) IsmSetEntityTransparent(entities[i]);
    zcutPrintf(L"%s\n", FormatPrompt(prompt::kImageAttachedAs, {L"", tifName.c_str()}).c_str());
  } catch (const std::exception& error) {
    // The definition keeps naming the file it was converted from; the half-done conversion's
    // TIFF goes.
    definition->setActiveFileName(fileName.c_str());
    definition->setSourceFileName(sourceName.c_str());
    if (!tifName.empty()) RemoveFileIfExists(tifName);
    definition->close();
    ReportConversionFailure(error.what());
    NoteCommandFailure();
    return 0;
  }
  definition->close();
  return 1;
}

int IsmConvertImagesToTiff() {
  ZcDbObjectIdArray definitions(0, 8);
  IsmListForeignImageDefs(&definitions);
  for (int i = 0; i < definitions.length(); ++i) IsmConvertDefToTiff(definitions[i], 1);
  return 1;
}

namespace {
// The drawing's last entity when the watched command started (or last ended).
ZcDbObjectId LastEntity;
}  // namespace

void RecordLastEntity() {
  zds_name entity;
  if (zcdbEntLast(entity) == RTNORM) zcdbGetObjectId(LastEntity, entity);
}

void IsmConvertAfterCommand() {
  const ZcDbObjectId previous = LastEntity;
  RecordLastEntity();
  if (LastEntity == previous) return;
  if (!IsObjectOfClassAlive(LastEntity, IsObjectOf<ZcDbRasterImage>)) return;
  ZcDbRasterImage* image = nullptr;
  if (zcdbOpenObject(image, LastEntity, ZcDb::kForRead) != Zcad::eOk) return;
  const ZcDbObjectId definitionId = image->imageDefId();
  image->close();
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return;
  bool foreign = false;
  try {
    foreign = IsmDefIsForeignType(definition) != 0;
  } catch (const std::exception& error) {
    ReportConversionFailure(error.what());
  }
  definition->close();
  // The conversion closes what it opens and reports its own failures.
  if (foreign) IsmConvertDefToTiff(definitionId, 1);
}
