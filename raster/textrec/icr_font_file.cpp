/*
 * Converts between a linked list of ICR patterns and the bytes of a font file. Reading checks the
 * header, then decodes one record at a time and gives back either the whole list or nothing.
 * Writing encodes the list into a replacement file and commits it only once every record has gone
 * out.
 */
#include "raster/textrec/icr_font_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/file_replacement.h"
#include "platform/files/regular_file.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/textrec/textrec_memory.h"

namespace {

constexpr int kHeaderSize = 20;
// 8 id bytes, four 2-byte words and 20 x 20 cells: 8 + 8 + 400 = 416.
constexpr int kRecordSize = 416;
constexpr std::uint16_t kHeaderWords[6] = {0x4000, 2, 0, 1, 20, 20};

std::uint16_t Word(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }
// Keeps the low 16 bits: -1 is stored as ff ff, and the int16 cast in DecodeRecord turns it back
// into -1.
void PutWord(unsigned char* p, std::int32_t value) {
  p[0] = std::uint8_t((value >> 8) & 0xff);
  p[1] = std::uint8_t(value & 0xff);
}

void FreePatterns(IcrPattern* list) {
  while (list != nullptr) {
    IcrPattern* next = list->next;
    TextFree(list);
    list = next;
  }
}

bool HeaderMatches(const unsigned char* h) {
  for (int i = 0; i < 6; ++i) {
    if (i == 3) continue;  // the kind is not tested
    if (Word(h + 2 * i) != kHeaderWords[i]) return false;
  }
  return true;
}

IcrPattern* DecodeRecord(const unsigned char* r) {
  auto* p = static_cast<IcrPattern*>(TextAlloc(1, sizeof(IcrPattern)));
  if (p == nullptr) {
    std::printf("ERROR: Out of memory\n");
    return nullptr;
  }
  std::memcpy(p->id, r, kIcrIdSize);
  p->orient = std::int16_t(Word(r + 8));
  p->size = std::int16_t(Word(r + 10));
  p->gorient = std::int16_t(Word(r + 12));
  p->gsize = std::int16_t(Word(r + 14));
  std::memcpy(p->cells, r + 16, sizeof p->cells);
  // The sum of squares is not stored in the file, so it is made again here; correlation scores
  // depend on it matching the cells.
  p->sumsqrs = icrSumOfSquares(*p);
  return p;
}

void EncodeRecord(const IcrPattern& p, unsigned char* r) {
  std::memcpy(r, p.id, kIcrIdSize);
  PutWord(r + 8, p.orient);
  PutWord(r + 10, p.size);
  PutWord(r + 12, p.gorient);
  PutWord(r + 14, p.gsize);
  std::memcpy(r + 16, p.cells, sizeof p.cells);
}

}  // namespace

int icrReadFontFile(const char* name, IcrPattern** patterns, int* count, int* detail) {
  *patterns = nullptr;
  *count = 0;
  *detail = 0;
  if (name == nullptr || *name == '\0') {
    *detail = 16;
    return kReditBadFileName;
  }
  std::FILE* file = IsRegularFile(name) ? std::fopen(name, "rb") : nullptr;
  if (file == nullptr) {
    *detail = 16;
    return kReditBadFileName;
  }
  unsigned char header[kHeaderSize];
  const std::size_t got = std::fread(header, 1, kHeaderSize, file);
  int answer = 0;
  // A file of no bytes at all is accepted as a font without patterns.
  if (got == 0 && std::feof(file)) {
    std::fclose(file);
    return 0;
  }
  if (got != kHeaderSize || !HeaderMatches(header)) {
    *detail = 64;
    answer = 19;
  }
  unsigned char record[kRecordSize];
  while (answer == 0) {
    const std::size_t n = std::fread(record, 1, kRecordSize, file);
    // The file must end on a record boundary: 852 bytes (20 + 2 * 416) give two patterns, while
    // 860 leave 8 bytes over and fail with detail 32.
    if (n == 0 && std::feof(file)) break;
    if (n != kRecordSize) {
      *detail = 32;
      answer = 19;
      break;
    }
    IcrPattern* p = DecodeRecord(record);
    if (p == nullptr) {
      answer = 27;
      break;
    }
    // Putting each record at the head reverses the file's order: A, B, C is listed as C, B, A, and
    // since the writer follows the list, a save stores it that way round.
    p->next = *patterns;
    *patterns = p;
    ++*count;
  }
  std::fclose(file);
  if (answer != 0) {
    FreePatterns(*patterns);
    *patterns = nullptr;
    *count = 0;
  }
  return answer;
}

int icrWriteFontFile(const char* name, const IcrPattern* patterns, int* count) {
  *count = 0;
  // The target has to exist already; a new font file is not created here.
  if (name == nullptr || *name == '\0' || access(name, R_OK | W_OK) != 0) return kReditBadFileName;
  FileReplacement replacement;
  std::string error;
  if (!BeginFileReplacement(name, "", replacement, error)) return kReditWriteFailed;
  std::FILE* file = replacement.file;
  unsigned char header[kHeaderSize];
  for (int i = 0; i < 6; ++i) PutWord(header + 2 * i, kHeaderWords[i]);
  // The last four header words are arbitrary filler, which HeaderMatches does not look at.
  for (int i = 6; i < 10; ++i) PutWord(header + 2 * i, std::rand() & 0x7fff);
  bool ok = std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize;
  int written = 0;
  unsigned char record[kRecordSize];
  for (const IcrPattern* p = patterns; p != nullptr && ok; p = p->next) {
    EncodeRecord(*p, record);
    ok = std::fwrite(record, 1, kRecordSize, file) == kRecordSize;
    written += ok ? 1 : 0;
  }
  if (!ok) {
    AbandonFileReplacement(replacement);
    return kReditWriteFailed;
  }
  // The count is set only after the commit, so every failure reports 0.
  if (!CommitFileReplacement(replacement, error)) return kReditWriteFailed;
  *count = written;
  return 0;
}
