#include "raster/picture/tile_export.h"

#include <cstdarg>

#include "platform/state/state_folder.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/rio/stream.h"

namespace {

constexpr const char* kName = "ExportTPictureWindow";

// Appends one line to the failure log; the file is opened and closed for each line, and a line
// that cannot be written is skipped.
void LogFailure(const char* format, ...) {
  std::FILE* log = OpenStateFile("debug.out", "a");
  if (log == nullptr) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
  std::fclose(log);
}

void LogLine(int line) { LogFailure("Failed in tileio line %d\n", line); }

// The block's first error, or the failing answer of the call when none is stored.
int FailureStatus(RCB* rcb, int answer) {
  int status = rioGetStatus(rcb);
  return status != 0 && status != -1 ? status : answer;
}

// Writes the output's current row and moves on to the next; false after logging and reporting.
bool WriteRow(RCB* rcb, int line, bool logStatus) {
  int status = rioWriteRasterSline(rcb);
  if (status != 0) {
    LogLine(line);
    if (logStatus) LogFailure("rioWriteRasterSline status = %d expected %d\n", status, 0);
    ReportRioStatus(FailureStatus(rcb, status), kName);
    return false;
  }
  rioSwapRasterSline(rcb);
  return true;
}

}  // namespace

int ExportTPictureWindow(std::FILE* file, TPicture* picture, int format, char* annotation,
                         TileProgressCallback progress, RioOutputPageCallback outputCallback,
                         std::uint32_t firstRow, std::uint32_t firstColumn, std::uint32_t lastRow,
                         std::uint32_t lastColumn, int placed) {
  if (file == nullptr || picture == nullptr || firstRow > lastRow || firstColumn > lastColumn ||
      lastRow >= picture->rows || lastColumn >= picture->columns)
    return RastFail(8, kName);

  Stream* stream = rioOpenStream(file, "w");
  if (stream == nullptr) {
    LogLine(594);
    return RastFail(1, kName);
  }
  const std::uint32_t windowRows = lastRow - firstRow + 1;
  const std::uint32_t outputColumns = placed ? lastColumn + 1 : lastColumn - firstColumn + 1;
  const std::uint32_t outputRows = placed ? lastRow + 1 : windowRows;
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, int(outputColumns), int(outputRows), format, &status,
                                 outputCallback);
  if (rcb == nullptr) {
    LogLine(609);
    ReportRioStatus(status, kName);
    rioCloseStream(stream);
    return 0;
  }
  rioSetXResolution(rcb, picture->columnDpi);
  rioSetYResolution(rcb, picture->rowDpi);
  rioSetExtension(rcb, annotation);

  auto giveUp = [&] {
    rioCloseRaster(rcb);
    rioCloseStream(stream);
    return 0;
  };
  if (placed) {
    for (std::uint32_t r = 0; r < firstRow; ++r) {
      sline* row = rioGetRasterSline(rcb);
      row[0] = row[1] = kSlineEnd;
      if (!WriteRow(rcb, 635, false)) return giveUp();
    }
  }
  for (std::uint32_t r = firstRow; r <= lastRow; ++r) {
    sline* row = rioGetRasterSline(rcb);
    GetSlineTPicture(picture, r, row, firstColumn, lastColumn, nullptr);
    if (!placed && firstColumn != 0) translate_sline(row, -std::int32_t(firstColumn));
    if (!WriteRow(rcb, 658, true)) return giveUp();
    if (progress != nullptr && progress(int(windowRows), int(r - firstRow + 1)) == 0) {
      giveUp();
      LogLine(677);
      return RastFail(20, kName);
    }
  }

  // A trailer that cannot be finished is a failed export as much as a row that cannot be written.
  int finished = rioCloseRaster(rcb);
  if (rioCloseStream(stream) == 0) {
    LogFailure("Failed in tileio line 674\n");
    return RastFail(15, kName);
  }
  if (finished != 0 && finished != -1) {
    ReportRioStatus(finished, kName);
    return 0;
  }
  return 1;
}

int ExportTPicture(std::FILE* file, TPicture* picture, int format, char* annotation,
                   TileProgressCallback progress, RioOutputPageCallback outputCallback) {
  if (picture != nullptr && (picture->rows == 0 || picture->columns == 0))
    return RastFail(9, kName);
  std::uint32_t lastRow = picture != nullptr ? picture->rows - 1 : 0;
  std::uint32_t lastColumn = picture != nullptr ? picture->columns - 1 : 0;
  return ExportTPictureWindow(file, picture, format, annotation, progress, outputCallback, 0, 0,
                              lastRow, lastColumn, 1);
}
