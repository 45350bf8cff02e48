// Turning the current image.
#pragma once

// Turns the current image by the angle (radians, counter-clockwise), places it again at its
// insertion point and gives the active image entity the new size; the images are then released
// so that the next command loads the turned picture. 1 when all of that was done; a refused turn
// is reported.
int TurnImage(double angle);
