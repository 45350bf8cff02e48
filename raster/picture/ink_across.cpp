/*
 * Both searches start at the looks around the point and walk outwards, stopping as soon as the
 * answer is settled.
 */
#include "raster/picture/ink_across.h"

std::optional<InkRun> InkAcrossRunThrough(const TPicture* picture, double x, double y, double ax,
                                          double ay, double reach) {
  InkLooks looks(picture, x, y, ax, ay, reach);
  if (looks.Count() == 0) return std::nullopt;
  int first = looks.Below(), last = looks.Above();
  // With a reach of 0.2 the only look stands at -0.2, so Above() equals Count() and there is no
  // run through the point.
  if (last >= looks.Count() || !looks.Black(first) || (last != first && !looks.Black(last)))
    return std::nullopt;
  while (first > 0 && looks.Black(first - 1)) --first;
  while (last + 1 < looks.Count() && looks.Black(last + 1)) ++last;
  return InkRun{looks.Offset(first), looks.Offset(last), looks.EndBeyond(first, -1),
                looks.EndBeyond(last, 1)};
}

std::optional<double> InkAcrossNearestLook(const TPicture* picture, double x, double y, double ax,
                                           double ay, double reach) {
  InkLooks looks(picture, x, y, ax, ay, reach);
  // Two walks outwards, the nearer look read first and the one against the direction on a tie.
  if (looks.Count() == 0) return std::nullopt;
  // A look exactly on the point belongs to the walk before it, so the other walk starts one
  // further on.
  int before = looks.Below(), after = looks.Above() == before ? before + 1 : looks.Above();
  while (before >= 0 || after < looks.Count()) {
    // Offsets on the before side are zero or negative, hence the sign change to compare distances.
    const bool takeBefore =
        before >= 0 && (after >= looks.Count() || -looks.Offset(before) <= looks.Offset(after));
    const int k = takeBefore ? before-- : after++;
    if (looks.Black(k)) return looks.Offset(k);
  }
  return std::nullopt;
}
