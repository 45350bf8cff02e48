// A colour image made bitonal: its colours reduced to two in place, the darker one black, and the
// result saved under a new name that the user chooses. The colour original is never written:
// when the user cancels, the definition reads its original file back.
#include <filesystem>
#include <string>

#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "image/colour_image.h"
#include "image/file_dialogs.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "platform/host/database/database.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/host_commands.h"
#include "raster/rastedit/redit_answers.h"

namespace {

void RegenerateDrawing() {
  resbuf* command = zcutBuildList(RTSTR, L"_REGENALL", 0);
  if (command == nullptr) return;
  zcedCommandS(command);
  zcutRelRb(command);
}

// Whether the chosen path is the file of the colour original (by the files, not the texts).
bool NamesOriginal(const std::wstring& chosen, const std::wstring& original) {
  if (original.empty()) return false;
  std::error_code error;
  const std::filesystem::path a = FileSystemPath(chosen), b = FileSystemPath(original);
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error))
    return std::filesystem::equivalent(a, b, error);
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

}  // namespace

int CIsmColorImage::ConvertToBitonal() {
  try {
    zcutPrintf(L"Making the image black and white...");
    if (ReduceColors(2) == 0) return 0;
    zcutPrintf(L"\n");
    RegenerateDrawing();
    return SaveConvertedImage();
  } catch (const std::exception&) {
    // The quantizer's out-of-memory signal among them.
  }
  ReportEditError(kReditOutOfMemory);
  RestoreOriginal();
  return 0;
}

int CIsmColorImage::SaveConvertedImage() {
  // The file step offers the file types of a bitonal image, which the converted image is (its
  // definition still reads as the colour one): a TIFF file is Group 4 unless asked otherwise.
  struct SavingDefinition {
    explicit SavingDefinition(ZcDbObjectId id) { GetIsmState().setSaveDefId(id); }
    ~SavingDefinition() { GetIsmState().setSaveDefId(ZcDbObjectId()); }
  } saving(definition_);
  const std::wstring original = folder_ + fileName_;
  // The original keeps its file: the name offered is one of its own ("plan1.tif" beside
  // "plan.tif"), numbered past every file there is, with the extension the file step writes
  // when the offer is taken, so that what is offered is what is written and no earlier
  // output is replaced unasked.
  const std::size_t dot = fileName_.rfind(L'.');
  const std::wstring written = CurrentImageRecord->outputExtension[0] == L'.'
                                   ? std::wstring(CurrentImageRecord->outputExtension + 1)
                                   : dot == std::wstring::npos ? L"" : fileName_.substr(dot + 1);
  std::wstring offered = original;
  MakeUniqueNumberedPath(offered, written);
  if (offered == original) {
    offered = folder_ + (dot == std::wstring::npos ? fileName_ : fileName_.substr(0, dot)) + L"." + written;
    MakeUniqueNumberedPath(offered, written);
  }
  offered.erase(0, folder_.size());
  for (;;) {
    std::wstring path = offered, extension;
    int writerCode = 0;
    if (!ChooseOutputFile(nullptr, prompt::kImageFileOffered, path, CurrentImageRecord->outputFolder,
                          CurrentImageRecord->outputExtension, extension, 2, writerCode)) {
      RestoreOriginal();
      return 0;
    }
    if (NamesOriginal(path, original) || NamesOriginal(path, sourceFileName_)) {
      zcutPrintf(L"\n%s\nIt is the colour original's file, which keeps the colours: choose another name.\n",
                 FormatPrompt(prompt::kUnusableName, {path}).c_str());
      continue;
    }
    if (IsmWriteImageDefFile(definition_, path.c_str(), writerCode)) {
      ReloadDefinition();
      return 1;
    }
    zcutPrintf(L"%s", FormatPrompt(prompt::kImageNotSavedTo, {path}).c_str());
    RestoreOriginal();
    return 0;
  }
}

void CIsmColorImage::RestoreOriginal() {
  CloseImage();
  std::error_code error;
  // Unloading drops the reduced pixels; loading reads the colour file again.
  if (std::filesystem::exists(FileSystemPath(folder_ + fileName_), error)) ReloadDefinition();
}

void CIsmColorImage::ReloadDefinition() {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definition_, ZcDb::kForWrite) != Zcad::eOk || definition == nullptr)
    return;
  // Read from its file, the definition tells the organisation and depth of what it now shows.
  definition->setImageModified(false);
  definition->unload(true);
  definition->load(true);
  definition->close();
}
