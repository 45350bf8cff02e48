#include "image/modified_image_save.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/image_layer_calls.h"
#include "frame/image_record.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/prompt_tables.h"
#include "image/definition_services.h"
#include "image/file_dialogs.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "image/jactive_command.h"
#include "image/lossless_target.h"
#include "image/reduced_originals.h"
#include "image/writer_codes.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/runtime/editor_reactor.h"

namespace {

// The image dictionary of the working drawing, open for read, with an iterator over it.
class ImageDictionary {
 public:
  // Status eOk with the dictionary open; the id is null when the drawing has none.
  Zcad::ErrorStatus open() {
    id_ = ZcDbRasterImageDef::imageDictionary(WorkingDatabase());
    if (id_.isNull()) return Zcad::eOk;
    return zcdbOpenObject(dictionary_, id_, ZcDb::kForRead);
  }
  ~ImageDictionary() { close(); }
  void close() {
    iterator_.reset();
    if (dictionary_ != nullptr) dictionary_->close();
    dictionary_ = nullptr;
  }
  bool exists() const { return !id_.isNull(); }
  ZcDbDictionary* get() const { return dictionary_; }
  ZcDbDictionaryIterator& iterator() {
    if (!iterator_) iterator_.reset(dictionary_->newIterator());
    return *iterator_;
  }

 private:
  ZcDbObjectId id_;
  ZcDbDictionary* dictionary_ = nullptr;
  std::unique_ptr<ZcDbDictionaryIterator> iterator_;
};

// A dictionary entry open for read while a walk examines it: the definition, or nothing when
// the entry is something else. Closed again however the walk goes on.
class DefinitionForRead {
 public:
  DefinitionForRead() = default;
  DefinitionForRead(const DefinitionForRead&) = delete;
  DefinitionForRead& operator=(const DefinitionForRead&) = delete;
  ~DefinitionForRead() { close(); }
  // Status of the open.
  Zcad::ErrorStatus open(ZcDbObjectId id) {
    close();
    ZcDbObject* object = nullptr;
    const Zcad::ErrorStatus status = zcdbOpenObject(object, id, ZcDb::kForRead);
    if (status != Zcad::eOk) return status;
    definition_ = ZcDbCast<ZcDbRasterImageDef>(object);
    if (definition_ == nullptr) object->close();
    return Zcad::eOk;
  }
  void close() {
    if (definition_ != nullptr) definition_->close();
    definition_ = nullptr;
  }
  ZcDbRasterImageDef* get() const { return definition_; }
  ZcDbRasterImageDef* operator->() const { return definition_; }

 private:
  ZcDbRasterImageDef* definition_ = nullptr;
};

void Print(const std::wstring& text) { zcutPrintf(L"%s", text.c_str()); }

// A save of the drawing's images left changes unwritten: the save, or the command that made
// it, fails rather than end as if all was written.
void ReportImagesUnsaved() {
  if (ZcEditor* editor = zcedEditor()) editor->reportSaveIncomplete();
}

// An exception ended a walk over the images: what it says, and the image whose save it stopped
// (none when it came between two images).
void ReportWalkException(const char* what, const std::wstring& fileName) {
  zcutPrintf(L"\nThe images were not all saved: %hs.", what);
  if (!fileName.empty()) Print(FormatPrompt(prompt::kImageNotSavedTo, {fileName}));
}

// Writes one definition as the definition being saved; reports a failure with the file name.
int SaveDefinition(ZcDbObjectId id, const std::wstring& fileName, int writerCode) {
  GetIsmState().setSaveDefId(id);
  if (IsmWriteSavingDef(1, fileName.c_str(), writerCode)) return 1;
  Print(FormatPrompt(prompt::kImageNotSavedTo, {fileName}));
  return 0;
}

// Writes one definition to the lossless file beside its lossy one, saying why.
int SaveToLosslessFile(ZcDbObjectId id, const std::wstring& fileName, const std::wstring& target, int writerCode) {
  zcutPrintf(L"\nImage %ls is a JPEG file, which loses detail each time it is written: its changes are "
             L"saved to %ls, and the JPEG file stays as it was.\n",
             fileName.c_str(), target.c_str());
  return SaveDefinition(id, target, writerCode);
}

// The question of a document close: 1 save, 0 skip, -1 stop. In a message box when boxes are in
// use; else on the command line, where Enter saves and Escape stops.
int AskSaveOnClose(int ask, const std::wstring& fileName) {
  if (ask) {
    const std::wstring text = FormatPrompt(prompt::kSaveImageChanges, {fileName}) + L"\n\t" +
                              PromptText(prompt::kCancelKeepsRestUnsaved);
    int answer = 0;
    if (!AskYesNoCancel(text.c_str(), &answer)) return -1;
    return answer;
  }
  int answer = 1;
  const std::wstring question = FormatPrompt(prompt::kSaveImageChangesDefaultYes, {fileName});
  if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords), question.c_str(), &answer))
    return answer == 1 ? 1 : 0;
  return InputStatus == kInputEmpty ? 1 : -1;
}

// A definition that shows a file of the same name in place of its missing one: its changes go
// where the user names, never unasked over that other file. Answers the name chosen, with the
// writer code for it; nothing when none was given (the changes stay unsaved).
std::optional<std::wstring> ChooseStandInTarget(ZcDbObjectId id, const std::wstring& key,
                                                const std::wstring& shown, const std::wstring& missing,
                                                int& writerCode) {
  zcutPrintf(L"\nImage %ls shows %ls in place of the missing %ls: its changes are saved only to a "
             L"file you name.\n",
             key.c_str(), shown.c_str(), missing.c_str());
  GetIsmState().setSaveDefId(id);
  std::wstring path = missing, extension;
  if (ChooseOutputFile(nullptr, 79, path, CurrentImageRecord->outputFolder, CurrentImageRecord->outputExtension,
                       extension, 0, writerCode))
    return path;
  zcutPrintf(L"\nThe changes of image %ls were not saved.\n", key.c_str());
  return std::nullopt;
}

}  // namespace

int IsmWriteSavingDef(int, const wchar_t* fileName, int writerCode) {
  const ZcDbObjectId id = GetIsmState().saveDefId();
  if (id.isNull()) return 0;
  return IsmWriteImageDefFile(id, fileName, writerCode);
}

namespace {

// Images a drawing save wrote beside their files, waiting for the drawing to be written.
std::vector<StagedImageFile>& StagedImages() {
  static std::vector<StagedImageFile> staged;
  return staged;
}

// Stages one definition as the definition being saved; reports a failure with the file name.
int StageDefinition(ZcDbObjectId id, const std::wstring& fileName, int writerCode) {
  GetIsmState().setSaveDefId(id);
  StagedImageFile staged;
  if (IsmStageImageDefFile(id, fileName.c_str(), writerCode, staged)) {
    StagedImages().push_back(std::move(staged));
    return 1;
  }
  Print(FormatPrompt(prompt::kImageNotSavedTo, {fileName}));
  return 0;
}

// The walk over the image dictionary that writes every modified image in use with `save`. Two
// definitions of one file each hold their own copy of its pixels: the second write would replace
// the first one's changes, so it is refused, naming the image that wrote the file.
int SaveModifiedImagesWalk(int (*save)(ZcDbObjectId, const std::wstring&, int), std::wstring& current) {
  GetIsmState().setSaveDefId(ZcDbObjectId());
  zcutPrintf(L"\n");
  ImageDictionary dictionary;
  const Zcad::ErrorStatus status = dictionary.open();
  if (!dictionary.exists()) return 0;
  if (status != Zcad::eOk) {
    PromptLine(PromptText(prompt::kImageDictionaryUnreadable));
    return 0;
  }
  if (dictionary.get()->numEntries() == 0) {
    Print(PromptText(prompt::kNoImagesInDrawing));
    return 0;
  }
  int failures = 0;
  bool embeddedModified = false;
  std::map<std::string, std::wstring> written;  // file -> the image that wrote it
  for (ZcDbDictionaryIterator& entry = dictionary.iterator(); !entry.done(); entry.next()) {
    GetIsmState().setSaveDefId(ZcDbObjectId());
    DefinitionForRead definition;
    if (definition.open(entry.objectId()) != Zcad::eOk || definition.get() == nullptr) continue;
    if (!definition->isLoaded()) {
      Print(PromptText(prompt::kImageNotLoaded));
      definition.close();
      continue;
    }
    if (IsmDefIsEmbedded(definition.get())) {
      embeddedModified = embeddedModified || definition->imageModified();
      Print(PromptText(prompt::kEmbeddedSavedWithDrawing));
      definition.close();
      continue;
    }
    zcutPrintf(L"\n");
    const int entities = definition->entityCount();
    if (entities == 0) {
      definition.close();
      continue;
    }
    std::wstring fileName = definition->activeFileName();
    const std::wstring missing = definition->missingFileName();
    if (!definition->imageModified()) {
      Print(FormatPrompt(prompt::kImageNotModified, {fileName}));
      zcutPrintf(L"\n");
      definition.close();
      continue;
    }
    // A changed colour image (a colour reduction) is written too, else the change would be lost;
    // its writer is the one that reads its own format, since the bilevel codecs that the file
    // name or the configured compression may choose cannot hold colour.
    const bool colour = definition->organization() != 0;
    definition.close();
    const std::wstring key = entry.name();
    int writerCode = colour ? 0 : WriterCodeForSaveExtension(fileName.c_str(), CurrentImageRecord->tiffCompression);
    if (!missing.empty()) {
      const std::optional<std::wstring> chosen = ChooseStandInTarget(entry.objectId(), key, fileName, missing, writerCode);
      if (!chosen) {
        ++failures;
        continue;
      }
      fileName = *chosen;
    }
    const std::wstring target = IsmLosslessSaveTarget(fileName);
    if (target != fileName)
      writerCode = colour ? 0 : WriterCodeForSaveExtension(target.c_str(), CurrentImageRecord->tiffCompression);
    if (IsmIsReducedOriginal(entry.objectId(), fileName) &&
        IsmAskReplaceReducedOriginal(fileName, target) != 1) {
      zcutPrintf(L"\nImage %ls keeps its original file; the reduced image is not saved (JSAVE saves "
                 L"it under a name of its own).\n",
                 fileName.c_str());
      continue;
    }
    const auto [first, isFirst] = written.emplace(IsmResolvedFile(target), key);
    if (!isFirst) {
      zcutPrintf(L"\nThe changes of image %ls were not saved: image %ls shows the same file %ls "
                 L"and has just saved its changes to it. Save them under a name of their own "
                 L"with JSAVE.\n",
                 key.c_str(), first->second.c_str(), fileName.c_str());
      ++failures;
      continue;
    }
    current = target;
    // A new file beside a lossy one is written at once: the definition names it before the
    // drawing is written, and no file of the user's is replaced.
    if (target != fileName ? SaveToLosslessFile(entry.objectId(), fileName, target, writerCode)
                           : save(entry.objectId(), fileName, writerCode)) {
      IsmForgetReducedOriginal(entry.objectId());
    } else {
      ++failures;
    }
    current.clear();
  }
  dictionary.close();
  if (embeddedModified) Print(PromptText(prompt::kEmbeddedSavedWithDrawing));
  if (failures != 0) ReportImagesUnsaved();
  return failures == 0 ? 1 : 0;
}

// The walk, answering 0 after saying what failed when an exception ends it.
int SaveModifiedImagesWith(int (*save)(ZcDbObjectId, const std::wstring&, int)) {
  std::wstring current;
  try {
    return SaveModifiedImagesWalk(save, current);
  } catch (const std::exception& error) {
    ReportWalkException(error.what(), current);
  } catch (...) {
    ReportWalkException("an unknown error", current);
  }
  ReportImagesUnsaved();
  return 0;
}

}  // namespace

int IsmSaveModifiedImages() { return SaveModifiedImagesWith(SaveDefinition); }

int IsmStageModifiedImages() {
  IsmDropStagedImages();
  return SaveModifiedImagesWith(StageDefinition);
}

int IsmCommitStagedImages() {
  int failures = 0;
  for (const StagedImageFile& staged : StagedImages()) {
    if (IsmCommitImageDefFile(staged)) continue;
    Print(FormatPrompt(prompt::kImageNotSavedTo, {staged.target}));
    ++failures;
  }
  StagedImages().clear();
  if (failures != 0) ReportImagesUnsaved();
  return failures == 0 ? 1 : 0;
}

void IsmDropStagedImages() {
  for (const StagedImageFile& staged : StagedImages()) IsmDropImageDefFile(staged);
  StagedImages().clear();
}

int IsmSaveImagesOnClose(int ask) {
  GetIsmState().setSaveDefId(ZcDbObjectId());
  std::wstring current;
  try {
    ImageDictionary dictionary;
    if (dictionary.open() != Zcad::eOk || dictionary.get() == nullptr) return 0;
    if (dictionary.get()->numEntries() == 0) return 0;
    // A drawing without images closes without a word.
    zcutPrintf(L"\n");
    for (ZcDbDictionaryIterator& entry = dictionary.iterator(); !entry.done(); entry.next()) {
      GetIsmState().setSaveDefId(ZcDbObjectId());
      DefinitionForRead definition;
      if (Zcad::ErrorStatus status = definition.open(entry.objectId()); status != Zcad::eOk) {
        zcutPrintf(L"%s", zcadErrorStatusText(status));
        continue;
      }
      if (definition.get() == nullptr) continue;
      if (!definition->isLoaded()) Print(PromptText(prompt::kImageNotLoaded));
      if (definition->isProxy() || IsmDefIsEmbedded(definition.get()) || *definition->activeFileName() == 0) {
        definition.close();
        continue;
      }
      zcutPrintf(L"\n");
      std::wstring fileName = definition->activeFileName();
      const std::wstring missing = definition->missingFileName();
      if (!definition->imageModified()) {
        definition.close();
        continue;
      }
      const bool colour = definition->organization() != 0;
      definition.close();
      // A reduction's original is kept unless the user says to replace it.
      std::wstring target = IsmLosslessSaveTarget(fileName);
      const int answer = IsmIsReducedOriginal(entry.objectId(), fileName)
                             ? std::max(IsmAskReplaceReducedOriginal(fileName, target), 0)
                             : AskSaveOnClose(ask, fileName);
      if (answer < 0) return 1;
      if (answer == 0) continue;
      int writerCode =
          colour ? 0 : WriterCodeForCloseExtension(fileName.c_str(), CurrentImageRecord->tiffCompression);
      if (!missing.empty()) {
        const std::optional<std::wstring> chosen =
            ChooseStandInTarget(entry.objectId(), entry.name(), fileName, missing, writerCode);
        if (!chosen) return 0;
        fileName = *chosen;
        target = IsmLosslessSaveTarget(fileName);
      }
      if (target != fileName)
        writerCode = colour ? 0 : WriterCodeForCloseExtension(target.c_str(), CurrentImageRecord->tiffCompression);
      current = target;
      if (!(target != fileName ? SaveToLosslessFile(entry.objectId(), fileName, target, writerCode)
                               : SaveDefinition(entry.objectId(), fileName, writerCode))) {
        ReportImagesUnsaved();
        return 0;
      }
      IsmForgetReducedOriginal(entry.objectId());
      current.clear();
    }
  } catch (const std::exception& error) {
    ReportWalkException(error.what(), current);
    return 0;
  } catch (...) {
    ReportWalkException("an unknown error", current);
    return 0;
  }
  return 1;
}

int IsmCheckMissingImageFiles() {
  ImageDictionary dictionary;
  if (dictionary.open() != Zcad::eOk || dictionary.get() == nullptr) return 1;
  const bool writable = IsDrawingWritable() != 0;
  std::vector<std::wstring> missing;
  for (ZcDbDictionaryIterator& entry = dictionary.iterator(); !entry.done(); entry.next()) {
    DefinitionForRead definition;
    if (definition.open(entry.objectId()) != Zcad::eOk || definition.get() == nullptr) continue;
    // A file that only shares the missing one's name is shown: the user is told which, and a
    // save of its edits asks where they go.
    if (*definition->missingFileName() != 0)
      zcutPrintf(L"\n%ls is missing; %ls of the same name is shown instead.\n",
                 definition->missingFileName(), definition->activeFileName());
    if (writable && !definition->isProxy() && !IsmDefIsEmbedded(definition.get()) &&
        !IsFileReadWrite(definition->activeFileName()))
      missing.push_back(definition->activeFileName());
    definition.close();
  }
  dictionary.close();
  if (missing.empty()) return 1;
  Print(PromptText(prompt::kImageFilesMissing));
  // The user is told which files to look for.
  for (const std::wstring& file : missing) zcutPrintf(L"  %ls\n", file.c_str());
  return 1;
}

std::optional<std::wstring> IsmChooseSaveTarget(int dialog) {
  GetIsmState().setSaveDefId(ZcDbObjectId());
  ZcDbObjectId entityId;
  if (!IsmChooseSaveImage(dialog, entityId) || entityId.isNull()) return std::nullopt;
  ZcDbRasterImage* entity = nullptr;
  if (zcdbOpenObject(entity, entityId, ZcDb::kForRead) != Zcad::eOk || entity == nullptr) {
    PromptLine(PromptText(prompt::kImageCannotBeOpened));
    return std::nullopt;
  }
  const ZcDbObjectId definitionId = entity->imageDefId();
  entity->close();
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk || definition == nullptr)
    return std::nullopt;
  // A file shown in place of a missing one only shares its name: the offer is the drawing's own.
  std::optional<std::wstring> name;
  if (*definition->missingFileName() != 0)
    name = std::wstring(definition->missingFileName());
  else if (IsmDefIsEmbedded(definition) || *definition->activeFileName() == 0)
    name = IsmDefDictionaryName(definitionId);
  if (!name) name = std::wstring(definition->activeFileName());
  definition->close();
  GetIsmState().setSaveDefId(definitionId);
  return name;
}


int IsmSaveSavingDefAs(int message, const wchar_t* fileName, const wchar_t* /*extension*/) {
  if (IsmWriteSavingDef(1, fileName, 0)) return 1;
  const std::wstring text =
      FormatPrompt(prompt::kImageNotSavedTo, {fileName != nullptr ? fileName : L""});
  if (message) {
    PromptLine(text.c_str());
  } else {
    zcutPrintf(L"%s\n", text.c_str());
  }
  return 0;
}

int IsmSaveAsCals(ZcDbObjectId entity) {
  ZcDbObjectId definitionId;
  if (!IsmDefOfImageEntity(entity, definitionId)) return 0;
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForRead) != Zcad::eOk) return 0;
  std::wstring name = definition->activeFileName();
  definition->close();
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) {
    name.replace(dot, std::wstring::npos, L".cg4");
  } else if (CurrentImageRecord != nullptr) {
    name += CurrentImageRecord->outputExtension;
  }
  if (IsmWriteImageDefFile(definitionId, name.c_str(), 0)) return 1;
  PromptLine(FormatPrompt(prompt::kImageNotSavedTo, {name}).c_str());
  return 0;
}

void IsmAppInitHook() {}

namespace {

// The frame's drawing save and document close write the modified images through these.
[[maybe_unused]] const bool kSavesRegistered =
    RegisterSaveImagesOnClose(IsmSaveImagesOnClose) &&
    RegisterStagedImageSaves(IsmStageModifiedImages, IsmCommitStagedImages, IsmDropStagedImages);

}  // namespace
