// Where an edited image's changes go. A format that loses detail at every write (JPEG) would
// lose more of the image at each save over its own file, so its changes go to a PNG file beside
// it and the file itself stays as it was.
#pragma once

#include <string>

// The file itself for a lossless format; for a JPEG file a PNG name beside it that no file has
// yet ("rose.png", else "rose1.png", ...).
std::wstring IsmLosslessSaveTarget(const std::wstring& fileName);
