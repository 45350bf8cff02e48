#include <cmath>

#include "platform/host/editor/input.h"
#include "platform/host/editor/sysvars.h"

namespace {

// The user system's axes from UCSXDIR and UCSYDIR, made unit length; z is their cross product.
void UserAxes(double origin[3], double x[3], double y[3], double z[3]) {
  jovhost::SysVarPoint(L"UCSORG", origin);
  jovhost::SysVarPoint(L"UCSXDIR", x);
  jovhost::SysVarPoint(L"UCSYDIR", y);
  for (double* axis : {x, y}) {
    double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length == 0) length = 1;
    for (int i = 0; i < 3; ++i) axis[i] /= length;
  }
  z[0] = x[1] * y[2] - x[2] * y[1];
  z[1] = x[2] * y[0] - x[0] * y[2];
  z[2] = x[0] * y[1] - x[1] * y[0];
}

// 0 world, 1 user, 2 display (the display system is the user system here); -1 otherwise.
int SystemOf(const resbuf* rb) {
  if (rb == nullptr || rb->restype != RTSHORT) return -1;
  return rb->resval.rint >= 0 && rb->resval.rint <= 2 ? rb->resval.rint : -1;
}

}  // namespace

int zcedTrans(const zds_point point, const resbuf* from, const resbuf* to, int disp,
              zds_point result) {
  int source = SystemOf(from), target = SystemOf(to);
  if (point == nullptr || result == nullptr || source < 0 || target < 0) return RTERROR;
  double origin[3], x[3], y[3], z[3];
  UserAxes(origin, x, y, z);
  double world[3];
  if (source == 0) {
    for (int i = 0; i < 3; ++i) world[i] = point[i];
  } else {
    for (int i = 0; i < 3; ++i)
      world[i] = (disp ? 0 : origin[i]) + point[0] * x[i] + point[1] * y[i] + point[2] * z[i];
  }
  if (target == 0) {
    for (int i = 0; i < 3; ++i) result[i] = world[i];
    return RTNORM;
  }
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = world[i] - (disp ? 0 : origin[i]);
  result[0] = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
  result[1] = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
  result[2] = d[0] * z[0] + d[1] * z[1] + d[2] * z[2];
  return RTNORM;
}
