#include "image/colour_validity.h"

#include "platform/host/editor/command_line.h"
#include "platform/imaging/ztil.h"

int IsmCheckRowProvider(const Ztil::RowProviderInterface* provider, const wchar_t* caller) {
  if (provider == nullptr) {
    zcutPrintf(L"\n %s - Failed to create rowprovider\n", caller);
    return 0;
  }
  if (!provider->isValid()) {
    zcutPrintf(L"\n %s - Rowprovider is not valid\n", caller);
    return 0;
  }
  return 1;
}
