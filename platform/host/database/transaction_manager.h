// Transactions of a drawing: what changes between the start and the end of a transaction stays;
// an aborted transaction puts every object back as it was at its start (objects made since are
// erased). Transactions nest: each end or abort concerns the latest one still open.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/database/error_status.h"

class ZcDbDatabase;

class ZcTransaction {
 public:
  virtual ~ZcTransaction() = default;
};

class ZcDbTransactionManager {
 public:
  explicit ZcDbTransactionManager(ZcDbDatabase* database);
  ~ZcDbTransactionManager();
  ZcDbTransactionManager(const ZcDbTransactionManager&) = delete;
  ZcDbTransactionManager& operator=(const ZcDbTransactionManager&) = delete;

  // Null when the drawing's state cannot be recorded (memory).
  ZcTransaction* startTransaction();
  // eNoDatabase-like answer (eNotApplicable) when no transaction is open.
  Zcad::ErrorStatus endTransaction();
  // Puts the drawing back as it was when the latest open transaction started. Objects open at
  // that moment are left as they are and the answer is eWasOpenForWrite (the others are back).
  Zcad::ErrorStatus abortTransaction();
  int numActiveTransactions() const { return int(open_.size()); }
  ZcTransaction* topTransaction() const;

 private:
  class Snapshot;
  ZcDbDatabase* database_;
  std::vector<std::unique_ptr<Snapshot>> open_;
};

// The host's name for the manager of a document's drawing.
using ZcTransactionManager = ZcDbTransactionManager;
