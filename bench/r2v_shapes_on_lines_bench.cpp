// Filled shapes centred on lines (note heads on staves, markers on grid lines, plates with round
// ends on wires), converted and erased: how many are cut, and how much of the written entities'
// ink stays in the image. See bench/fidelity_shapes_on_lines.h.
#include "bench/fidelity_shapes_on_lines.h"

int main() {
  fidelity_on_lines::PrintShapesOnLines();
  return 0;
}
