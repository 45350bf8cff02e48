// The configuration reader's hooks for the recognition lists: ambiguous character groups, font
// files and dictionaries named by the configuration file. They are registered with the frame's
// configuration reader (frame/text_config_calls.h).
#pragma once

// Adds an ambiguous character group once; 0 when the table is full or cannot be made.
int AddTextAmbiguous(const wchar_t* entry);
// Adds a readable font file once; 0 when it cannot be listed.
int AddTextFontFile(const wchar_t* path);
// Adds a dictionary once and answers its listed name; null when it cannot be listed.
const wchar_t* AddTextDictionary(const wchar_t* path);
// The names of recognition fonts, which are not used.
void SetTextConfigNames(wchar_t** names);
