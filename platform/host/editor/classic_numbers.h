#pragma once
// Numbers typed in scripts and shown in listings always use the decimal point, whatever locale a
// module switched the process to: while this lives, the calling thread reads and writes numbers in
// the C locale.
#include <clocale>
#include <locale.h>

namespace jovhost {

class ClassicNumbers {
 public:
  ClassicNumbers() : previous_(uselocale(Classic())) {}
  ~ClassicNumbers() { uselocale(previous_); }
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  static locale_t Classic() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
    return classic;
  }
  locale_t previous_;
};

}  // namespace jovhost
