#include "raster/rastedit/redit_backends.h"

ReditBackendTable& ReditBackends() {
  static ReditBackendTable table{};
  return table;
}
