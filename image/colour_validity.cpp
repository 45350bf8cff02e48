/*
 * Guards for callers about to use a host image or row provider: null is tested before isValid is
 * called, and each failure prints its own message with the caller's name. A separate helper prints
 * the local time.
 */
#include "image/colour_validity.h"

#include <ctime>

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

int IsmCheckImagePipe(const Ztil::Image* image, const wchar_t* caller) {
  if (image == nullptr) {
    zcutPrintf(L"\n %s - Failed to create image pipe\n", caller);
    return 0;
  }
  if (!image->isValid()) {
    zcutPrintf(L"\n %s - Image pipe is not valid\n", caller);
    return 0;
  }
  return 1;
}

void PrintTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Weekday, month, day, time and year in fixed widths, ended by a newline.
  char text[64];
  // The text brings its own newline and the print format adds another, so an empty line follows.
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local);
  zcutPrintf(L" Time:  %hs\n", text);
}
