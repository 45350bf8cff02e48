// Each caller that formats a prompt text lists it here with the conversions it passes; the table
// check at load compares every listed text with them.
#include "frame/prompt_tables.h"

const std::vector<PromptFormatUse>& PromptFormatUses() {
  static const std::vector<PromptFormatUse> uses = {
      {PromptFile::kMain, 740, "ss"},  // a bad configuration line: key, value
  };
  return uses;
}
