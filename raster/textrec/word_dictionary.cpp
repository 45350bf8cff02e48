/*
 * Checks recognised words against dictionaries by a weighted edit distance and gives the closest
 * spelling with a similarity from 0 to 100. textWordInit builds the cost tables and fills two
 * stores: ordinary dictionaries are merged into pool, by word length and sorted, while the
 * training dictionary stays apart in named so that it can grow and be written back. wordBestMatch
 * consults pool first and named after it. wordAddTraining extends a named dictionary in memory,
 * and textWordSave writes the training one to its file. The stores and costs are file-wide, so
 * calls share them.
 */
#include "raster/textrec/word_dictionary.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <vector>

#include "platform/files/file_replacement.h"
#include "platform/files/regular_file.h"

namespace {

// One bucket per word length from 0 to 79, so kLongestWord is the last valid index into pool; the
// two constants must change together.
constexpr int kBuckets = 80;
// Above any distance between two words of the longest length: 79 removals and 79 insertions at 100
// make 15800.
constexpr float kNoMatch = 32767.0f;

// Words stay in file order with added ones behind, the order in which textWordSave writes them.
struct NamedDictionary {
  std::string name;
  std::vector<std::string> words;
};

// Costs run from 0 to 100. The first index of substitute is the recognised character, the second
// the dictionary's; class codes are small values and serve as ordinary indices.
struct Costs {
  int substitute[128][128];
  int remove[128];
  int insert[128];
  // The cheapest digit and capital for a recognised character, used to spell out a class code in a
  // match.
  char nearestDigit[128];
  char nearestCapital[128];
};

// Indexed by length, a class code counting as one character; the buckets must stay sorted for the
// binary search in wordBestMatch.
std::vector<std::string> pool[kBuckets];
std::vector<NamedDictionary> named;
std::string trainingName;
// The list of the last completed textWordInit, against which the next list is compared.
std::vector<std::string> lastNames;
Costs costs;
bool costsMade = false;

bool IsClass(unsigned char c) { return c == kLetterClass || c == kDigitClass || c == kAnyClass; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPunctuation(char c) { return c == '.' || c == ',' || c == '-'; }

// Characters beyond the 7-bit tables get fixed prices: 0 for an equal character or kAnyClass, else
// 90.
int Substitute(unsigned char r, unsigned char d) {
  if (r < 128 && d < 128) return costs.substitute[r][d];
  return r == d || d == kAnyClass ? 0 : 90;
}
int Remove(unsigned char r) { return r < 128 ? costs.remove[r] : 100; }
int Insert(unsigned char d) { return d < 128 ? costs.insert[d] : 100; }

void SetBoth(char a, char b, int cost) {
  costs.substitute[int(a)][int(b)] = cost;
  costs.substitute[int(b)][int(a)] = cost;
}

// Replacing at 90 beats removing and inserting at 200, so unlike characters are paired off. A
// stray blank weighs just 10.
void DefaultCosts() {
  for (auto& row : costs.substitute) std::fill(std::begin(row), std::end(row), 90);
  std::fill(std::begin(costs.remove), std::end(costs.remove), 100);
  std::fill(std::begin(costs.insert), std::end(costs.insert), 100);
  costs.remove[int(' ')] = costs.insert[int(' ')] = 10;
  static const struct {
    char a, b;
    int cost;
  } pairs[] = {{'4', 'A', 50}, {'8', 'B', 20}, {'6', 'C', 50}, {'0', 'D', 30}, {'5', 'F', 80},
               {'6', 'G', 60}, {'1', 'I', 10}, {'5', 'K', 80}, {'0', 'O', 0},  {'9', 'P', 60},
               {'5', 'S', 20}, {'6', 'S', 70}, {'7', 'T', 50}, {'4', 'X', 80}, {'7', 'Y', 80},
               {'2', 'Z', 20}, {'Y', 'V', 80}, {'.', '-', 10}};
  for (const auto& p : pairs) SetBoth(p.a, p.b, p.cost);
  costs.substitute[int('|')][int('1')] = 0;
  costs.substitute[int('|')][int('I')] = 0;
}

// "\a", "\d" and "\c" become class codes; any other backslash stays.
std::string WithClassCodes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char n = text[i + 1];
      const char code = n == 'a' ? kLetterClass : n == 'd' ? kDigitClass : n == 'c' ? kAnyClass : 0;
      if (code != 0) {
        out += code;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Reads lines such as S(8,B)=80 or D(x)=40 by position: the characters at 2 and 4 with the number
// from 7 for S, the character at 2 with the number from 5 for D and I. Separators are not checked.
// Blanks are dropped and class codes folded into one character first, or the positions would
// shift.
void ApplySimilarityLine(std::string line) {
  std::string kept;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == ' ') {
      kept += '\x7f';  // a marker for the kept blank, restored below
      ++i;
    } else if (line[i] != ' ' && line[i] != '\t' && line[i] != '\n' && line[i] != '\r') {
      kept += line[i];
    }
  }
  // A real DEL in a line is a character like any other; only the marker stands for the blank.
  std::string text = WithClassCodes(kept);
  for (char& c : text) {
    if (c == '\x7f') c = ' ';
  }
  if (text.size() < 3) return;
  const char kind = text[0];
  const std::size_t numberAt = kind == 'S' ? 7 : 5;
  if ((kind != 'S' && kind != 'D' && kind != 'I') || text.size() < numberAt) return;
  // The number is a similarity, so 80 becomes a cost of 20. The clamp keeps costs from going
  // negative, which the cutoff in wordEditDistance relies on.
  const int n = std::clamp(std::atoi(text.c_str() + numberAt), 0, 100);
  const int cost = 100 - n;
  const unsigned char x = static_cast<unsigned char>(text[2]);
  if (x >= 128) return;
  if (kind == 'S') {
    const unsigned char y = static_cast<unsigned char>(text[4]);
    if (y >= 128) return;
    if (x == kAnyClass && y == kAnyClass) {
      for (auto& row : costs.substitute) std::fill(std::begin(row), std::end(row), cost);
    } else if (x == kAnyClass || y == kAnyClass) {
      const unsigned char other = x == kAnyClass ? y : x;
      for (int c = 0; c < 128; ++c) {
        if (c == other) continue;
        costs.substitute[other][c] = cost;
        costs.substitute[c][other] = cost;
      }
    } else {
      SetBoth(char(x), char(y), cost);
    }
    return;
  }
  int* table = kind == 'D' ? costs.remove : costs.insert;
  if (x == kAnyClass) {
    std::fill(table, table + 128, cost);
  } else if (x >= 1) {
    table[x] = cost;
  }
}

// Derives entries from the finished table, so it must run after the defaults and the similarity
// lines. The diagonal is cleared first, which makes a digit its own nearest digit. With the
// default costs B finds 8 at 20, so B against the digit class costs 20; where nothing is cheaper
// the first candidate, 0 or A, stays.
void CompleteCosts() {
  for (int x = 0; x < 128; ++x) {
    costs.substitute[x][x] = 0;
    costs.substitute[x][int(kAnyClass)] = 0;
    int bestDigit = '0', bestCapital = 'A';
    for (int d = '0'; d <= '9'; ++d) {
      if (costs.substitute[x][d] < costs.substitute[x][bestDigit]) bestDigit = d;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
      if (costs.substitute[x][c] < costs.substitute[x][bestCapital]) bestCapital = c;
    }
    costs.substitute[x][int(kDigitClass)] = costs.substitute[x][bestDigit];
    costs.nearestDigit[x] = char(bestDigit);
    costs.substitute[x][int(kLetterClass)] = costs.substitute[x][bestCapital];
    costs.nearestCapital[x] = char(bestCapital);
  }
}

void BuildCosts(const char* similarityFile) {
  DefaultCosts();
  if (similarityFile != nullptr && IsRegularFile(similarityFile)) {
    std::ifstream in(similarityFile);
    std::string line;
    while (in && std::getline(in, line)) ApplySimilarityLine(line.substr(0, 511));
  }
  CompleteCosts();
  costsMade = true;
}

// Lets matching run with the default costs before textWordInit was called.
void EnsureCosts() {
  if (!costsMade) BuildCosts(nullptr);
}

// The first token of each line, class codes in place; words of 80 characters or more are left
// out.
bool ReadWords(const std::string& name, std::vector<std::string>& words) {
  if (!IsRegularFile(name.c_str())) return false;
  std::ifstream in(name);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    line.resize(std::min<std::size_t>(line.size(), 511));
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    const std::size_t end = line.find_first_of(" \t\r", start);
    const std::string word = WithClassCodes(line.substr(start, end - start));
    // Tested after the class codes are in place, so \d\d\d has length 3; the limit also keeps the
    // length a valid index into pool.
    if (!word.empty() && word.size() <= kLongestWord) words.push_back(word);
  }
  return true;
}

NamedDictionary* FindNamed(const std::string& name) {
  for (auto& d : named) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

// A name without an entry is accepted, since textWordInit also passes the names of ordinary
// dictionaries here.
void UnloadNamed(const std::string& name) {
  named.erase(std::remove_if(named.begin(), named.end(),
                             [&](const NamedDictionary& d) { return d.name == name; }),
              named.end());
}

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Loads one dictionary; false when its file does not open.
bool LoadDictionary(const std::string& name, bool training) {
  std::vector<std::string> words;
  if (!ReadWords(name, words)) {
    if (!training) return false;
    // A training dictionary that does not exist yet starts empty and is written at its save.
    if (access(name.c_str(), F_OK) == 0) return false;
  }
  if (training) {
    named.push_back(NamedDictionary{name, std::move(words)});
    trainingName = name;
    return true;
  }
  // Ordinary words lose their dictionary's name here. They are appended behind sorted ones, hence
  // the new sort.
  for (auto& w : words) pool[w.size()].push_back(std::move(w));
  for (auto& bucket : pool) std::sort(bucket.begin(), bucket.end());
  return true;
}

struct Match {
  float cost = kNoMatch;
  std::string word;
};

// The distance with a trailing punctuation mark also tried apart from the word.
float MatchPunctuated(const std::string& r, const std::string& d, float cutoff,
                      std::string* matched) {
  float cost = wordEditDistance(r, d, cutoff, matched);
  if (!r.empty() && IsPunctuation(r.back())) {
    std::string shorter;
    // The 0.1 ranks this below a match that includes the mark. "cat-" against "cat" costs 100 by
    // removing the hyphen but 0.1 this way, and the hyphen is put back in the spelling. A kNoMatch
    // plus 0.1 cannot win.
    const float other = wordEditDistance(r.substr(0, r.size() - 1), d, cutoff, &shorter) + 0.1f;
    if (other < cost) {
      cost = other;
      *matched = shorter + r.back();
    }
  }
  return cost;
}

bool ClassMatches(char word, char r) {
  const auto c = static_cast<unsigned char>(r);
  if (word == kLetterClass) return IsLetter(c);
  if (word == kDigitClass) return IsDigit(c);
  if (word == kAnyClass) return true;
  return word == r;
}

// The length must not exceed the size of either string.
bool EqualWithClasses(const std::string& word, const std::string& r, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!ClassMatches(word[i], r[i])) return false;
  }
  return true;
}

// Spreads the cost over the recognised length: 20 over 5 characters takes off 4 and gives 96.
// Length 0 counts as 1 to avoid a division by zero.
int Similarity(float cost, std::size_t length) {
  const double l = length == 0 ? 1.0 : double(length);
  return std::max(0, 100 - int(cost / l));
}

bool WithinThree(std::size_t a, std::size_t b) { return (a > b ? a - b : b - a) <= 3; }

}  // namespace

// Fills a table in which t[i * w + j] is the lowest cost of turning the first i characters of r
// into the first j of d, while step keeps the last move for tracing the path back. When the cutoff
// ends the work early, matched is left untouched.
float wordEditDistance(const std::string& r, const std::string& d, float cutoff,
                       std::string* matched) {
  EnsureCosts();
  const std::size_t n = r.size(), m = d.size(), w = m + 1;
  std::vector<float> t((n + 1) * w);
  std::vector<char> step((n + 1) * w);  // 0 replace, 1 insert, 2 delete
  auto R = [&](std::size_t i) { return static_cast<unsigned char>(r[i - 1]); };
  auto D = [&](std::size_t j) { return static_cast<unsigned char>(d[j - 1]); };
  for (std::size_t i = 1; i <= n; ++i) {
    t[i * w] = t[(i - 1) * w] + float(Remove(R(i)));
    step[i * w] = 2;
  }
  for (std::size_t j = 1; j <= m; ++j) {
    t[j] = t[j - 1] + float(Insert(D(j)));
    step[j] = 1;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    bool belowCutoff = t[i * w] < cutoff;
    for (std::size_t j = 1; j <= m; ++j) {
      const float e = t[i * w + j - 1] + float(Insert(D(j)));
      const float f = t[(i - 1) * w + j] + float(Remove(R(i)));
      const float g = t[(i - 1) * w + j - 1] + float(Substitute(R(i), D(j)));
      float cost;
      char kind;
      // Ties go to insertion, then removal, then replacement, which settles the spelling when
      // paths cost the same.
      if (e > f) {
        cost = f > g ? g : f;
        kind = f > g ? 0 : 2;
      } else {
        cost = e > g ? g : e;
        kind = e > g ? 0 : 1;
      }
      t[i * w + j] = cost;
      step[i * w + j] = kind;
      belowCutoff = belowCutoff || cost < cutoff;
    }
    // With no negative costs, later rows cannot fall below a cutoff that a whole row has reached.
    // A finished result may still be at or above it, so callers compare again.
    if (!belowCutoff) return kNoMatch;
  }
  if (matched != nullptr) {
    std::string out;
    std::size_t i = n, j = m;
    // Walks from the end to the start, so out is built in reverse; at an edge of the table one
    // kind of move remains.
    while (i > 0 || j > 0) {
      const char kind = i == 0 ? 1 : j == 0 ? 2 : step[i * w + j];
      if (kind == 0) {
        const unsigned char rc = R(i);
        char c = char(D(j));
        // A class code takes the recognised character if it belongs to the class, else its nearest
        // member: with the default costs B12 against three digit codes costs 20 and becomes 812.
        if (c == kLetterClass) {
          c = IsLetter(rc) ? char(rc) : rc < 128 ? costs.nearestCapital[rc] : 'A';
        } else if (c == kDigitClass) {
          c = IsDigit(rc) ? char(rc) : rc < 128 ? costs.nearestDigit[rc] : '0';
        } else if (c == kAnyClass) {
          c = char(rc);
        }
        out += c;
        --i;
        --j;
      } else if (kind == 1) {
        // An inserted class code has no recognised character to stand for it.
        out += IsClass(D(j)) ? '?' : char(D(j));
        --j;
      } else {
        --i;
      }
    }
    matched->assign(out.rbegin(), out.rend());
  }
  return t[n * w + m];
}

int wordBestMatch(const std::string& word, std::string& best) {
  EnsureCosts();
  best = word;
  const std::size_t length = word.size();
  if (length > kLongestWord) return 0;
  const std::vector<std::string>& own = pool[length];
  if (std::binary_search(own.begin(), own.end(), word)) return 100;
  Match poolBest;
  for (std::size_t k = 0; k < kBuckets && poolBest.cost >= 0.001f; ++k) {
    // Starts at the word's own length, goes up and wraps round: for length 5 the buckets are 5 to
    // 8, then 2 to 4. A tie keeps the earlier find.
    const std::size_t bucket = (length + k) % kBuckets;
    if (!WithinThree(bucket, length)) continue;
    for (const std::string& candidate : pool[bucket]) {
      std::string matched;
      const float cost = MatchPunctuated(word, candidate, poolBest.cost, &matched);
      if (cost < poolBest.cost) poolBest = Match{cost, matched};
      if (poolBest.cost < 0.001f) break;
    }
  }
  // A free match can differ in text, as 0 and O do by default, so the dictionary's spelling is
  // given.
  if (poolBest.cost < 0.001f) {
    best = poolBest.word;
    return Similarity(poolBest.cost, length);
  }
  for (const NamedDictionary& d : named) {
    for (const std::string& w : d.words) {
      if (w.size() == length && EqualWithClasses(w, word, length)) return 100;
    }
  }
  Match namedBest;
  for (const NamedDictionary& d : named) {
    for (const std::string& w : d.words) {
      // Until some candidate has given a spelling, words of any length are tried.
      if (!namedBest.word.empty() && !WithinThree(w.size(), length)) continue;
      // The size test must precede back(), which needs a word that is not empty. The mark costs
      // 0.1 as in MatchPunctuated, and the word is kept as read.
      if (w.size() + 1 == length && IsPunctuation(word.back()) &&
          EqualWithClasses(w, word, w.size())) {
        if (0.1f < namedBest.cost) namedBest = Match{0.1f, word};
        continue;
      }
      std::string matched;
      const float cost = MatchPunctuated(word, w, namedBest.cost, &matched);
      if (cost < namedBest.cost) namedBest = Match{cost, matched};
    }
  }
  // On equal costs the pool's word is taken.
  const Match& chosen = namedBest.cost < poolBest.cost ? namedBest : poolBest;
  if (chosen.cost >= kNoMatch) return Similarity(kNoMatch, length);
  best = chosen.word;
  return Similarity(chosen.cost, length);
}

const std::string& wordTrainingName() { return trainingName; }

int wordAddTraining(const std::string& word, const std::string& dictionaryName) {
  if (dictionaryName.empty()) return 0;
  NamedDictionary* d = FindNamed(dictionaryName);
  if (d == nullptr) {
    named.push_back(NamedDictionary{dictionaryName, {}});
    d = &named.back();
  }
  std::string text = word;
  // Matching tries a trailing mark apart from the word, so the entry is stored without it.
  if (!text.empty() && IsPunctuation(text.back())) text.pop_back();
  const std::string coded = WithClassCodes(text);
  // The same length limit as in ReadWords; a word dropped here still answers 1.
  if (coded.empty() || coded.size() > kLongestWord) return 1;
  if (std::find(d->words.begin(), d->words.end(), coded) != d->words.end()) return 1;
  d->words.push_back(coded);
  return 1;
}

// A dictionary in both the old and the new list stays loaded, unsaved training words included.
// After a and b, a list of b and c reads just c if b keeps its role; a name that newly becomes the
// training dictionary is read again.
int textWordInit(int dictCount, char* const* names, int* errorFlags, int trainIndex,
                 const char* similarityFile) {
  try {
    if (dictCount <= 0) {
      for (auto& bucket : pool) bucket.clear();
      named.clear();
      trainingName.clear();
      lastNames.clear();
      return 0;
    }
    BuildCosts(similarityFile);
    std::vector<std::string> list;
    for (int i = 0; i < dictCount; ++i) {
      list.emplace_back(names[i] != nullptr ? names[i] : "");
      if (errorFlags != nullptr) errorFlags[i] = 0;
    }
    int answer = 0;
    for (int i = 0; i < dictCount; ++i) {
      const std::string& name = list[std::size_t(i)];
      const bool training = i == trainIndex;
      if (Listed(lastNames, name)) {
        if (!training || name == trainingName) continue;
        UnloadNamed(name);
      }
      if (!LoadDictionary(name, training)) {
        if (errorFlags != nullptr) errorFlags[i] = 1;
        answer = 1;
      }
    }
    // Needs the old list, so lastNames is replaced after this loop.
    for (const std::string& old : lastNames) {
      if (Listed(list, old)) continue;
      UnloadNamed(old);
      if (old == trainingName) trainingName.clear();
    }
    lastNames = std::move(list);
    return answer;
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

int textWordSave(int* numOfWords) {
  *numOfWords = 0;
  const NamedDictionary* d = trainingName.empty() ? nullptr : FindNamed(trainingName);
  if (d == nullptr) return 0;
  FileReplacement replacement;
  std::string error;
  if (!BeginFileReplacement(trainingName, "", replacement, error)) return 1;
  std::FILE* file = replacement.file;
  bool ok = true;
  for (const std::string& w : d->words) {
    std::string line;
    for (char c : w) {
      // The reverse of WithClassCodes, so that the file reads back to the same codes.
      line += c == kLetterClass  ? "\\a"
              : c == kDigitClass ? "\\d"
              : c == kAnyClass   ? "\\c"
                                 : std::string(1, c);
    }
    line += '\n';
    ok = ok && std::fputs(line.c_str(), file) >= 0;
  }
  if (!ok) {
    AbandonFileReplacement(replacement);
    return 1;
  }
  // The count is set after the commit and thus stays 0 on failure.
  if (!CommitFileReplacement(replacement, error)) return 1;
  *numOfWords = int(d->words.size());
  return 0;
}
