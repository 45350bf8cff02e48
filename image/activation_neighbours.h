// Steps of other command families that activation calls: the colour workflow and unembedding
// (the raster snap's come through image/command_calls.h). Each lands with its own commands.
#pragma once

#include <string>

#include "platform/host/database/object_id.h"

// The question whether to make a colour image black and white, as the command line asks it
// (Enter: yes).
std::wstring ColourQuestionOnTheCommandLine();
// Converts the colour image entity to a bitonal one; 1 when it is bitonal afterwards.
int IsmConvertEntityToBitonal(ZcDbObjectId entity);
// Offers the colour operations for the entity; 1 when it is bitonal afterwards.
int IsmOfferColorWorkflow(int dialog, ZcDbObjectId entity);
// Writes the embedded image of the entity to a file of its own and activates it.
int IsmUnembedImage(ZcDbObjectId entity, int activate);
