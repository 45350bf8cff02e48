// The text recognition commands: JTCONFIG configures the recognition (fonts, orientations,
// dictionaries, touching characters), JTCONVRT recognises the selected raster text and writes
// TEXT entities, JTRAIN reviews the font marked for training; and the saving of what was trained
// when the last drawing unloads.
#pragma once

#include <string>

// 1 when the recognition is configured, 0 otherwise.
int CmdJTCONFIG();
// 1 after a successful recognition, else 0.
int CmdJTCONVRT();
// 1 after a successful training review, else 0.
int CmdJTRAIN();
// Asks whether to save the trained font and the training dictionary and saves them; the font
// list is emptied of closed and failed fonts.
void SaveTextRecognitionData();

// The state the commands keep for the process.
struct TextRecognitionState {
  int configured = 0;              // set once JTCONFIG went through every font
  int touchReferencesLoaded = 0;   // the touching-character references were loaded
  int trainingDictionary = -1;     // index of the dictionary receiving corrected words
  std::wstring pendingDictionary;  // the training dictionary whose words await saving
};
TextRecognitionState& TextRecognition();
