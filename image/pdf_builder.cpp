#include "image/pdf_builder.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <memory>

#include "frame/command_outcome.h"
#include "frame/command_output.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "frame/support_file.h"
#include "image/definition_entities.h"
#include "image/definition_services.h"
#include "image/image_files.h"
#include "image/import_export.h"
#include "image/jov_registry.h"
#include "image/modified_image_save.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_dialog.h"
#include "platform/imaging/ztil.h"

namespace {

const wchar_t PdfBuilderProgram[] = L"JovImageDoc.exe";

bool IsPdfExtension(const std::wstring& path) {
  const auto dot = path.rfind(L'.');
  const auto separator = path.find_last_of(L"/\\");
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return false;
  std::wstring extension = path.substr(dot + 1);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == L"pdf";
}

std::wstring OutputFolderWithSeparator() {
  std::wstring folder = CurrentImageRecord->outputFolder;
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder;
}

// What an exception that stopped a step says, on the command line.
void PrintException(const char* what) { zcutPrintf(L"\nError: %hs\n", what); }

}  // namespace

int AskPdfSaveName(std::wstring& path, std::wstring& title) {
  const std::wstring filters = std::wstring(L"PDF(*.PDF)\0*.PDF\0All types(*.*)\0*.*\0\0", 38);
  wchar_t file[1024] = {};
  path.copy(file, std::min(path.size(), std::size(file) - 1));
  OPENFILENAMEW dialog;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = std::size(file);
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (GetSaveFileNameW(&dialog) == 0 || file[0] == 0) return 0;
  path = file;
  if (!IsPdfExtension(path)) path += L".pdf";
  const PathParts parts = SplitPath(path);
  title = parts.name;
  return 1;
}

int IsmExportDefImage(ZcDbObjectId definitionId, const wchar_t* fileName, int writerCode) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) return 0;
  const ZcGeVector2d resolution = definition->resolutionMMPerPixel();
  Ztil::Image* image = nullptr;
  bool opened = false;
  int written = 0;
  try {
    opened = definition->openImage(image) == Zcad::eOk;
    if (!opened) {
      zcutPrintf(L"\nopenImage failed\n");
    } else if (image == nullptr) {
      zcutPrintf(L"\n pImage is NULL - can't copy image - Out of memory\n");
    } else if (!image->isValid()) {
      zcutPrintf(L"\n pImage not valid\n");
    } else {
      written = IsmWriteImageFile(definition, image, fileName, writerCode);
    }
  } catch (const std::exception& error) {
    written = 0;
    PrintException(error.what());
  } catch (...) {
    written = 0;
    PrintException("an unknown error");
  }
  if (opened) definition->closeImage();
  if (!(definition->resolutionMMPerPixel() == resolution)) definition->setResolutionMMPerPixel(resolution);
  definition->close();
  return written;
}

int SaveImageDefsAsTiff(int& count, std::vector<std::wstring>& files) {
  count = 0;
  ZcDbDatabase* database = WorkingDatabase();
  const ZcDbObjectId dictionaryId =
      database != nullptr ? ZcDbRasterImageDef::imageDictionary(database) : ZcDbObjectId();
  ZcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() || zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead) != Zcad::eOk)
    return 0;
  if (dictionary->numEntries() == 0) {
    dictionary->close();
    return 0;
  }
  int failures = 0;
  const std::size_t firstWritten = files.size();
  std::wstring target;  // a copy being made
  try {
    std::unique_ptr<ZcDbDictionaryIterator> entries(dictionary->newIterator());
    for (; entries && !entries->done(); entries->next()) {
      ZcDbObject* object = nullptr;
      if (const Zcad::ErrorStatus status = zcdbOpenObject(object, entries->objectId(), ZcDb::kForRead);
          status != Zcad::eOk) {
        zcutPrintf(L"%s\n", zcadErrorStatusText(status));
        continue;
      }
      auto* definition = ZcDbCast<ZcDbRasterImageDef>(object);
      if (definition == nullptr) {
        object->close();
        continue;
      }
      const bool loaded = definition->isLoaded(), proxy = definition->isProxy();
      const std::wstring fileName = definition->activeFileName();
      definition->close();
      if (!loaded) PromptLine(PromptText(prompt::kImageNotLoaded));
      if (proxy || fileName.empty()) continue;
      if (!MakeTempImagePath(target, L"tif", OutputFolderWithSeparator())) {
        target.clear();
        ++failures;
        continue;
      }
      if (IsmExportDefImage(entries->objectId(), target.c_str(), 1)) {
        files.push_back(target);
        ++count;
      } else {
        RemoveFileIfExists(target);
        PromptLine(FormatPrompt(prompt::kImageNotSavedTo, {fileName}).c_str());
        ++failures;
      }
      target.clear();
    }
  } catch (const std::exception& error) {
    PrintException(error.what());
    failures = -1;
  } catch (...) {
    PrintException("an unknown error");
    failures = -1;
  }
  dictionary->close();
  if (failures < 0) {
    // A list cut short makes no PDF: the copies made so far go again.
    if (!target.empty()) RemoveFileIfExists(target);
    for (std::size_t i = firstWritten; i < files.size(); ++i) RemoveFileIfExists(files[i]);
    files.resize(firstWritten);
    count = 0;
    return 0;
  }
  // The PDF is made of the copies there are, and the command says that some are missing from it.
  if (failures != 0) {
    zcutPrintf(L"%s", FormatPrompt(prompt::kPdfImagesNotCopied, {failures}).c_str());
    NoteCommandFailure();
  }
  return 1;
}

int WritePdfBuilderList(const std::wstring& author, const std::wstring& path,
                        const std::vector<std::wstring>& files) {
  CJovRegistryImageDoc registry;
  if (!registry.open()) {
    AppMessageBox(nullptr, L"Error: Registry access denied", MB_OK);
    return 0;
  }
  if (!registry.writeAuthorAndPdf(author, path)) {
    AppMessageBox(nullptr, L"Error: Registry Write access denied", MB_OK);
    return 0;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!registry.writeImage(static_cast<int>(i + 1), files[i])) {
      registry.deleteAuthorAndPdf();
      AppMessageBox(nullptr, L"Error: Registry Write access denied", MB_OK);
      return 0;
    }
  }
  // The images of an earlier, longer list would otherwise reach the builder as part of this one.
  for (int n = static_cast<int>(files.size()) + 1; registry.deleteImage(n); ++n) {
  }
  return 1;
}

std::wstring FindPdfBuilder() {
  const std::wstring folder = PluginFolder();
  const std::wstring program = folder.empty() ? std::wstring() : folder + L"/" + PdfBuilderProgram;
  if (!program.empty() && FileExists(program)) return program;
  zcutPrintf(L"\nError: PDF support module not found: %ls is not installed beside the plug-in, so "
             L"no PDF file is made.\n",
             PdfBuilderProgram);
  return {};
}

int StartPdfBuilder() {
  try {
    const std::wstring program = FindPdfBuilder();
    if (program.empty()) return 0;
    const int started = ShellOpenFile(program.c_str());
    if (started == 0) PrintLastSystemError();
    return started;
  } catch (const std::exception& error) {
    PrintException(error.what());
  } catch (...) {
    PrintException("an unknown error");
  }
  return 0;
}

int CmdJPDFSAVE() {
  if (RefuseWithoutDrawing()) return 0;
  ZcDbObjectId bitonal, other;
  int bitonalCount = 0, otherCount = 0;
  if (!IsmCountImageDefs(bitonal, other, bitonalCount, otherCount)) {
    zcutPrintf(L"%s", PromptText(prompt::kImagesNotCounted));
    return 0;
  }
  IsmSaveModifiedImages();
  std::optional<std::wstring> name;
  for (ZcDbObjectId entity : {bitonal, other}) {
    ZcDbObjectId definition;
    if (!name && !entity.isNull() && IsmDefOfImageEntity(entity, definition))
      name = IsmDefDictionaryName(definition);
  }
  std::wstring path = OutputFolderWithSeparator() + (name ? *name + L".pdf" : L"rasterImages.pdf");
  std::wstring title;
  if (!AskPdfSaveName(path, title)) return 0;
  // Without the builder no copy and no list is made for it.
  if (FindPdfBuilder().empty()) return 0;
  int count = 0;
  std::vector<std::wstring> files;
  if (!SaveImageDefsAsTiff(count, files) || count == 0) return 0;
  // No PDF comes without its list or its builder, and then the copies made for it go again: only
  // the builder removes them once it has read them.
  if (WritePdfBuilderList(CurrentImageRecord->text83, path, files) && StartPdfBuilder()) return 1;
  for (const std::wstring& file : files) RemoveFileIfExists(file);
  return 0;
}
