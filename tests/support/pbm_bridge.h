// Test-only bridge between binary PBM files (P4) and pictures, so that files made or read by
// independent tools (netpbm, libtiff, ImageMagick) can be compared with the library's pictures.
#pragma once

#include <optional>
#include <string>

#include "raster/picture/tpicture.h"
#include "tests/support/picture_model.h"

// P4 bytes of the model: header "P4\n<columns> <rows>\n", rows padded to whole bytes, 1 = black.
std::string EncodePbm(const BitPicture& picture);
// Reads P4 (and the plain P1 form some tools write); nullopt for anything else or a short file.
std::optional<BitPicture> DecodePbm(const std::string& bytes);

bool WritePbmFile(const std::string& path, const BitPicture& picture);
std::optional<BitPicture> ReadPbmFile(const std::string& path);

// Through the independent slot-level model, not the picture's own row functions.
TPicture* PictureFromPbmFile(const std::string& path);
bool PictureToPbmFile(TPicture* picture, const std::string& path);

// Whether a program is on the PATH.
bool ToolAvailable(const std::string& program);
// Runs a shell command and takes its standard output as a PBM picture.
std::optional<BitPicture> PbmFromCommand(const std::string& command);
