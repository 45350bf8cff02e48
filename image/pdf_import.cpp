#include "image/pdf_import.h"

#include <exception>
#include <string>

#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "image/import_export.h"
#include "image/viewer_images.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/message_box.h"
#include "platform/pdf/pdf_page_images.h"

namespace {

// The file types the library may write, so that no number of an earlier import is reused.
const int PageImageTypes[] = {10, 20, 31, 32, 33, 50};

// The message is printed, then a line end, and shown in a box.
void Report(const std::wstring& message) {
  zcutPrintf(L"%s\n", message.c_str());
  AppMessageBox(nullptr, message.c_str(), MB_OK);
}

// The first number from n on whose page-image name is free under every extension (past the
// last number tried, the library's own refusal to replace a file reports it).
int NextFreeNumber(const std::wstring& base, int n) {
  constexpr int kLastNumber = 99999;
  for (; n < kLastNumber; ++n) {
    const std::wstring name = base + L"_" + std::to_wstring(n);
    bool taken = false;
    for (int type : PageImageTypes)
      taken = taken || FileExists(name + Utf8ToWide(pdfimages::ImageTypeExtension(type)));
    if (!taken) return n;
  }
  return n;
}

}  // namespace

void AppendPathSeparator(std::wstring& path) {
  if (path.size() <= 1) return;
  for (wchar_t separator : {L'\\', L'/'}) {
    const auto last = path.rfind(separator);
    if (last != std::wstring::npos && last > 0) {
      if (last != path.size() - 1) path += separator;
      return;
    }
  }
}

int ImportPdfImages(const std::wstring& path, const std::wstring& base, std::wstring& message) {
  message.clear();
  const std::wstring layer = CurrentImageRecord->imageLayerName;
  try {
    pdfimages::PdfDocument document;
    if (!document.open(FileSystemPath(path))) {
      message = L"PDF Open Error: " + std::to_wstring(document.errorNumber()) +
                L";  message: " + Utf8ToWide(document.errorMessage()) + L" ";
      Report(message);
      zcutPrintf(L"TET VERSION:%s\n", Utf8ToWide(pdfimages::LibraryVersion()).c_str());
      return 2;
    }
    // Every page is read before any image is written: a page that cannot be read is reported
    // and the others go on.
    for (int page = 1; page <= document.pageCount(); ++page) {
      if (document.openPage(page)) continue;
      message = L"PDF Page Error: " + std::to_wstring(document.errorNumber()) + L";   Page#: " +
                std::to_wstring(page) + L", message: " + Utf8ToWide(document.errorMessage()) + L" ";
      zcutPrintf(L"%s\n", message.c_str());
    }
    if (document.imageCount() == 0) {
      PromptLine(PromptText(prompt::kPdfHoldsNoImages));
      return 2;
    }
    int n = 0, written = 0;
    for (int k = 0; k < document.imageCount(); ++k) {
      if (document.mergeType(k) == 2 || document.isSmall(k) != 0) continue;
      // A number whose file exists from an earlier import is passed over, never overwritten.
      n = NextFreeNumber(base, n + 1);
      std::wstring name = base + L"_" + std::to_wstring(n);
      const int type = document.writeImageFile(k, FileSystemPath(name));
      const std::wstring extension = Utf8ToWide(pdfimages::ImageTypeExtension(type));
      if (type >= 0 && !extension.empty()) {
        name += extension;
        ++written;
        IsmAttachFileOnLayer(name.c_str(), layer.c_str());
        zcutPrintf(L"\n");
      } else {
        message = L"Image Write Error: " + std::to_wstring(document.errorNumber()) +
                  L"; message: " + Utf8ToWide(document.errorMessage());
        zcutPrintf(L"%s\n", message.c_str());
      }
    }
    document.close();
    if (written == 0) {
      PromptLine(PromptText(prompt::kPdfNoImageWritten));
      return 2;
    }
    return 0;
  } catch (const pdfimages::PdfLibraryError& error) {
    message = L"TET Exception error: " + std::to_wstring(error.number()) + L";  message: " +
              Utf8ToWide(error.what()) + L" ";
    Report(message);
    return 2;
  } catch (const std::exception& error) {
    message = L"PDFlib-TET C++ exception occurred " + Utf8ToWide(error.what()) + L" ";
    Report(message);
    return 0;
  } catch (...) {
    message = L"PDFlib-TET Generic C++ exception occurred  ";
    Report(message);
    return 0;
  }
}

int ImportPdfFile() {
  std::wstring path, title, extension;
  AskPdfFile(path, title, extension);
  if (path.empty()) return 0;
  std::wstring base = CurrentImageRecord->outputFolder;
  AppendPathSeparator(base);
  base += title;
  std::wstring message;
  // Every error of the import, a page or an image passed over included, leaves its message.
  return ImportPdfImages(path, base, message) == 0 && message.empty() ? 1 : 0;
}

int CmdJPDFATTACH() {
  if (RefuseWithoutDrawing()) return 0;
  try {
    return ImportPdfFile();
  } catch (...) {
    PrintLastSystemError();
    zcutPrintf(L"%s\n", PromptText(prompt::kAttachingFailed));
    return 0;
  }
}
