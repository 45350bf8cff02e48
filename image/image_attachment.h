// Image files become part of the drawing: a definition in the image dictionary under a name made
// from the file's, and an image entity in model space sized from the file's resolution and the
// configured drawing units per inch. JATTACH, the images found beside a drawing as it loads, and
// JSAVE's writing of the active image under a chosen name.
#pragma once

#include <string>

#include "platform/host/database/object_id.h"

// Attaches the file at the point on the layer (made with the colour when missing). 1 with the
// new entity; 0 after a message (a warning box too when the dialog flag is 1).
int IsmAttachImageFile(const wchar_t* fileName, int dialog, ZcDbObjectId& entity, double x, double y,
                       const wchar_t* layerName, int layerColor);
// The definition's dictionary name: the file's base name, at most 18 characters, cut at its last
// '.', every character other than an ASCII letter or digit made '_'. A name that comes out empty
// leaves the given one (the caller's default) as it was.
void IsmFilterDefName(const wchar_t* fileName, std::wstring& name);
// Attaches the first file beside the drawing named after it with one of the suffixes, unless an
// image of that name and extension is attached already. 1 also when none is found; 0 when the
// drawing is the host's unnamed default or the image dictionary cannot be read.
int IsmAttachFromDrawingFolder(std::wstring& name, std::wstring& extension,
                               const wchar_t* const* suffixes);
// Attaches the file at the point on the configured layer and makes it the active image; 1/0.
int IsmAttachNewImage(const wchar_t* fileName, const double point[2]);
// Attaches the file at the point on the configured layer without activating it; 1 with the entity.
int IsmAttachFileAt(const wchar_t* fileName, const double point[2], ZcDbObjectId& entity);
// Writes a blank bitonal image of the size and resolutions (truncated to whole dots per inch)
// through the engine in the format, turned by the angle. Sizes with a side of 131056 pixels or
// more, or beyond the configured pixel limit, are refused before the engine is asked. 1/0.
int IsmCreateBlankImageFile(const wchar_t* fileName, int format, double angle, double columnDpi,
                            double rowDpi, double width, double height);
// The command JATTACH.
int CmdJATTACH();
// JSAVE for the active image: the image chosen, the file asked, the image written. 1/0.
int IsmSaveActiveImageAs();

// Image entities made when an embedded image becomes a file.
// A new model-space entity on the definition with its definition reactor; the host's status
// (the entity is erased again when the reactor cannot be made).
int IsmCreateImageWithReactor(ZcDbObjectId& entity, ZcDbObjectId definition);
// Gives the target the source's colour, layer, line type and its scale, visibility and
// orientation, transparent and without clipping frame; the host's status.
int IsmCopyImageEntitySettings(ZcDbObjectId source, ZcDbObjectId target);

// The drawing's image dictionary made when missing; 1/0.
int IsmEnsureImageDictionary();
// Erases every image definition of the drawing; 1, or 0 without an image dictionary.
int IsmEraseAllImageDefs();
