#include "fuzz/r2v_runs_input.h"

#include "fuzz/cr2vlib_vectorize_input.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/rast_images.h"

namespace {

int columns = 0;
int rows = 0;
int outside = 0;

// Pixel centres stand on whole coordinates (a one-pixel stroke along row 0 comes out at y = 0).
// The CAD run keeps what lies on ink within the outermost centres, 0 .. columns - 1; the map run
// moves and cuts ends within 0 .. columns (a pixel's ink taken to reach the next one's coordinate).
// Every point on the ink, or inside a circle's ring, must keep within the looser of the two.
bool Inside(double x, double y, double scale) {
  return x >= 0 && y >= 0 && x <= columns * scale && y <= rows * scale;
}

int CheckPrimitive(int kind, void* data) {
  const int basic = kind & 15;
  if (basic == 5) {
    const auto* d = static_cast<const double*>(data);
    for (int i = 0; i < static_cast<int>(d[1]); ++i) outside += !Inside(d[2 + 2 * i], d[3 + 2 * i], 1);
    return 1;
  }
  const auto* w = static_cast<const std::int32_t*>(data);
  // The points of each kind that lie on the picture's ink or inside its ring: line ends, arc
  // ends (a flat arc's centre lies far off), a circle's centre, triangle corners.
  static constexpr int kPoints[5][3] = {{-1, -1, -1}, {0, 2, -1}, {3, 5, -1}, {0, -1, -1}, {0, 2, 4}};
  if (basic < 1 || basic > 4) {
    ++outside;
    return 1;
  }
  for (int at : kPoints[basic]) {
    if (at >= 0) outside += !Inside(w[at] / 1024.0, w[at + 1] / 1024.0, 1);
  }
  return 1;
}

TPicture* MakePicture(const BytePicture& bits, double dpi) {
  TPicture* picture = AllocTPicture(static_cast<std::uint32_t>(bits.rows),
                                    static_cast<std::uint32_t>(bits.columns));
  if (picture == nullptr) return nullptr;
  rastSetImageDPI(picture, dpi, dpi);
  for (int y = 0; y < bits.rows; ++y) {
    for (int x = 0; x < bits.columns;) {
      if (!bits.black(x, y)) {
        ++x;
        continue;
      }
      const int first = x;
      while (bits.black(x, y)) ++x;
      FillRectangleTPicture(picture, first, y, x - 1, y, 1);
    }
  }
  return picture;
}

bool Allowed(int answer) {
  return answer == kR2vDone || answer == kR2vNothing || answer == kR2vError ||
         answer == kR2vNoMemory;
}

void IgnoreReport(int, const char*, const void*, int) {}

}  // namespace

int R2vRunsInput(const std::uint8_t* data, std::size_t size) {
  const BytePicture bits = DecodeVectorizeInput(data, size);
  if (bits.columns == 0 || bits.rows == 0) return 0;
  // The resolution from the mode byte: 100 to 400 dpi.
  TPicture* picture = MakePicture(bits, 100.0 + (data[2] >> 1) * 300.0 / 127.0);
  if (picture == nullptr) return 0;
  columns = bits.columns;
  rows = bits.rows;
  outside = 0;
  const ErrHandler previousError = Err_Set_handler(IgnoreReport);
  const ErrHandler previousAbort = Err_Set_abort_handler(IgnoreReport);
  geoPoint items[4] = {{0, 0}, {0, 0}, {0, 0}, {1.5707963267948966, 0}};
  geoPolyline rectify{};
  rectify.count = 4;
  rectify.vertices = items;
  const int cad = rastCadR2v(picture, 10.0, 0, 10.0, 0, 1, 0, CheckPrimitive, &rectify, 1, 0, 0, 0);
  const bool cadHandlers = Err_Set_handler(IgnoreReport) == IgnoreReport &&
                           Err_Set_abort_handler(IgnoreReport) == IgnoreReport;
  double widths[16] = {0.005, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.08};
  const int map = rastMapR2v(picture, 0.16, widths, 2.0, 1, 1, 1, 0.0, 'I', CheckPrimitive);
  const bool mapHandlers = Err_Set_handler(previousError) == IgnoreReport &&
                           Err_Set_abort_handler(previousAbort) == IgnoreReport;
  FreeTPicture(picture);
  return Allowed(cad) && Allowed(map) && outside == 0 && cadHandlers && mapHandlers ? 0 : 1;
}
