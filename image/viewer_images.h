// Image files attached on a named layer at the drawing's origin: the page images of a PDF
// import, and the images a sibling image viewer leaves in the registry for the drawing.
#pragma once

// Attaches the file at (0, 0) on the layer with the current record's image colour; 1/0.
int IsmAttachFileOnLayer(const wchar_t* fileName, const wchar_t* layerName);
// Attaches the viewer's "Image1" ... "Image99" (each value deleted once read), in order, while
// they can be read and are at least 4 characters long. 1 when "Image1" was read, else 0.
int IsmAttachViewerImages();
