#include "image/unreadable_image.h"

#include <cstdint>
#include <cwchar>
#include <iterator>

#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/object.h"
#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil_types.h"

namespace {

constexpr std::int64_t kMebibyte = std::int64_t(1) << 20;

// Whole mebibytes, rounded up so that a need just over the bound never reads as equal to it.
long long MebibytesUp(std::int64_t bytes) { return (bytes + kMebibyte - 1) / kMebibyte; }

}  // namespace

void SayImageFileUnreadable(const ZcDbRasterImageDef& definition, const wchar_t* fileName) {
  const Ztil::RefusedSize& refused = definition.sizeRefusal();
  if (refused.bytes <= 0) {
    PromptLine(PromptText(prompt::kImageFileUnreadable));
    zcutPrintf(L"\n");
    return;
  }
  const std::int64_t whole = Ztil::MaxImageBytes();
  wchar_t line[600];
  if (refused.bytes > whole) {
    std::swprintf(line, std::size(line),
                  L"The image file %ls is larger than the memory images may use: its %d x %d "
                  L"pixels take %lld MiB, more than the %lld MiB images may use.",
                  fileName, int(refused.size.width), int(refused.size.height),
                  MebibytesUp(refused.bytes), (long long)(whole / kMebibyte));
  } else {
    std::swprintf(line, std::size(line),
                  L"The image file %ls is larger than the memory images may use: its %d x %d "
                  L"pixels take %lld MiB, more than the %lld MiB that the images already open "
                  L"leave of the %lld MiB images may use.",
                  fileName, int(refused.size.width), int(refused.size.height),
                  MebibytesUp(refused.bytes), (long long)(refused.bound / kMebibyte),
                  (long long)(whole / kMebibyte));
  }
  PromptLine(line);
  zcutPrintf(L"\n");
}

int IsmCheckImageReadable(ZcDbObjectId definitionId) {
  ZcDbRasterImageDef* definition = nullptr;
  if (zcdbOpenObject(definition, definitionId, ZcDb::kForWrite) != Zcad::eOk) return 0;
  Ztil::Image* image = nullptr;
  if (definition->openImage(image) == Zcad::eOk && image != nullptr) {
    definition->closeImage();
    definition->close();
    return 1;
  }
  const wchar_t* name = *definition->activeFileName() != L'\0' ? definition->activeFileName()
                                                              : definition->sourceFileName();
  SayImageFileUnreadable(*definition, name);
  definition->close();
  return 0;
}
