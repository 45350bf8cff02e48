// The handler of JRASTER and the worker of JBURN: burns drawing entities into the active image.
#pragma once

// 0 when no image can be made active or the burn failed unexpectedly (reported, and the image
// error-locked); else the answer of the entity walk in image mode.
int Rasterization();
