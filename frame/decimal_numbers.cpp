/*
 * Parses against one C locale object, created on first use and kept.
 */
#include "frame/decimal_numbers.h"

#include <locale.h>

double ReadDecimal(const wchar_t* text, wchar_t** end) {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  return wcstod_l(text, end, classic);
}
