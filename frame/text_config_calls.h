// What the configuration reader hands to the text recognition above the frame: ambiguous
// character groups, font files, dictionaries and recognition font names named by the
// configuration file. The recognition registers its calls from a namespace-scope constant of its
// own, so the frame names none of its headers.
#pragma once

struct TextConfigCalls {
  int (*addAmbiguous)(const wchar_t* entry);
  int (*addFontFile)(const wchar_t* path);
  const wchar_t* (*addDictionary)(const wchar_t* path);
  void (*setNames)(wchar_t** names);  // a null-terminated list
};

// Answers true, for the registering constant; a later registration replaces the earlier.
bool RegisterTextConfigCalls(const TextConfigCalls& calls);
// The registered calls; without a registration each ignores what it is given and answers 0.
const TextConfigCalls& RegisteredTextConfigCalls();
