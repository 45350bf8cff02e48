#include "raster/picture/tile_import.h"

#include <cmath>
#include <cstdlib>

#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/rio/stream.h"

namespace {

constexpr std::int32_t kFixedOne = 32768;  // 1.0 in the fixed-point factors of the scaled import

// One page being read: the stream over the caller's file and the control block over it.
struct ImportSession {
  const char* name;
  Stream* stream = nullptr;
  RCB* rcb = nullptr;

  // Opens the stream and the raster input; false (after reporting) when either fails.
  bool open(std::FILE* file, int format, RioInputPageCallback pageCallback) {
    stream = rioOpenStream(file, "r");
    if (stream == nullptr) {
      RastFail(1, name);
      return false;
    }
    int status = 0;
    rcb = rioOpenRasterInput(stream, format, &status, pageCallback);
    if (rcb == nullptr) {
      ReportRioStatus(status, name);
      rioCloseStream(stream);
      return false;
    }
    return true;
  }

  // Gives up the page: the extension block the library read is not handed out, so it goes too.
  void abandon() {
    std::free(rioGetExtension(rcb));
    close();
  }

  void close() {
    rioCloseRaster(rcb);
    rioCloseStream(stream);
  }

  int rows() { return rioGetRows(rcb); }
  int columns() { return rioGetColumns(rcb); }

  // A new picture of the given size; null (after reporting) for sizes the picture engine refuses.
  TPicture* allocate(double rowCount, double columnCount) {
    if (!(rowCount >= 0.0 && columnCount >= 0.0 && rowCount <= kMaxPictureSide &&
          columnCount <= kMaxPictureSide)) {
      RastFail(9, name);
      return nullptr;
    }
    return AllocTPicture(std::uint32_t(rowCount), std::uint32_t(columnCount));
  }

  // The end of the rows: hands out format and extension, maps a failing status and closes. The
  // picture comes back unless memory ran out (then the caller's extension is freed too).
  TPicture* finish(TPicture* picture, bool rowFailed, std::int32_t* formatOut,
                   char** annotationOut) {
    if (rowFailed) {  // a row writer ran out of memory and reported it
      abandon();
      FreeTPicture(picture);
      return nullptr;
    }
    if (formatOut != nullptr) *formatOut = rioGetInputFormat(rcb);
    char* extension = rioGetExtension(rcb);
    int status = rioGetStatus(rcb);
    close();
    bool noMemory = status != 0 && status != -1 && RioStatusErrorCode(status) == 1;
    ReportRioStatus(status, name);
    if (noMemory) {
      std::free(extension);
      FreeTPicture(picture);
      return nullptr;
    }
    if (annotationOut != nullptr) *annotationOut = extension;
    else std::free(extension);
    return picture;
  }
};

// Calls the progress callback after a row; false when it cancels (reported as 20).
bool GoOn(TileProgressCallback progress, int total, int done, const char* name) {
  if (progress == nullptr || progress(total, done) != 0) return true;
  RastFail(20, name);
  return false;
}

// Rows scaled to the output's size, in one of three ways.
struct RowPlan {
  std::uint32_t outputRows = 0;
  std::int32_t step = 0;
  int direction = 0;  // -1 fewer rows than the file, 0 as many, 1 more
};

}  // namespace

TPicture* ImportTPicture(std::FILE* file, int format, TileProgressCallback progress,
                         std::int32_t* formatOut, char** annotationOut,
                         RioInputPageCallback pageCallback) {
  if (annotationOut != nullptr) *annotationOut = nullptr;
  ImportSession session{"ImportTPicture"};
  if (!session.open(file, format, pageCallback)) return nullptr;
  TPicture* picture = session.allocate(session.rows(), session.columns());
  if (picture == nullptr) {
    session.abandon();
    return nullptr;
  }
  picture->columnDpi = float(rioGetXResolution(session.rcb));
  picture->rowDpi = float(rioGetYResolution(session.rcb));

  bool rowFailed = false;
  int row = 0;
  while (rioReadRasterSline(session.rcb) != nullptr) {
    if (!PutSlineTPicture(picture, std::uint32_t(row), rioGetRasterSline(session.rcb), 1)) {
      rowFailed = true;
      break;
    }
    rioSwapRasterSline(session.rcb);
    ++row;
    if (!GoOn(progress, session.rows(), row, session.name)) break;
  }
  return session.finish(picture, rowFailed, formatOut, annotationOut);
}

TPicture* ImportScaleTPicture(std::FILE* file, int format, TileProgressCallback progress,
                              std::int32_t* formatOut, char** annotationOut, std::int32_t option,
                              double targetRowDpi, double targetColumnDpi, std::int32_t,
                              std::int32_t, RioInputPageCallback pageCallback) {
  if (annotationOut != nullptr) *annotationOut = nullptr;
  ImportSession session{"ImportScaleTPicture"};
  if (!session.open(file, format, pageCallback)) return nullptr;
  if (option != 0) {
    session.abandon();
    RastFail(10, session.name);
    return nullptr;
  }
  // Resolutions of 0 or below would give an empty picture that rows are then written into.
  if (!(targetRowDpi > 0.0 && targetColumnDpi > 0.0 && std::isfinite(targetRowDpi) &&
        std::isfinite(targetColumnDpi))) {
    session.abandon();
    RastFail(9, session.name);
    return nullptr;
  }

  const int columns = session.columns(), rows = session.rows();
  const double xDpi = rioGetXResolution(session.rcb), yDpi = rioGetYResolution(session.rcb);
  double outputColumns = columns, outputRows = rows;
  double columnFactor = kFixedOne;
  RowPlan plan;
  // A file that records no resolution is read at its own size.
  if (xDpi > 0.0 && yDpi > 0.0) {
    double sx = targetColumnDpi / xDpi, sy = targetRowDpi / yDpi;
    auto roundUp = [](double v) { return std::trunc(v) + (v > std::trunc(v) ? 1.0 : 0.0); };
    outputColumns = roundUp(columns * sx);
    outputRows = roundUp(rows * sy);
    columnFactor = std::trunc(kFixedOne * sx);
    // Only an enlargement repeats rows by this step, and then it stays below 1.0; a page that
    // keeps its rows does not use it, so a tiny factor is only kept within range.
    if (outputRows < rows) plan.step = std::int32_t(std::trunc(kFixedOne * sy));
    else plan.step = std::int32_t(std::fmin(std::trunc(kFixedOne / sy), double(INT32_MAX)));
  }
  // The column factor is applied in 32 bits: an enlargement beyond it is a size out of range.
  if (columnFactor > double(UINT32_MAX)) {
    session.abandon();
    RastFail(9, session.name);
    return nullptr;
  }
  TPicture* picture = session.allocate(outputRows, outputColumns);
  if (picture == nullptr) {
    session.abandon();
    return nullptr;
  }
  picture->columnDpi = float(targetColumnDpi);
  picture->rowDpi = float(targetRowDpi);
  plan.outputRows = picture->rows;
  plan.direction = picture->rows < std::uint32_t(rows) ? -1 : picture->rows > std::uint32_t(rows);
  const bool scaleColumns = picture->columns != std::uint32_t(columns);

  std::int32_t* scaled = nullptr;
  std::int32_t* merged = nullptr;
  if (scaleColumns) {
    scaled = alloc_sline(std::uint32_t(columns));
    merged = scaled != nullptr ? alloc_sline(std::uint32_t(columns)) : nullptr;
    if (merged == nullptr) {
      free_sline(scaled);
      session.abandon();
      FreeTPicture(picture);
      return nullptr;
    }
  }

  bool rowFailed = false;
  std::uint32_t output = 0;
  std::int32_t accumulator = 0;
  int read = 0;
  while (!rowFailed && rioReadRasterSline(session.rcb) != nullptr) {
    const std::int32_t* list = rioGetRasterSline(session.rcb);
    if (scaleColumns) {
      copy_sline(list, scaled);
      scale_sline(scaled, std::uint32_t(columnFactor));
      list = scaled;
      if (picture->columns < std::uint32_t(columns)) {
        merge_sline(scaled, merged);  // joins runs that met, widens emptied runs to a pixel
        list = merged;
      }
    }
    if (plan.direction < 0) {  // several file rows ORed into one picture row
      rowFailed = !PutSlineTPicture(picture, output, list, 1);
      accumulator += plan.step;
      if (accumulator > kFixedOne) {
        accumulator -= kFixedOne;
        ++output;
      }
    } else if (plan.direction == 0) {
      rowFailed = !PutSlineTPicture(picture, output++, list, 1);
    } else {  // one file row repeated on several picture rows
      while (!rowFailed && accumulator < kFixedOne && output < plan.outputRows) {
        rowFailed = !PutSlineTPicture(picture, output++, list, 1);
        accumulator += plan.step;
      }
      accumulator -= kFixedOne;
    }
    if (rowFailed) break;
    rioSwapRasterSline(session.rcb);
    if (!GoOn(progress, rows, ++read, session.name)) break;
  }
  free_sline(merged);
  free_sline(scaled);
  return session.finish(picture, rowFailed, formatOut, annotationOut);
}

TPicture* ImportRotateTPicture(std::FILE*, std::int32_t) {
  RastFail(10, "ImportRotateTPicture");
  return nullptr;
}
