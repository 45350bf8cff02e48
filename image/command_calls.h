// What the image layer asks of the editing commands above it: the raster snap's reactor, which
// activation attaches to the active image and the release of every image detaches, and a new
// image, which activation offers when the drawing has none. The commands register these calls
// from a namespace-scope constant of their own, so this layer names none of their headers.
#pragma once

struct EditingCommandCalls {
  int (*attachSnapReactor)();
  int (*detachSnapReactor)();
  int (*createImage)();
};

// Answers true, for the registering constant; a later registration replaces the earlier.
bool RegisterEditingCommandCalls(const EditingCommandCalls& calls);
// Starts the raster snap on the active image; 0 when it cannot, or when nothing registered.
int AttachRasterSnapReactor();
// Detaches the raster snap's reactor from the host; 1, also when nothing registered.
int DetachRasterSnapReactor();
// The new image command; 0 when nothing registered.
int CreateNewImage();
