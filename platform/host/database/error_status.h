// Error statuses of the host's drawing database, with their texts.
#pragma once

#include "platform/host/database/resbuf.h"

namespace Zcad {
enum ErrorStatus {
  eOk = 0,
  eNotImplementedYet = 1,
  eInvalidInput = 3,
  eAmbiguousInput = 4,
  eOutOfMemory = 5,
  eNullObjectId = 6,
  eKeyNotFound = 7,
  eDuplicateKey = 8,
  eInvalidKey = 9,
  eWasErased = 10,
  eWasOpenForRead = 11,
  eWasOpenForWrite = 12,
  eWasNotOpenForWrite = 13,
  eNotOpenForWrite = 14,
  eAlreadyInDb = 15,
  eNotInDatabase = 16,
  eWrongObjectType = 17,
  eWrongDatabase = 18,
  eInvalidOwnerObject = 19,
  eNoDatabase = 20,
  eAtMaxReaders = 21,
  eIllegalReplacement = 22,
  eBadDxfSequence = 23,
  eNotApplicable = 24,
  eFileNotFound = 25,
  eInvalidDxfCode = 26,
  eSelfReference = 27,
  eNullObjectPointer = 28,
  eWasNotifying = 29,
  eAlreadyErased = 30,
  eWasNotErased = 31,
};
}  // namespace Zcad

// A constant text naming the status, such as "eKeyNotFound".
const ZCHAR* zcadErrorStatusText(Zcad::ErrorStatus status);
