// Embedded image definitions (pixels held in the drawing) turned into file-backed ones: the
// image written to a file, the file attached, its entities placed as the embedded ones were.
#pragma once

#include "platform/host/database/object_id.h"

// Writes the definition's image to the file (chosen by the user when ask is set); 1 written.
int IsmWriteEmbeddedImage(const wchar_t* fileName, ZcDbObjectId definition, int ask);
// Replaces the embedded definition by a file-backed one for the listed entities; 1/0.
int IsmUnembedImage(const ZcDbObjectIdArray& entities, ZcDbObjectId definition, int ask);
// The same for every entity of the definition, none of them outside model space.
int IsmUnembedDefEntities(ZcDbObjectId definition, int ask);
// The file last written by IsmWriteEmbeddedImage.
const wchar_t* LastWrittenImageFile();
int CmdJUNEMBED();
int CmdJUNEMBEDALL();
