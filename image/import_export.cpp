#include "image/import_export.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "image/activation_steps.h"
#include "image/definition_services.h"
#include "image/engine_wrappers.h"
#include "image/image_activation.h"
#include "image/image_attachment.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "image/release_startup.h"
#include "image/tiff_conversion.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_dialog.h"
#include "platform/host/editor/message_box.h"

namespace {

const FileTypeRow ExportRows[] = {
    {L"CALS CCITT G4 (CG4)", L"cg4", 6, 1},
    {L"TIF uncompressed", L"tif", 22, 2},
    {L"TIF V6 Tile", L"tif", 27, 3},
    {L"TIF CG4", L"tif", 10, 4},
    {L"TIF Stripped", L"tif", 15, 5},
    {L"FileNET G4 Tiled", L"img", 26, 6},
    {L"Fuji/Xerox MMR", L"mmr", 34, 7},
    {L"Image Systems Runlength", L"rlc", 7, 8},
    {L"Navy EDMICS ", L"c4", 32, 9},
    {L"PC Paint", L"pcx", 20, 10},
    {nullptr, L"none", -1, -1},
};

const wchar_t ExportFilter[] =
    L"CALS G4 - (MIL-STD-28002A) Type I (*.CG4)|*.cg4|"
    L"Tagged Image File Format - Uncompressed (*.TIF; *.TIFF)|*.tif|"
    L"TIFF Version 6 Tiled (*.TIF; *.TIFF)\t\t|*.tif|"
    L"TIFF CCITT-G4-TIFF   (*.TIF; *.TIFF)\t\t|*.tif|"
    L"TIFF Stripped\t\t (*.TIF; *.TIFF)\t\t|*.tif|"
    L"FileNET G4 Tiled (*.IMG)\t\t\t\t|*.img|"
    L"Fuji/Xerox       (*.MMR)\t\t\t\t|*.mmr|"
    L"Image Systems Runlength (*.RLC)\t\t\t\t|*.rlc|"
    L"Navy EDMICS tiled g4 (*.C4)\t\t\t\t\t|*.c4|"
    L"PC Paint format  (*.PCX)\t\t\t\t|*.pcx||";

const wchar_t ImportFilter[] =
    L"CALS G4 file(*.CG4;*.GP4;*.CAL;*.MIL;*.NKK)|*.CG4;*.GP4;*.CAL;*.MIL;*.NKK|"
    L"Jedmics Tiled G4(*.C4)|*.C4|CCITT G4-JOV(*.G4)|*.G4|CCITT G3-JOV(*.G3)|*.G3|"
    L"JOV runlgth file(*.RNL)|*.RNL|Image Sys runlgth(*.RLC)|*.RLC|Filenet IMG(*.IMG)|*.IMG|"
    L"TIFF Formats(*.TIF)|*.TIF|Optigraphics(*.OPT)|*.OPT|Boeing Edmics(*.B4)|*.B4|"
    L"Fuji/Xerox MMR(*.MMR)|*.MMR|All types(*.*)|*.*||";

const wchar_t PdfFilter[] = L"PDF(*.PDF)|*.PDF|All types(*.*)|*.*||";

// The module-wide filter the export dialog starts on.
int ExportFilterIndex = 1;

// The dialog's form of a filter list: every '|' a NUL.
std::wstring DialogFilter(const wchar_t* filter) {
  std::wstring text = filter;
  std::replace(text.begin(), text.end(), L'|', L'\0');
  return text;
}

// The name after the folder, and within it the part after the last dot.
std::size_t NameStart(const std::wstring& path) {
  const auto separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

std::wstring ExtensionOf(const std::wstring& path) {
  const auto dot = path.rfind(L'.');
  if (dot == std::wstring::npos || dot < NameStart(path)) return {};
  return path.substr(dot + 1);
}

void ExceptionDuringAttach() {
  PrintLastSystemError();
  zcutPrintf(L"%s\n", PromptText(prompt::kAttachingFailed));
}

}  // namespace

bool RefuseWithoutDrawing() {
  if (IsmDrawingIsOpen()) return false;
  if (UseMessageBoxes()) {
    WarningBox(PromptText(prompt::kNoDrawingOpen));
  } else {
    PromptLine(PromptText(prompt::kNoDrawingOpen));
  }
  return true;
}

void OpenFileDialogWithFilter(const wchar_t* filter, std::wstring& path, std::wstring& title,
                              std::wstring& extension) {
  path.clear();
  title.clear();
  extension.clear();
  const std::wstring filters = DialogFilter(filter);
  wchar_t file[1024] = {};
  OPENFILENAMEW dialog;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = std::size(file);
  dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  if (GetOpenFileNameW(&dialog) == 0) return;
  path = file;
  if (path.empty()) return;
  extension = ExtensionOf(path);
  const std::size_t start = NameStart(path);
  title = path.substr(start, path.size() - start - (extension.empty() ? 0 : extension.size() + 1));
}

void AskImportFile(std::wstring& path, std::wstring& title, std::wstring& extension) {
  OpenFileDialogWithFilter(ImportFilter, path, title, extension);
}

void AskPdfFile(std::wstring& path, std::wstring& title, std::wstring& extension) {
  OpenFileDialogWithFilter(PdfFilter, path, title, extension);
}

const CFileTypeTable& ExportFileTypes() {
  static const CFileTypeTable table(ExportRows);
  return table;
}

int ExportFileDialog(std::wstring& path, std::wstring& extension, int& filterIndex) {
  try {
    const std::wstring filters = DialogFilter(ExportFilter);
    wchar_t file[1024] = {};
    path.copy(file, std::min(path.size(), std::size(file) - 1));
    OPENFILENAMEW dialog;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = ExportFilterIndex;
    dialog.lpstrFile = file;
    dialog.nMaxFile = std::size(file);
    dialog.lpstrDefExt = L"cg4";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (GetSaveFileNameW(&dialog) == 0) return 0;
    filterIndex = static_cast<int>(dialog.nFilterIndex);
    path = file;
    extension = ExtensionOf(path);
    return 1;
  } catch (const std::exception& error) {
    const std::wstring text = L" C++ exception occurred " + Utf8ToWide(error.what()) + L" ";
    AppMessageBox(nullptr, text.c_str(), MB_OK);
    return 0;
  }
}

std::wstring ExportProposal(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot < NameStart(name) || name.size() - dot > 5) return name;
  return name.substr(0, dot);
}

namespace {

// The engine works on an image at one resolution, the image's across; for as long as an export
// writes, the engine's image takes the one down the image's file states as well, so that the file
// written keeps both (a fax's 204 x 98 dpi).
class ExportResolution {
 public:
  explicit ExportResolution(ZcDbObjectId definition) {
    double dpiX = 0, dpiY = 0, width = 0, height = 0;
    if (definition.isNull() || IsmReadDefGeometry(definition, 0, dpiX, dpiY, width, height) != 0 ||
        ReditImageDpi(rowDpi_, columnDpi_) != 0)
      return;
    const double down = IsmWholeResolution(dpiY);
    set_ = down != rowDpi_ && ReditResetDpi(down, columnDpi_) == 0;
  }
  ~ExportResolution() {
    if (set_) ReditResetDpi(rowDpi_, columnDpi_);
  }
  ExportResolution(const ExportResolution&) = delete;
  ExportResolution& operator=(const ExportResolution&) = delete;

 private:
  double rowDpi_ = 0;
  double columnDpi_ = 0;
  bool set_ = false;
};

}  // namespace

int ExportImageFile(std::wstring& name, int message) {
  // A short extension is dropped so that the dialog's type gives the new one.
  name = ExportProposal(name);
  std::wstring extension;
  int filterIndex = 1;
  for (;;) {
    if (!ExportFileDialog(name, extension, filterIndex) || name.empty()) return 0;
    if (!extension.empty()) break;
    AppMessageBox(nullptr, L"File extension is blank. Please select the format.", MB_OK);
  }
  int format = ExportFileTypes().formatAt(filterIndex - 1);
  if (format < 0) format = 6;
  if (EngineNameTooLong(name, message)) return 0;
  // Over the file the image was read from, the export is a save of it: never over changes made
  // since, and the file's other pages stay.
  std::wstring beside;
  const ZcDbObjectId definition = GetIsmState().imageDefId();
  if (!IsmReadyToWriteOverImageRead(definition, name, beside)) return 0;
  const ExportResolution resolution(definition);
  const int result = beside.empty() ? ReditSaveImage(FileSystemPath(name).c_str(), format, 0)
                                    : ReditWriteNewImageFile(FileSystemPath(beside).c_str(), format, 0);
  if (result != 0) {
    if (!beside.empty()) RemoveFileIfExists(beside);
    if (message) WarningBox(L"JEXPORT could not save the image file");
    zcutPrintf(L"%s\n", FormatPrompt(prompt::kImageNotSavedTo, {name}).c_str());
    ReportEditError(result);
    return 0;
  }
  if (!beside.empty() && !IsmPlaceBesidePagedFile(name, beside)) return 0;
  IsmNoteExportOverImageRead(definition, name);
  return 1;
}

int CmdJIMPORT() {
  if (RefuseWithoutDrawing()) return 0;
  const int dialog = UseMessageBoxes();
  ReleaseAllImages();
  std::wstring path, title, extension;
  AskImportFile(path, title, extension);
  if (path.empty()) return 0;
  if (!LoadFileAsRasterLayer(path, 1)) {
    ReditCloseLayer();
    return 0;
  }
  ReditFixLowResolution();
  std::wstring tifName = path + L".TIF";
  const int saved = SaveRasterLayerAsTiff(tifName, 1);
  ReditCloseLayer();
  if (!saved) return 0;
  try {
    ZcDbObjectId entity;
    if (!IsmAttachImageFile(tifName.c_str(), dialog, entity, 0, 0,
                            CurrentImageRecord->imageLayerName, CurrentImageRecord->imageColor)) {
      return 0;
    }
  } catch (...) {
    ExceptionDuringAttach();
    return 0;
  }
  WarningBox(PromptText(prompt::kImportedAsTiff));
  return 1;
}

int CmdJEXPORT() {
  if (RefuseWithoutDrawing()) return 0;
  if (!EnsureActiveImage(CurrentImageRecord)) return 0;
  const auto fileName = IsmImageDefSaveName(GetIsmState().imageDefId());
  if (!fileName) {
    PromptLine(L"Error cannot retrieve image file name from XREF:Definition");
    return 0;
  }
  std::wstring path = *fileName;
  try {
    if (!ExportImageFile(path, 1)) return 0;
  } catch (...) {
    ExceptionDuringAttach();
    return 0;
  }
  zcutPrintf(L"%s", FormatPrompt(prompt::kImageSavedTo, {path}).c_str());
  return 1;
}

int CmdJREFERENCE() {
  if (RefuseWithoutDrawing()) return 0;
  ReleaseAllImages();
  ZcDbObjectIdArray definitions(0, 8);
  IsmListForeignImageDefs(&definitions);
  for (int i = 0; i < definitions.length(); ++i) IsmConvertDefToTiff(definitions[i], 1);
  if (definitions.length() == 0) zcutPrintf(L"%s", PromptText(prompt::kNothingToConvertToTiff));
  return 1;
}
