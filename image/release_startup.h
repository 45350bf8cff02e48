// Releasing every open image and the active image state.
#pragma once

// Closes every image slot in the engine, gives the engine its default display callbacks back,
// detaches the raster snap and releases the active image state; 1. Afterwards no image is active.
int ReleaseAllImages();
// Drops the reactor, the state and the pick definition of the drawing; 1.
int IsmReleaseImageState();
// Forgets the reactor (without touching it) and resets the state, as a new drawing starts; 1.
int IsmForgetImageState();
