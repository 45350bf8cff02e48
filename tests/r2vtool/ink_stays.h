// Entities written over ink that erasing keeps: the geometry would stand in the drawing twice.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace ink_stays {

using fidelity::Entity;
using fidelity::Erasure;
using fidelity::UpAngle;

// The lines, arcs and circles written over ink that stays: more than half of the centre-line's
// pixels on ink are still black after erasing. Each is listed.
inline std::string OverInkThatStays(const BitPicture& page, const Erasure& e) {
  std::string found;
  for (const Entity& en : e.conversion.entities) {
    const std::vector<double>& v = en.v;
    double length = 0, a0 = 0, sweep = 0;
    if (en.kind == 1) {
      length = std::hypot(v[2] - v[0], v[3] - v[1]);
    } else if (en.kind == 2 || en.kind == 3) {
      a0 = en.kind == 2 ? UpAngle(v[0], v[1], v[3], v[4]) : 0;
      sweep = en.kind == 2 ? std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 +
                                           4 * std::numbers::pi,
                                       2 * std::numbers::pi)
                           : 2 * std::numbers::pi;
      length = v[2] * sweep;
    }
    if (!(length > 0)) continue;
    int inked = 0, staying = 0;
    for (double t = 0.5; t < length; t += 1) {
      double x = 0, y = 0;
      if (en.kind == 1) {
        x = v[0] + (v[2] - v[0]) * t / length, y = v[1] + (v[3] - v[1]) * t / length;
      } else {
        const double a = a0 + sweep * t / length;
        x = v[0] + v[2] * std::cos(a), y = v[1] - v[2] * std::sin(a);
      }
      const int px = int(std::floor(x)), py = int(std::floor(y));
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows) || !page.at(px, py))
        continue;
      ++inked;
      staying += e.erased.at(std::uint32_t(px), std::uint32_t(py)) == 0;
    }
    if (2 * staying > inked && inked > 0)
      found += " kind " + std::to_string(en.kind) + " at (" + std::to_string(int(v[0])) + ", " +
               std::to_string(int(v[1])) + ");";
  }
  return found;
}

}  // namespace ink_stays
