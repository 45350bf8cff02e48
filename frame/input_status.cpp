#include "frame/input_status.h"

std::int32_t InputStatus = 0;
wchar_t InputTextBuffer[kInputTextCapacity] = {};

void SetInputStatus(std::int32_t code) { InputStatus = code; }

std::int32_t LastInputStatus(std::int32_t* out) {
  if (out != nullptr) *out = InputStatus;
  return InputStatus;
}

void CopyToInputText(const wchar_t* text) {
  int length = 0;
  while (text != nullptr && text[length] != 0 && length < kInputTextCapacity - 1) {
    InputTextBuffer[length] = text[length];
    ++length;
  }
  InputTextBuffer[length] = 0;
}

