// Burning drawing entities into the active image. Until the rasterizing commands are built, this
// is the one place that answers for them.
#pragma once

// Lets the user choose drawing entities and burns them into the image, or with mode 2 into the
// engine's selection; non-zero when it ran. This build cannot rasterize entities: it says so on
// the command line and answers 0.
int RasterizeEntities(int mode);
