// The raster file library format that the engine writes a file of a given name in: the format
// the name's extension asks for, so that a file never gets one format under another's name.
#pragma once

#include <string>

// The record's format when it already writes files of the kind the extension names (its TIFF
// variants all write ".tif" files), else the format the extension names. A name without an
// extension keeps the record's format. 0 after a message on the command line when the extension
// names no format the library writes.
int EngineFormatForFileName(const std::wstring& fileName, int recordFormat);
