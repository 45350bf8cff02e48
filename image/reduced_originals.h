// Images whose pixels a colour reduction changed in place. The reduction is written at the next
// save, which would replace the colour original (and re-encode a lossy one): the save asks first.
#pragma once

#include <string>

#include "platform/host/database/object_id.h"

class ZcDbDatabase;

// The definition's pixels were reduced while it showed the file.
void IsmNoteReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName);
// Whether writing the definition to the file would replace the original of a reduction.
bool IsmIsReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName);
// The file now holds the reduction (or the definition went back to its file, or was detached).
void IsmForgetReducedOriginal(ZcDbObjectId definition);
// The drawing closes: its records go with it.
void IsmForgetReducedOriginals(const ZcDbDatabase* drawing);
// Asks whether the reduced image replaces its original file (or, when the save's target is
// another file, is saved to that file): in a message box when boxes are in use, else on the
// command line, where Enter keeps the original. 1 replace; 0 keep it; -1 the question went
// unanswered (cancelled), which keeps it too.
int IsmAskReplaceReducedOriginal(const std::wstring& fileName, const std::wstring& target);
