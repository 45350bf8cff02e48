/*
 * Drives the text recognition's font, dictionary, similarity and touch readers through their own
 * calls and checks the answers against each other. The readers keep what they load between calls,
 * so the order matters: a load is checked, used, and then dropped by a close or by an init that
 * names no files. Each temporary file is declared first and so outlasts the calls that read it.
 */
#include "fuzz/textrec_fuzz_entries.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/touch_split.h"
#include "raster/textrec/word_dictionary.h"

namespace {

// The bytes in a temporary file that is removed when the holder goes.
class TemporaryFile {
 public:
  TemporaryFile(const std::uint8_t* data, std::size_t size) {
    char name[] = "/tmp/textrec_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    // mkstemp has replaced the X's in the array by now, so this is the real name.
    path_ = name;
    std::size_t done = 0;
    // A write may take only part: if 4096 of 10000 bytes go out, the next starts at offset 4096.
    // Size 0 skips the loop, so null data gives an empty file.
    while (done < size) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += std::size_t(n);
    }
    close(fd);
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

void FuzzIcrFontFile(const std::uint8_t* data, std::size_t size) {
  TemporaryFile file(data, size);
  // Starting at -1 shows that a refusal really sets the count to 0 and fills in the detail.
  int id = 0, chars = -1, detail = -1;
  const int answer = icrOpen(file.path(), &id, &chars, &detail);
  if (answer != 0) {
    Check(icrFontSets() == nullptr && id == 0 && chars == 0);
    Check(answer == 19 && (detail == 32 || detail == 64));
    return;
  }
  // Each character accounts for at least 416 bytes of input: 1000 bytes allow 2 (832) but not 3
  // (1248).
  Check(chars >= 0 && std::size_t(chars) * 416 <= size);
  int written = 0;
  Check(icrSave(file.path(), id, &written) == 0 && written == chars);
  // Success is 1 here, while open and save answer 0.
  Check(icrClose(&id) == 1 && icrFontSets() == nullptr);
}

void FuzzWordDictionary(const std::uint8_t* data, std::size_t size) {
  TemporaryFile file(data, size);
  std::string name = file.path();
  char* names[] = {name.data()};
  int flags[1] = {-1};
  Check(textWordInit(1, names, flags, 0, nullptr) == 0 && flags[0] == 0);
  std::string best;
  const int similarity = wordBestMatch("W0RD.", best);
  Check(similarity >= 0 && similarity <= 100);
  Check(textWordInit(0, nullptr, nullptr, -1, nullptr) == 0);
  // The same bytes as a pool dictionary.
  Check(textWordInit(1, names, flags, -1, nullptr) == 0);
  Check(wordBestMatch("W0RD.", best) >= 0);
  textWordInit(0, nullptr, nullptr, -1, nullptr);
}

void FuzzSimilarityFile(const std::uint8_t* data, std::size_t size) {
  TemporaryFile file(data, size);
  // An empty word list satisfies the dictionary argument, leaving the similarity file as the only
  // varying input.
  const TemporaryFile empty(nullptr, 0);
  std::string dictionary = empty.path();
  char* names[] = {dictionary.data()};
  int flags[1];
  Check(textWordInit(1, names, flags, -1, file.path()) == 0);
  // Costs stay within 0..100 per step whatever the file said.
  const float cost = wordEditDistance("ab\x80", "b\x81", 1e9f, nullptr);
  // Three bytes turn into two in at most three steps, hence 3 × 100 = 300.
  Check(cost >= 0 && cost <= 300);
  Check(wordEditDistance("abc", "abc", 1e9f, nullptr) == 0);
  textWordInit(0, nullptr, nullptr, -1, nullptr);
}

void FuzzTouchReferences(const std::uint8_t* data, std::size_t size) {
  TemporaryFile file(data, size);
  const int answer = textTouchInit(nullptr, file.path());
  Check(answer == 0 || answer == 1);
  // Splitting must be on exactly when the answer is 0.
  Check((answer == 0) == touchSplittingOn());
  Check(touchReferenceCount() <= 100);
  textTouchInit(nullptr, nullptr);
}

void FuzzTouchConfig(const std::uint8_t* data, std::size_t size) {
  TemporaryFile file(data, size);
  const double penalty = touchLevelPenalty(), weight = touchMoveWeight();
  textTouchInit(file.path(), nullptr);  // no references: the configuration is not read
  Check(touchLevelPenalty() == penalty && touchMoveWeight() == weight);
  const TemporaryFile references(nullptr, 0);
  // Even an empty reference file gets the configuration past the earlier case, yet the answer must
  // be 1 with splitting off.
  Check(textTouchInit(file.path(), references.path()) == 1);
  Check(!touchSplittingOn());
}
