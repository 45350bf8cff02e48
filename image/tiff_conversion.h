// Images the host cannot display (files in the raster engine's own formats) converted into TIFF
// files beside them: at drawing load, after a command that attached one, and on demand.
#pragma once

#include <string>

#include "platform/host/database/object_id.h"

class ZcDbRasterImageDef;

// File types the host cannot display, compared without regard to case.
int IsForeignFileType(const wchar_t* type);
// The text after the last dot (not a leading one) is a foreign type.
int IsForeignFileName(const wchar_t* name);
// A file-backed definition whose file type (else source file name) is foreign.
int IsmDefIsForeignType(const ZcDbRasterImageDef* definition);
// The number of foreign definitions of the working drawing, appended to the list when given.
int IsmListForeignImageDefs(ZcDbObjectIdArray* definitions);

// Names of 256 characters or bytes and more are refused: the engine's name field would cut them.
// true after "Filename too long" (printed with the message flag).
bool EngineNameTooLong(const std::wstring& name, int message);
// Loads the file into the engine's raster layer 0; 1/0 (reported with the message flag).
int LoadFileAsRasterLayer(const std::wstring& fileName, int message);
// Saves the engine's current raster layer as TIFF under the name; when that file exists the user
// chooses another, which replaces the name. 1/0.
int SaveRasterLayerAsTiff(std::wstring& tifName, int message);
// Writes "<file name>.TIF" from the file through the engine; 1 with its name, 0 not.
int ConvertFileToTiff(const std::wstring& fileName, std::wstring& tifName);
// Points the definition at a TIFF conversion of its file (asking first with ask); 1 converted.
int IsmConvertDefToTiff(ZcDbObjectId definition, int ask);
// Points every definition of a foreign file type at a TIFF conversion, asking for each; 1.
int IsmConvertImagesToTiff();
// Remembers the drawing's last entity, as a host command starts.
void RecordLastEntity();
// When the host command that ended added an image entity of a foreign file type, points its
// definition at a TIFF conversion.
void IsmConvertAfterCommand();
