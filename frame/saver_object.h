// The drawing object that stands in the named-objects dictionary under "SAVER" while a drawing
// is written: whichever way the host writes it tells the save watch the drawing-file version.
#pragma once

#include <cstddef>

#include "platform/host/database/object.h"

class ZcRxClass;

class Saver : public ZcDbObject {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block);
  // A new object from the host heap; null when memory is short.
  static Saver* create();

  const ZCHAR* dxfName() const override { return L"SAVER"; }
  Zcad::ErrorStatus dwgOutFields(ZcDbDwgFiler* filer) const override;
  Zcad::ErrorStatus dwgInFields(ZcDbDwgFiler* filer) override;
  Zcad::ErrorStatus decomposeForSave(int version, ZcDbObject*& replacement,
                                     ZcDbObjectId& replacementId, bool& exchangeXData) override;
};

// The run-time class "Saver", once RegisterSaverClass made it.
extern ZcRxClass* SaverClassDesc;

// RegisterSaverClass creates the class (or checks that the host's class of that name is ours),
// rebuilds the class hierarchy and registers the service "SAVER"; StoreSaverObject stores a fresh
// Saver under "SAVER" (erasing an older one first); EraseSaverObject erases that entry.
void RegisterSaverClass();
void UnregisterSaverClass();
int StoreSaverObject();
int EraseSaverObject();
