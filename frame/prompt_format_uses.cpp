// Each caller that formats a prompt text lists it here with the conversions it passes; the table
// check at load compares every listed text with them.
#include "frame/prompt_tables.h"

const std::vector<PromptFormatUse>& PromptFormatUses() {
  static const std::vector<PromptFormatUse> uses = {
      {PromptFile::kMain, 740, "ss"},  // a bad configuration line: key, value
      {PromptFile::kMain, 32, "s"},    // an error of an operation: its name
      {PromptFile::kMain, 78, "s"},    // an image saved: the file name
      {PromptFile::kMain, 85, "f"},    // the rotation in degrees
      {PromptFile::kMain, 86, "f"},    // the reference angle in degrees
      {PromptFile::kMain, 88, "ff"},   // the x and y scale factors
      {PromptFile::kMain, 1125, "s"},  // a file name the engine cannot take
      {PromptFile::kMain, 1130, "s"},  // a text that cannot be converted
      {PromptFile::kMain, 1131, "s"},  // a name that cannot be converted
      {PromptFile::kMain, 1171, "f"},  // the text height
      {PromptFile::kMain, 1172, "f"},  // the text rotation in degrees
  };
  return uses;
}
