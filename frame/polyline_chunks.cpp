/*
 * Cuts a long polyline into overlapping pieces, repeating the last point of one piece as the first
 * of the next so that the drawn parts join.
 */
#include "frame/polyline_chunks.h"

#include <algorithm>

namespace {

constexpr int kElementsPerCall = 127;
constexpr int kPointsPerCall = kElementsPerCall - 1;

}  // namespace

int EmitPolylineInChunks(const geoPoint* source, int elementCount, int kind, geoPoint* buffer,
                         ReditEntityCallback writer) {
  if (elementCount < kElementsPerCall) {
    std::copy(source, source + std::max(elementCount, 0), buffer);
    writer(kind, buffer);
    return 1;
  }
  std::copy(source, source + kElementsPerCall, buffer);
  buffer[0].y = kPointsPerCall;
  writer(kind, buffer);
  const geoPoint header = source[0];
  int next = kElementsPerCall;
  // With 200 elements the first call carries points 1 to 126, the second point 126 again and 127
  // to 199, its header saying 74.
  while (next < elementCount) {
    const int count = std::min(elementCount - next, kPointsPerCall);
    buffer[0] = header;
    buffer[1] = source[next - 1];
    std::copy(source + next, source + next + count, buffer + 2);
    buffer[0].y = count + 1;
    writer(kind, buffer);
    next += count;
  }
  return 1;
}
