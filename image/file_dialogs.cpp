#include "image/file_dialogs.h"

#include <cwctype>
#include <filesystem>
#include <vector>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "image/file_type_tables.h"
#include "image/ism_state.h"
#include "image/writer_codes.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/input.h"

std::wstring RememberedFolder;
std::wstring NewImageBlankFile;

bool SameFile(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  return std::filesystem::equivalent(FileSystemPath(a), FileSystemPath(b), error) && !error;
}

namespace {

// Whether a save over the existing file goes on without asking.
bool ReplaceWithoutAsking(const std::wstring& path) {
  return OverwriteWithoutAsking() ||
         SameFile(path, NewImageBlankFile);
}

constexpr std::size_t kPathCapacity = 1024;
constexpr int kDialogNameCapacity = 256;

const CFileTypeTable* HookTable = nullptr;

const wchar_t kOpenImagesFilter[] =
    L"Tagged Image File Format (*.TIF; *.TIFF)|*.TIF;*.TIFF|Windows Bitmap (*.BMP; *.DIB; "
    L"*.RLE)|*.BMP;*.DIB;*.RLE|All types(*.*)|*.*||";
const wchar_t kBilevelFilter[] =
    L"Tagged Image File Format (TIF)(*.TIF; *.TIFF)|*.TIF;*.TIFF|Uncompressed tiff (TIF)(*.TIF; "
    L"*.TIFF)|*.TIF;*.TIFF|G3 tiff (*.TIF; *.TIFF)|*.TIF;*.TIFF|CALS Type I(*.CG4)|*.CG4;||";
// What the command line writes for a bitonal image: a TIFF file is compressed (Group 4) unless
// the uncompressed type is chosen.
const wchar_t kBitonalImageFilter[] =
    L"TIFF Group 4 (*.TIF; *.TIFF)|*.TIF;*.TIFF|TIFF Uncompressed (*.TIF; *.TIFF)|*.TIF;*.TIFF|"
    L"Portable Network Graphics (*.PNG)|*.PNG|Windows Bitmap (*.BMP; *.DIB; *.RLE)|*.BMP;*.DIB;*.RLE||";
const wchar_t kColorFilter[] =
    L"TIFF Uncomp.(*.TIF)|*.TIF|Bitmap Uncompressed(*.BMP)|*.BMP|Portable Network "
    L"Graphics(*.PNG)|*.PNG|JFIF JPEG(*.JPG)|*.JPG||";
const wchar_t kSecondColorFilter[] =
    L"TIFF Uncomp.(*.TIF)|*.TIF|Bitmap Uncompressed(*.BMP)|*.BMP||";
const wchar_t* const kColorExtensions[] = {L".tif", L".bmp", L".png", L".jpg", nullptr};
const int kColorFilterIndex[] = {1, 2, 3, 4};
const wchar_t* const kSecondColorExtensions[] = {L".tif", L".bmp", L".png", nullptr};
const int kSecondColorFilterIndex[] = {1, 2, 1};

enum class Step { kOpenImages, kOpenBilevel, kSaveBilevel, kSaveBitonalImage, kSaveColor, kSaveSecondColor };

bool IsSaveStep(Step step) { return step != Step::kOpenImages && step != Step::kOpenBilevel; }

struct StepSettings {
  const wchar_t* filter;
  const CFileTypeTable* table;
};

StepSettings SettingsOf(Step step) {
  switch (step) {
    case Step::kOpenImages: return {kOpenImagesFilter, &FileTypesOpen()};
    case Step::kOpenBilevel: return {kBilevelFilter, &FileTypesSaveBitonal()};
    case Step::kSaveBilevel: return {kBilevelFilter, &FileTypesSaveBitonal()};
    case Step::kSaveBitonalImage: return {kBitonalImageFilter, &FileTypesSaveBitonalImage()};
    case Step::kSaveColor: return {kColorFilter, &FileTypesSaveColorJpeg()};
    case Step::kSaveSecondColor: return {kSecondColorFilter, &FileTypesSaveColor()};
  }
  return {kOpenImagesFilter, &FileTypesOpen()};
}

std::wstring WithoutDot(const std::wstring& extension) {
  return !extension.empty() && extension[0] == L'.' ? extension.substr(1) : extension;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && EqualNoCase(text.substr(text.size() - end.size()), end);
}

// What a dialog step works on and hands back.
struct DialogState {
  PathParts parts;              // the current path, split
  std::wstring defaultExtension;  // with its dot
  std::wstring chosen;          // the path chosen
  int formatCode = 0;
};

// The code a save step hands back for the extension typed on the command line.
int FormatFromTypedExtension(Step step, const std::wstring& extension) {
  const CFileTypeTable& table = *SettingsOf(step).table;
  int code = 0;
  if (step == Step::kSaveBitonalImage && (EqualNoCase(extension, L".tif") || EqualNoCase(extension, L".tiff")))
    code = TiffWriterCodeFromConfig(CurrentImageRecord->tiffCompression);
  if (code == 0) code = table.formatFromExtension(WithoutDot(extension).c_str());
  if (step == Step::kSaveBilevel) code = WriterCodeFromSaveFormat(code);
  return code;
}

bool FileReadWrite(const std::wstring& path) { return IsFileReadWrite(path.c_str()) != 0; }

// The path asked on the command line. 0 when the user cancels.
int CommandLineStep(Step step, int promptNumber, DialogState& state) {
  while (true) {
    const std::wstring current = JoinPath(state.parts.drive, state.parts.folder, state.parts.name,
                                          state.parts.extension);
    const std::wstring prompt = FormatPrompt(promptNumber, {current});
    std::vector<wchar_t> buffer(kPathCapacity, 0);
    const int status = zcedGetString(0, prompt.c_str(), buffer.data(), buffer.size());
    if (status == RTINPUTTRUNCATED) {
      ShowNoticeLine((L"The file name is longer than the " + std::to_wstring(kPathCapacity - 1) +
                  L" characters a name may have.").c_str());
      continue;
    }
    if (status != RTNORM) return 0;
    if (!RememberedFolder.empty()) state.parts.folder = RememberedFolder;
    std::wstring path = buffer.data();
    if (path.empty()) {
      std::wstring extension = state.defaultExtension.empty() ? CurrentImageRecord->outputExtension
                                                              : state.defaultExtension;
      if (!IsSaveStep(step) && EqualNoCase(extension, L".dwg")) extension = CurrentImageRecord->inputExtension;
      path = JoinPath(state.parts.drive, state.parts.folder, state.parts.name, extension);
    }
    // A name typed without extension: a save takes the default one; an open leaves the search
    // through the default and the caller's extensions to ChooseInputFile.
    if (IsSaveStep(step) && SplitPath(path).extension.empty()) path += state.defaultExtension;
    PathParts typed = SplitPath(path);
    if (!typed.folder.empty()) RememberedFolder = typed.folder;
    else typed.folder = RememberedFolder;
    path = JoinPath(typed.drive, typed.folder, typed.name, typed.extension);
    if (!FolderExists(typed.drive, typed.folder)) {
      ShowNoticeLine(FormatPrompt(prompt::kFolderMissing, {path}).c_str());
      continue;
    }
    if (typed.name.empty()) {
      ShowNoticeLine(PromptText(prompt::kPathNamesNoFile));
      continue;
    }
    if (IsSaveStep(step) && FileExists(path) && !ReplaceWithoutAsking(path)) {
      const std::wstring question =
          FormatPrompt(prompt::kFileExistsOverwrite, {path}) + PromptText(prompt::kYesNoDefaultYes);
      int answer = 1;  // Enter keeps the file
      if (!InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords), question.c_str(),
                        &answer) &&
          InputStatus != kInputEmpty)
        continue;
      if (answer != 1) continue;
    }
    state.chosen = path;
    if (IsSaveStep(step)) state.formatCode = FormatFromTypedExtension(step, typed.extension);
    return 1;
  }
}

int InitialFilterIndex(Step step, const DialogState& state) {
  const CFileTypeTable& table = *SettingsOf(step).table;
  const std::wstring extension = state.defaultExtension;
  if (step == Step::kSaveColor || step == Step::kSaveSecondColor) {
    const bool second = step == Step::kSaveSecondColor;
    const int index = StringIndexInList(extension.c_str(), second ? kSecondColorExtensions : kColorExtensions);
    return index < 0 ? 1 : (second ? kSecondColorFilterIndex : kColorFilterIndex)[index];
  }
  int index = table.filterIndexFromExtension(WithoutDot(extension).c_str());
  if (index == -1) return 1;
  // A TIFF file is written uncompressed only when the configuration asks for that.
  if (step == Step::kSaveBitonalImage && index == 1 &&
      TiffWriterCodeFromConfig(CurrentImageRecord->tiffCompression) == 1)
    index = table.filterIndexFromFormat(1);
  return index;
}

// The Group 4 type writes the configured TIFF compression when that is Group 4 (in any row
// organisation), else the plain Group 4 code.
int BitonalTiffWriterCode() {
  const int configured = TiffWriterCodeFromConfig(CurrentImageRecord->tiffCompression);
  return TiffCompressionFromWriterCode(configured) == TiffCompressionFromWriterCode(5) ? configured : 5;
}

// Where a save dialog's choice leaves the record's output format and what it hands back.
void TakeSaveFormat(Step step, int filterIndex, DialogState& state) {
  const int format = SettingsOf(step).table->formatFromFilterIndex(filterIndex);
  state.formatCode = format;
  if (step == Step::kSaveBilevel) {
    state.formatCode = WriterCodeFromSaveFormat(format);
    CurrentImageRecord->outputFormat = format;
  } else if (step == Step::kSaveBitonalImage && format == 5) {
    state.formatCode = BitonalTiffWriterCode();
    CurrentImageRecord->outputFormat = 10;  // the Group 4 TIFF of the raster file library
  } else if (step == Step::kSaveBitonalImage && format == 1) {
    // The uncompressed TIFF of the raster file library, never its CALS format.
    CurrentImageRecord->outputFormat = 22;
  }
}

// A CALS name the dialog gave the CALS filter's extension again keeps the user's own.
std::wstring KeepCalsExtension(const std::wstring& path) {
  if (!EndsWithNoCase(path, L".cg4")) return path;
  const std::wstring rest = path.substr(0, path.size() - 4);
  for (const wchar_t* extension : {L".cg4", L".gp4", L".cal", L".mil", L".nkk"})
    if (EndsWithNoCase(rest, extension)) return rest;
  return path;
}

int DialogStep(Step step, DialogState& state) {
  const bool save = IsSaveStep(step);
  const StepSettings settings = SettingsOf(step);
  std::wstring filter = settings.filter;
  for (wchar_t& c : filter) if (c == L'|') c = 0;
  if (save && !state.parts.folder.empty()) RememberedFolder = state.parts.folder;
  while (true) {
    std::vector<wchar_t> file(kPathCapacity, 0);
    if (save) {
      const std::wstring initial = state.parts.name + state.defaultExtension;
      if (initial.size() < kPathCapacity) std::wmemcpy(file.data(), initial.c_str(), initial.size());
    }
    OPENFILENAMEW dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = unsigned(InitialFilterIndex(step, state));
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = unsigned(file.size());
    dialog.lpstrInitialDir = RememberedFolder.c_str();
    dialog.lpstrTitle = DialogPromptText(save ? 16 : 17);
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (save) {
      SetHookFileTypes(settings.table);
      dialog.Flags |= OFN_ENABLEHOOK;
      dialog.lpfnHook = FileDialogHook;
      dialog.lpstrDefExt = state.defaultExtension.c_str();
    } else {
      dialog.Flags |= OFN_FILEMUSTEXIST;
    }
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return 0;
    std::wstring chosen = file.data();
    if (save) {
      TakeSaveFormat(step, int(dialog.nFilterIndex), state);
      chosen = KeepCalsExtension(chosen);
    }
    const PathParts parts = SplitPath(chosen);
    RememberedFolder = parts.folder;
    if (save && FileExists(chosen)) {
      if (step == Step::kSaveBitonalImage && !FileReadWrite(chosen)) {
        AppMessageBox(nullptr, FormatPrompt(prompt::kFileNotWritable, {chosen}).c_str(), MB_OK);
        continue;
      }
      if (!ReplaceWithoutAsking(chosen) &&
          AppMessageBox(nullptr, FormatPrompt(prompt::kFileExistsOverwrite, {chosen}).c_str(),
                        MB_OKCANCEL) == IDCANCEL)
        continue;
    }
    state.chosen = chosen;
    return 1;
  }
}

int RunStep(Step step, int promptNumber, DialogState& state) {
  if ((DialogModeFlags() & 2) == 0) return CommandLineStep(step, promptNumber, state);
  return DialogStep(step, state);
}

}  // namespace

UINT_PTR FileDialogHook(HWND dialog, unsigned int message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) return 1;
  if (message != WM_NOTIFY) return 0;
  const auto* notice = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (notice == nullptr || notice->lpOFN == nullptr) return 0;
  if (notice->hdr.code != CDN_TYPECHANGE && notice->hdr.code != CDN_FILEOK) return 0;
  HWND parent = GetParent(dialog);
  wchar_t buffer[kDialogNameCapacity] = {};
  SendMessageW(parent, CDM_GETSPEC, kDialogNameCapacity, reinterpret_cast<LPARAM>(buffer));
  std::wstring name = buffer;
  if (name.empty()) return 0;
  const std::size_t dot = name.rfind(L'.');
  if (notice->hdr.code == CDN_FILEOK && dot != std::wstring::npos) return 0;
  if (dot != std::wstring::npos) name.resize(dot);
  AppendFilterExtension(int(notice->lpOFN->nFilterIndex), name);
  SendMessageW(parent, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(name.c_str()));
  return 0;
}

void SetHookFileTypes(const CFileTypeTable* table) { HookTable = table; }

void AppendFilterExtension(int filterIndex, std::wstring& name) {
  if (HookTable == nullptr) return;
  const wchar_t* extension = HookTable->extensionFromFilterIndex(filterIndex);
  if (extension == nullptr) return;
  name += L".";
  name += extension;
}

int PathsMatch(const wchar_t* a, const wchar_t* b, int folder, int name, int extension) {
  if (a == nullptr || b == nullptr) return 0;
  const PathParts first = SplitPath(a), second = SplitPath(b);
  auto same = [](const std::wstring& x, const std::wstring& y) {
    return !x.empty() && !y.empty() && EqualNoCase(x, y);
  };
  if (folder && !same(first.folder, second.folder)) return 0;
  if (name && !same(first.name, second.name)) return 0;
  if (extension && !same(first.extension, second.extension)) return 0;
  return 1;
}

int StringIndexInList(const wchar_t* text, const wchar_t* const* list) {
  if (text == nullptr || list == nullptr) return -1;
  for (int i = 0; list[i] != nullptr; ++i)
    if (std::wcscmp(list[i], text) == 0) return i;
  return -1;
}

int ChooseInputFile(void*, int promptNumber, std::wstring& path, std::wstring& defaultExtension,
                    const wchar_t* const* extensionList, std::wstring& extension, int bilevel) {
  const Step step = bilevel ? Step::kOpenBilevel : Step::kOpenImages;
  while (true) {
    DialogState state;
    state.parts = SplitPath(path);
    state.defaultExtension = defaultExtension;
    if (!RunStep(step, promptNumber, state)) return 0;
    const PathParts parts = SplitPath(state.chosen);
    const std::wstring joined = JoinPath(parts.drive, parts.folder, parts.name, parts.extension);
    if (parts.extension.empty()) {
      std::vector<std::wstring> candidates{defaultExtension};
      for (int i = 0; extensionList != nullptr && extensionList[i] != nullptr; ++i)
        candidates.emplace_back(extensionList[i]);
      for (const std::wstring& candidate : candidates) {
        std::vector<wchar_t> found(kPathCapacity, 0);
        if (zcedFindFile((joined + candidate).c_str(), found.data(), found.size()) == RTNORM) {
          path = found.data();
          extension = candidate;
          return 1;
        }
      }
    } else if (FileExists(joined)) {
      path = joined;
      defaultExtension = parts.extension;
      extension = parts.extension;
      return 1;
    }
    ShowNoticeLine(FormatPrompt(prompt::kFileNotFound, {joined}).c_str());
  }
}

int ChooseOutputFile(void*, int promptNumber, std::wstring& path, const std::wstring& defaultFolder,
                     const std::wstring& defaultExtension, std::wstring& extension,
                     int formatClass, int& formatCode) {
  DialogState state;
  state.parts = SplitPath(path);
  state.defaultExtension = defaultExtension;
  if (state.parts.folder.empty()) state.parts.folder = SplitPath(std::wstring(CurrentImageRecord->outputFolder) + L"x").folder;
  Step step = Step::kSaveBitonalImage;
  if (formatClass == 1) {
    step = Step::kSaveBilevel;
  } else if (formatClass == 0) {
    int bitonal = 0, other = 0;
    if (!IsmSavingDefOrganization(bitonal, other)) return 0;
    step = bitonal ? Step::kSaveBitonalImage : other ? Step::kSaveSecondColor : Step::kSaveColor;
  }
  if (!RunStep(step, promptNumber, state)) return 0;
  PathParts parts = SplitPath(state.chosen);
  if (parts.extension.empty()) parts.extension = defaultExtension;
  if (parts.drive.empty() && parts.folder.empty()) parts.folder = defaultFolder;
  path = JoinPath(parts.drive, parts.folder, parts.name, parts.extension);
  extension = parts.extension;
  formatCode = state.formatCode;
  return 1;
}
