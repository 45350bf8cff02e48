#include "frame/image_file_replacement.h"

#include <cerrno>

#include "frame/image_record.h"
#include "frame/output_folder.h"
#include "platform/files/file_replacement.h"
#include "platform/host/database/utf8_text.h"
#include "platform/host/editor/command_line.h"

namespace {

std::string ImageBackupSuffix() {
  const ImageRecord* record = CurrentImageRecord;
  if (record == nullptr || record->backupFiles == 0 || record->backupExtension[0] == L'\0') return std::string();
  return FileSystemPath(record->backupExtension);
}

}  // namespace

bool ReadyToReplaceImageFile(const std::string& path) {
  std::string error;
  if (ArmBackupCopy(path, ImageBackupSuffix(), error)) return true;
  ReportFileNotReplaced(error);
  return false;
}

void ReportFileNotReplaced(const std::string& reason) {
  zcutPrintf(L"\n%ls\n", Utf8ToWide(reason).c_str());
  // The reason holds the system's text where one applies; the error number the checks left
  // behind (a file looked for and not there) would otherwise follow as a second, wrong reason
  // when the caller reports its failed write.
  errno = 0;
}
