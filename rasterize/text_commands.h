// The text commands JTEXT, JCTEXT and JHTEXT (their handlers are declared with the other command
// handlers in frame/neighbour_services.h) and the host services they share.
#pragma once

#include "platform/host/database/object_id.h"

class ZcDbTransactionManager;

// The transactions of the host's current document (a command always runs in one).
ZcDbTransactionManager* CurrentTransactionManager();
// Lets the user pick a TEXT or MTEXT entity, asking again after anything else; false when the
// user cancels.
bool PickTextEntity(ZcDbObjectId& id, const wchar_t* prompt);
