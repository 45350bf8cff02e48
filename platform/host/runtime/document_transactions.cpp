// The transactions of a document are those of its drawing.
#include "platform/host/database/database.h"
#include "platform/host/database/transaction_manager.h"
#include "platform/host/runtime/doc_manager.h"

ZcDbTransactionManager* ZcApDocument::transactionManager() const {
  return database_ ? database_->transactionManager() : nullptr;
}
