// The text commands JTEXT, JCTEXT and JHTEXT and the host services they share.
#pragma once

#include "platform/host/database/object_id.h"

class ZcDbTransactionManager;

// The transactions of the host's current document (a command always runs in one).
ZcDbTransactionManager* CurrentTransactionManager();
// Lets the user pick a TEXT or MTEXT entity, asking again after anything else; false when the
// user cancels.
bool PickTextEntity(ZcDbObjectId& id, const wchar_t* prompt);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJTEXT();
int CmdJCTEXT();
int CmdJHTEXT();
