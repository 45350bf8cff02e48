// What the plug-in offers for a colour image where the editing commands need a bitonal one:
// reduce its colours, separate them into bitonal images, or convert it to bitonal; and the new
// image settings of the colour library. The activation steps reach these through
// image/activation_neighbours.h; the commands are registered with the frame's command table.
#pragma once

#include <cstdint>

#include "platform/host/database/object_id.h"

// The operation dialog, then the operation chosen; 1 when it was done.
int IsmColorOperationChoice(ZcDbObjectId entity);
// Reduces the colours of the entity's image (the null id: a colour image the user chooses) to a
// count asked in the reduction dialog or on the command line; 1 when reduced.
int IsmReduceColorImage(ZcDbObjectId entity);
// Separates the colours of the entity's image (or one the user chooses) into bitonal images
// written beside it and attached on top of it; 1 when they are written.
int IsmColorSeparation(ZcDbObjectId entity);
// The colour library's new-image dialog: resolution, width and height in pixels, and whether the
// user wants to pick the size in the drawing instead. 0 when cancelled, after printing the
// library's error.
int AskNewImageDialog(std::int32_t& dpi, double& width, double& height, std::uint8_t& pick);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJFILTER();
int CmdJSEPARATE();
int CmdJREDUCE();
int CmdJBITONAL();
