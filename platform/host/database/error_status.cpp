/*
 * Maps each status code of the drawing database to the wide text of its enumerator's name through
 * a single switch. The texts are string literals, so the returned pointer stays valid for the
 * whole run and the caller must not free it. No state is kept between calls.
 */
#include "platform/host/database/error_status.h"

const ZCHAR* zcadErrorStatusText(Zcad::ErrorStatus status) {
  // There is no default case on purpose of coverage: a compiler that checks switches over enums
  // can then point out an enumerator that was added without its text.
  switch (status) {
    case Zcad::eOk: return L"eOk";
    case Zcad::eNotImplementedYet: return L"eNotImplementedYet";
    case Zcad::eInvalidInput: return L"eInvalidInput";
    case Zcad::eAmbiguousInput: return L"eAmbiguousInput";
    case Zcad::eOutOfMemory: return L"eOutOfMemory";
    case Zcad::eNullObjectId: return L"eNullObjectId";
    case Zcad::eKeyNotFound: return L"eKeyNotFound";
    case Zcad::eDuplicateKey: return L"eDuplicateKey";
    case Zcad::eInvalidKey: return L"eInvalidKey";
    case Zcad::eWasErased: return L"eWasErased";
    case Zcad::eWasOpenForRead: return L"eWasOpenForRead";
    case Zcad::eWasOpenForWrite: return L"eWasOpenForWrite";
    case Zcad::eWasNotOpenForWrite: return L"eWasNotOpenForWrite";
    case Zcad::eNotOpenForWrite: return L"eNotOpenForWrite";
    case Zcad::eAlreadyInDb: return L"eAlreadyInDb";
    case Zcad::eNotInDatabase: return L"eNotInDatabase";
    case Zcad::eWrongObjectType: return L"eWrongObjectType";
    case Zcad::eWrongDatabase: return L"eWrongDatabase";
    case Zcad::eInvalidOwnerObject: return L"eInvalidOwnerObject";
    case Zcad::eNoDatabase: return L"eNoDatabase";
    case Zcad::eAtMaxReaders: return L"eAtMaxReaders";
    case Zcad::eIllegalReplacement: return L"eIllegalReplacement";
    case Zcad::eBadDxfSequence: return L"eBadDxfSequence";
    case Zcad::eNotApplicable: return L"eNotApplicable";
    case Zcad::eFileNotFound: return L"eFileNotFound";
    case Zcad::eInvalidDxfCode: return L"eInvalidDxfCode";
    case Zcad::eSelfReference: return L"eSelfReference";
    case Zcad::eNullObjectPointer: return L"eNullObjectPointer";
    case Zcad::eWasNotifying: return L"eWasNotifying";
    case Zcad::eAlreadyErased: return L"eAlreadyErased";
    case Zcad::eWasNotErased: return L"eWasNotErased";
  }
  // Reached for a number that no enumerator has, such as 2, which the enum leaves out. The result
  // is therefore never null.
  return L"eUnknownStatus";
}
