// Word dictionaries, the similarity costs and the weighted edit distance that checks recognised
// words against them.
#pragma once

#include <string>

constexpr char kLetterClass = 1;  // "\a" in files
constexpr char kAnyClass = 3;     // "\c"
constexpr char kDigitClass = 4;   // "\d"
// Words of this length or longer are neither read from dictionaries nor checked.
constexpr std::size_t kLongestWord = 79;

// Loads the named dictionaries (the one at trainIndex as the training dictionary) and the
// similarity costs: 0, 1 when a dictionary did not open (its flag set), 2 when memory ran out.
// A count of 0 unloads every dictionary.
int textWordInit(int dictCount, char* const* names, int* errorFlags, int trainIndex,
                 const char* similarityFile);
// Writes the training dictionary: 0 written or nothing to write, 1 when writing failed (the
// file is then unchanged and the words stay in memory).
int textWordSave(int* numOfWords);

// The similarity 0..100 of the word and its closest dictionary word, given in best (the word
// itself when nothing is closer).
int wordBestMatch(const std::string& word, std::string& best);
// Adds a corrected word to the named training dictionary: 1 added or held already, 0 without a
// name.
int wordAddTraining(const std::string& word, const std::string& dictionaryName);
// The training dictionary's file name; empty when there is none.
const std::string& wordTrainingName();

// The weighted edit distance of a recognised and a dictionary word (32767 when it reaches the
// cutoff on a whole row), and the dictionary word as matched.
float wordEditDistance(const std::string& recognised, const std::string& dictionary, float cutoff,
                       std::string* matched);
