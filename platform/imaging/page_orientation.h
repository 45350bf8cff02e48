// Pages whose stored rows run another way than top to bottom, left to right (TIFF Orientation
// 2 to 8): the picture as it is meant to be seen.
#pragma once

#include <memory>

#include "platform/imaging/image.h"

namespace Ztil {

// The stored page turned and mirrored so that its first row is the top and its first column the
// left side; orientations 5 to 8 exchange width and height. Orientation 1, and any value outside
// 1 to 8, answers the page as it is. Null when memory for the turned page runs out.
std::unique_ptr<Image> PageAsSeen(std::unique_ptr<Image> stored, int orientation);

}  // namespace Ztil
