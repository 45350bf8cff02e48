/*
 * Starts a TIFF output either as a new file or as a copy of an existing one in which a single page
 * is replaced. rioTiffPrepareOutput asks the callback which, opens and checks the old file, and
 * copies everything before the replaced page. Once the new page is written,
 * rioTiffCopyFollowingPages links it to the pages behind the old one and copies them with their
 * offsets moved. One common distance serves for all of them because ReadLayout accepts only files
 * whose pages follow one another, each with its data behind its directory. The directory offsets,
 * the old file and its size stay in the writer's state until rioTiffCloseExisting lets go of them.
 */
#include "raster/rio/tiff_replace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "raster/rio/driver_tiff_reader.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tiff_directory.h"
#include "raster/rio/tiff_entry_writer.h"

namespace {

constexpr std::int32_t kPathBytes = 1024;
constexpr std::uint32_t kTiffVersion = 42;
constexpr std::int32_t kTiffHeaderBytes = 8;
constexpr std::uint32_t kStripOffsetsTag = 273;
constexpr std::uint32_t kStripByteCountsTag = 279;
constexpr std::uint32_t kTileOffsetsTag = 324;
constexpr std::uint32_t kTileByteCountsTag = 325;
// Relocated SHORT offsets must stay within this.
constexpr std::int64_t kLargestShortOffset = 32767;

// Sizes of the field types 1 to 12 of TIFF 6.0; 0 for types it does not define.
std::int64_t FieldTypeSize(std::uint32_t type) {
  // Indexed by the type number itself, with slot 0 as a filler. An existing file may use types the
  // writer never produces, and their sizes are needed to tell inline values from offsets.
  static const std::int64_t kSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type <= 12 ? kSizes[type] : 0;
}

// The values of these tags are file offsets themselves, so they have to be moved along with the
// page.
bool IsOffsetsTag(std::uint32_t tag) { return tag == kStripOffsetsTag || tag == kTileOffsetsTag; }

// size decides what value means: above 4 it is the offset of the values, otherwise the values
// stand in the entry and value is just its four bytes read as one number.
struct RawEntry {
  std::uint32_t tag;
  std::uint32_t type;
  std::uint32_t count;
  std::uint32_t value;  // the value field read as one 32-bit number
  std::int64_t size;    // bytes of the values
};

RawEntry DecodeEntry(const TiffState* state, const std::uint8_t* bytes) {
  RawEntry entry;
  entry.tag = TiffLoad16(state, bytes);
  entry.type = TiffLoad16(state, bytes + 2);
  entry.count = TiffLoad32(state, bytes + 4);
  entry.value = TiffLoad32(state, bytes + 8);
  // Computed in 64 bits, so even 4294967295 values of 8 bytes do not wrap. An undefined type also
  // gives 0, like an empty entry, so CheckPage tests the type separately.
  entry.size = std::int64_t(entry.count) * FieldTypeSize(entry.type);
  return entry;
}

// Any failure of the Stream's seek becomes kRioStreamError; an offset outside the signed 32-bit
// range counts as bad header data.
int Seek(Stream* stream, std::int64_t offset) {
  if (offset < 0 || offset > INT32_MAX) return kRioBadHeader;
  return rioStreamSeek(stream, std::int32_t(offset)) != 0 ? kRioStreamError : 0;
}

// A directory: where it is, its entries, where the next one is and where its page's bytes end.
struct PageSpan {
  std::int64_t directory;
  std::uint32_t entries;
  std::uint32_t next;
  std::int64_t dataStart;  // just past the directory
  std::int64_t end;        // the next directory, or the end of the file for the last page
};

int ReadSpan(const TiffState* state, Stream* in, std::int64_t directory, std::int64_t fileSize,
             PageSpan* span) {
  span->directory = directory;
  int result = Seek(in, directory);
  if (result == 0) result = TiffReadValue16(state, in, &span->entries);
  if (result != 0) return result;
  // Count, entries and link come before the data: a directory at 8 with 10 entries has its data
  // from 8 + 2 + 120 + 4 = 134 on.
  span->dataStart = directory + 2 + 12 * std::int64_t(span->entries) + 4;
  result = Seek(in, span->dataStart - 4);
  if (result == 0) result = TiffReadValue32(state, in, &span->next);
  if (result != 0) return result;
  // A last page has no next directory to bound it, so the limit passed in is its end. ReadLayout
  // passes the file size, CopyPageMoved the end of the page it copies.
  span->end = span->next != 0 ? std::int64_t(span->next) : fileSize;
  // This also refuses a next directory that lies before this one or overlaps it.
  return span->dataStart <= span->end ? 0 : kRioBadHeader;
}

// The SHORT or LONG values of an entry (the strip or tile tables), from the entry itself or from
// the offset it holds.
int ReadNumbers(const TiffState* state, Stream* in, const RawEntry& entry,
                const std::uint8_t* field, std::uint32_t* values) {
  if (entry.type != kTiffShort && entry.type != kTiffLong) return kRioBadHeader;
  std::int64_t size = FieldTypeSize(entry.type);
  // One seek is enough, since the loop below reads the values in sequence. values must have room
  // for entry.count numbers.
  if (entry.size > 4) {
    int result = Seek(in, entry.value);
    if (result != 0) return result;
  }
  for (std::uint32_t i = 0; i < entry.count; ++i) {
    std::uint8_t bytes[4];
    const std::uint8_t* from = field + i * size;
    if (entry.size > 4) {
      if (rioStreamRead(bytes, std::int32_t(size), in) != size) return kRioStreamError;
      from = bytes;
    }
    values[i] = size == 2 ? TiffLoad16(state, from) : TiffLoad32(state, from);
  }
  return 0;
}

// Whether the page keeps to this writer's layout: every value behind its directory and every
// strip or tile between its directory and the next one.
int CheckPage(const TiffState* state, Stream* in, const PageSpan& span, std::int64_t fileSize) {
  // Both ends are compared in 64 bits so that the sum cannot wrap. The end is exclusive: a range
  // that stops exactly where the next directory starts is inside.
  auto inside = [&](std::int64_t offset, std::int64_t bytes) {
    return offset >= span.dataStart && offset + bytes <= span.end;
  };
  // Slots 0 and 1 hold strip offsets and byte counts, 2 and 3 those of the tiles, so the partner
  // of an even slot is the next one. After the first allocation every path has to leave through
  // the release at the end.
  std::uint32_t* tables[4] = {};
  std::uint32_t counts[4] = {};
  int result = 0;
  for (std::uint32_t i = 0; i < span.entries && result == 0; ++i) {
    std::uint8_t bytes[kTiffEntryBytes];
    result = Seek(in, span.directory + 2 + 12 * std::int64_t(i));
    if (result != 0) break;
    if (rioStreamRead(bytes, kTiffEntryBytes, in) != kTiffEntryBytes) {
      result = kRioStreamError;
      break;
    }
    RawEntry entry = DecodeEntry(state, bytes);
    // Without a known size it is impossible to say whether the field holds an offset to move, so
    // such a type is refused. The size limit also keeps the allocation below within the scale of
    // the file.
    if (FieldTypeSize(entry.type) == 0 || entry.size > fileSize) {
      result = kRioBadHeader;
      break;
    }
    if (entry.size > 4 && !inside(entry.value, entry.size)) {
      result = kRioBadHeader;
      break;
    }
    int slot = entry.tag == kStripOffsetsTag      ? 0
               : entry.tag == kStripByteCountsTag ? 1
               : entry.tag == kTileOffsetsTag     ? 2
               : entry.tag == kTileByteCountsTag  ? 3
                                                  : -1;
    if (slot < 0) continue;
    // A repeated tag replaces its earlier table, so the last one counts.
    rioGive(tables[slot]);
    // The 4 extra bytes keep the request above zero for an empty entry, which leaves a null table
    // to mean that the tag is absent.
    tables[slot] = static_cast<std::uint32_t*>(rioTake(std::size_t(entry.count) * 4 + 4));
    if (tables[slot] == nullptr) {
      result = kRioNoMemory;
      break;
    }
    counts[slot] = entry.count;
    result = ReadNumbers(state, in, entry, bytes + 8, tables[slot]);
  }
  for (int pair = 0; pair < 4 && result == 0; pair += 2) {
    if (tables[pair] == nullptr && tables[pair + 1] == nullptr) continue;
    // Offsets can only be checked together with their lengths, so one table without the other, or
    // two of different length, fails the page.
    if (tables[pair] == nullptr || tables[pair + 1] == nullptr ||
        counts[pair] != counts[pair + 1]) {
      result = kRioBadHeader;
      continue;
    }
    for (std::uint32_t k = 0; k < counts[pair] && result == 0; ++k) {
      if (!inside(tables[pair][k], tables[pair + 1][k])) result = kRioBadHeader;
    }
  }
  for (std::uint32_t* table : tables) rioGive(table);
  return result;
}

// Walks the existing file's pages, which must follow one another in file order, each keeping to
// the layout; keeps their directory offsets.
int ReadLayout(const TiffState* state, TiffState* writer, Stream* in, std::uint32_t first) {
  std::int64_t fileSize = writer->existingSize;
  std::int32_t capacity = 0;
  // Starts at 7, so a first directory right behind the 8-byte header passes and one inside the
  // header does not.
  std::int64_t previous = kTiffHeaderBytes - 1;
  for (std::int64_t directory = first; directory != 0;) {
    // Offsets must rise strictly. That puts the pages in file order and also ends the walk on a
    // chain that loops back.
    if (directory <= previous) return kRioBadHeader;
    PageSpan span;
    int result = ReadSpan(state, in, directory, fileSize, &span);
    if (result == 0) result = CheckPage(state, in, span, fileSize);
    if (result != 0) return result;
    if (writer->pageCount == capacity) {
      // Capacity grows from 0 to 8, 24, 56 and so on.
      capacity = capacity * 2 + 8;
      auto* grown = static_cast<std::uint32_t*>(rioTake(std::size_t(capacity) * 4));
      if (grown == nullptr) return kRioNoMemory;
      if (writer->pageCount > 0) {
        std::memcpy(grown, writer->pageDirectories, std::size_t(writer->pageCount) * 4);
      }
      rioGive(writer->pageDirectories);
      // The table belongs to the writer's state from here on, also when a later page fails;
      // rioTiffCloseExisting gives it back.
      writer->pageDirectories = grown;
    }
    writer->pageDirectories[writer->pageCount++] = std::uint32_t(directory);
    previous = directory;
    directory = span.next;
  }
  // A header whose first directory offset is 0 describes no page and so cannot supply one to
  // replace.
  return writer->pageCount > 0 ? 0 : kRioBadHeader;
}

// Copies count bytes of the input from offset to the output.
int CopyBytes(RCB* rcb, std::int64_t offset, std::int64_t count) {
  // A gap of no bytes is normal, for instance between two adjacent tables. Nothing is done then,
  // not even the seek, so callers cannot count on the input position afterwards.
  if (count <= 0) return 0;
  int result = Seek(rcb->inputStream, offset);
  if (result != 0) return result;
  if (count > INT32_MAX) return kRioBadHeader;
  return rioStreamCopy(rcb->inputStream, rcb->outputStream, std::int32_t(count));
}

// Moves an offset by a signed distance and leaves *out unchanged on failure. With delta 600 the
// offset 1200 becomes 1800; with delta 32000 it would be 33200, which is refused where 32767 is
// the largest.
int Relocate(std::int64_t value, std::int64_t delta, std::int64_t largest, std::uint32_t* out) {
  std::int64_t moved = value + delta;
  if (moved < 0 || moved > largest) return kRioBadHeader;
  *out = std::uint32_t(moved);
  return 0;
}

// A strip or tile offset table kept outside its entry, noted at its old position so that
// CopyPageMoved can change its values when the copy gets there.
struct Table {
  std::int64_t offset;
  std::uint32_t type;
  std::uint32_t count;
};

// Copies one page after the replaced one: its directory with every offset moved by delta, then
// its bytes, the strip and tile offset tables among them moved as well.
int CopyPageMoved(RCB* rcb, const TiffState* state, std::int64_t directory, std::int64_t end,
                  std::int64_t delta) {
  Stream* in = rcb->inputStream;
  PageSpan span;
  int result = ReadSpan(state, in, directory, end, &span);
  if (result != 0) return result;
  std::size_t bytes = std::size_t(span.entries) * kTiffEntryBytes;
  auto* entries = static_cast<std::uint8_t*>(rioTake(bytes + 1));
  // The added element keeps the request above zero for a directory without entries. One slot per
  // entry is enough, as an entry adds at most one table.
  auto* tables = static_cast<Table*>(rioTake(sizeof(Table) * (span.entries + 1)));
  std::int32_t tableCount = 0;
  if (entries == nullptr || tables == nullptr) result = kRioNoMemory;
  if (result == 0) result = Seek(in, directory + 2);
  if (result == 0 && rioStreamRead(entries, std::int32_t(bytes), in) != std::int32_t(bytes)) {
    result = kRioStreamError;
  }
  for (std::uint32_t i = 0; i < span.entries && result == 0; ++i) {
    std::uint8_t* at = entries + i * kTiffEntryBytes;
    RawEntry entry = DecodeEntry(state, at);
    std::uint32_t moved = 0;
    // The field is an offset into the page's data and moves with it. If the values there are
    // offsets too, the table is noted with its old place, because it is read from the input later.
    if (entry.size > 4) {
      result = Relocate(entry.value, delta, UINT32_MAX, &moved);
      TiffStore32(state, at + 8, moved);
      if (IsOffsetsTag(entry.tag)) tables[tableCount++] = {entry.value, entry.type, entry.count};
    } else if (IsOffsetsTag(entry.tag) && entry.type == kTiffShort) {
      // Up to two SHORT offsets stand in the entry itself and are moved one at a time, since
      // treating the field as one 32-bit number would mix them.
      for (std::uint32_t k = 0; k < entry.count && result == 0; ++k) {
        result = Relocate(TiffLoad16(state, at + 8 + 2 * k), delta, kLargestShortOffset, &moved);
        TiffStore16(state, at + 8 + 2 * k, moved);
      }
    } else if (IsOffsetsTag(entry.tag) && entry.count == 1) {
      result = Relocate(entry.value, delta, UINT32_MAX, &moved);
      TiffStore32(state, at + 8, moved);
    }
  }
  std::uint32_t next = 0;
  // A next offset of 0 marks the end of the chain and must stay 0 instead of being moved.
  if (result == 0 && span.next != 0) result = Relocate(span.next, delta, UINT32_MAX, &next);
  if (result == 0) result = TiffWriteShort(rcb, state, span.entries);
  if (result == 0) result = TiffWriteBytes(rcb, entries, std::int32_t(bytes));
  if (result == 0) result = TiffWriteLong(rcb, state, next);
  // The data is copied in a single forward pass, so the tables have to be met in file order,
  // whatever the order of their tags.
  std::sort(tables, tables + tableCount,
            [](const Table& a, const Table& b) { return a.offset < b.offset; });
  std::int64_t position = span.dataStart;
  for (std::int32_t t = 0; t < tableCount && result == 0; ++t) {
    const Table& table = tables[t];
    // A table that begins before the current position overlaps the directory or the previous
    // table, and bytes already written cannot be changed in a forward pass.
    if (table.offset < position) {
      result = kRioBadHeader;
      break;
    }
    result = CopyBytes(rcb, position, table.offset - position);
    // Needed even after the copy, which makes no seek when the gap is empty.
    if (result == 0) result = Seek(in, table.offset);
    std::int64_t size = FieldTypeSize(table.type);
    std::int64_t largest = size == 2 ? kLargestShortOffset : UINT32_MAX;
    // Every value is written back in its old width, so the page keeps its length and the bytes
    // behind the table stay at the common distance.
    for (std::uint32_t k = 0; k < table.count && result == 0; ++k) {
      std::uint32_t value;
      result = size == 2 ? TiffReadValue16(state, in, &value) : TiffReadValue32(state, in, &value);
      if (result == 0) result = Relocate(value, delta, largest, &value);
      if (result == 0) {
        result = size == 2 ? TiffWriteShort(rcb, state, value) : TiffWriteLong(rcb, state, value);
      }
    }
    position = table.offset + size * table.count;
  }
  if (result == 0) result = CopyBytes(rcb, position, span.end - position);
  rioGive(entries);
  rioGive(tables);
  return result;
}

// Opens the existing file as the control block's input and reads its layout.
int OpenExisting(RCB* rcb, TiffState* writer, const char* path) {
  // The reader's set-up runs with the flags of a block opened for reading. writeOpen is restored
  // straight afterwards, while readOpen stays set until rioTiffCloseExisting clears it.
  rcb->readOpen = 1;
  rcb->writeOpen = 0;
  int result = rioTiffInitRead(rcb);
  rcb->writeOpen = 1;
  if (result != 0) return kRioNoMemory;
  auto* reader = static_cast<TiffState*>(rcb->inputState);
  if (path == nullptr || path[0] == '\0') return kRioStreamNotOpen;
  writer->existingFile = std::fopen(path, "rb");
  if (writer->existingFile == nullptr) return kRioStreamNotOpen;
  rcb->inputStream = rioOpenStream(writer->existingFile, "r");
  if (rcb->inputStream == nullptr) return kRioStreamNotOpen;
  Stream* in = rcb->inputStream;
  std::uint8_t order[2];
  if (rioStreamRead(order, 2, in) != 2) return kRioStreamError;
  // The two marker bytes are equal in a TIFF header, so they can be combined before the order is
  // known. The writer takes over the same order because the copied pages keep theirs, and a file
  // has only one.
  reader->byteOrder = writer->byteOrder = std::uint32_t(order[0]) << 8 | order[1];
  std::uint32_t version;
  std::uint32_t first;
  result = TiffReadValue16(reader, in, &version);
  if (result != 0) return result;
  if (version != kTiffVersion) return kRioBadHeader;
  result = TiffReadValue32(reader, in, &first);
  if (result != 0) return result;
  // The header is read in sequence, but walking the directories and measuring the size both need a
  // seekable Stream, so this has to come before them.
  if (rioStreamMakeSeekable(in) != 0 || rioStreamSeek(in, 0) != 0) return kRioStreamError;
  writer->existingSize = TiffInputSize(in);
  return ReadLayout(reader, writer, in, first);
}

int WriteNewHeader(RCB* rcb, TiffState* state) {
  // Must be set before the first number is written, because TiffWriteShort and TiffWriteLong store
  // in this order.
  state->byteOrder = kTiffLittleEndian;
  int result = TiffWriteBytes(rcb, "II", 2);
  if (result == 0) result = TiffWriteShort(rcb, state, kTiffVersion);
  // Names offset 8 as the first directory, so that directory has to be written directly behind
  // this header.
  if (result == 0) result = TiffWriteLong(rcb, state, kTiffHeaderBytes);
  return result;
}

}  // namespace

int rioTiffPrepareOutput(RCB* rcb, TiffState* state) {
  Stream* out = rcb->outputStream;
  if (rioStreamMakeSeekable(out) != 0 || rioStreamSeek(out, 0) != 0) return kRioStreamError;
  if (rcb->outputPageCallback == nullptr) return WriteNewHeader(rcb, state);
  char path[kPathBytes] = {};
  char* text = path;
  // The callback may fill the buffer or point text at a string of its own; text is what gets
  // opened. It answers 0 for a new file or the number of the page to replace, counted from 1.
  int page = rcb->outputPageCallback(0, &text);
  if (page == 0) return WriteNewHeader(rcb, state);
  if (page < 0) return kRioBadParameter;
  // Set before the file is opened, because rioTiffCloseExisting does nothing while this is 0 and
  // could not clean up after a failed open.
  state->replacedPage = page;
  int result = OpenExisting(rcb, state, text);
  if (result != 0) return result;
  // Pages count from 1 and the table from 0. The link to the replaced page is among the bytes
  // copied next and is not changed, so the new directory has to begin exactly where the old one
  // did.
  if (page > state->pageCount) return kRioEndOfPage;
  // Everything before the replaced page's directory: the header and the pages before it.
  result = CopyBytes(rcb, 0, state->pageDirectories[page - 1]);
  return result == kStreamSourceEnded ? kRioEndOfPage : result;
}

int rioTiffCopyFollowingPages(RCB* rcb, TiffState* state) {
  if (state->replacedPage == 0) return 0;
  auto* reader = static_cast<const TiffState*>(rcb->inputState);
  int result = 0;
  // The one-based number of the replaced page is also the zero-based index of the page behind it.
  // If the replaced page was the last, there is nothing to copy or link.
  std::int32_t page = state->replacedPage;
  if (reader != nullptr && rcb->inputStream != nullptr && page < state->pageCount) {
    Stream* out = rcb->outputStream;
    // The next directory starts on a word boundary, as the copied ones did.
    std::int64_t end = rioStreamTell(out);
    static const std::uint8_t kPad = 0;
    // An end at 1001 gets one zero byte and becomes 1002.
    if (end % 2 != 0) result = TiffWriteBytes(rcb, &kPad, 1);
    end += end % 2;
    // Fills in the new page's link to its successor, then returns to the end, where the first
    // copied directory has to start for the link to be right.
    if (result == 0) result = TiffSeekOutput(rcb, state->nextIfdPosition);
    if (result == 0) result = TiffWriteLong(rcb, state, std::uint32_t(end));
    if (result == 0) result = TiffSeekOutput(rcb, std::uint32_t(end));
    // New place minus old place of the first following page: 5600 - 5000 = 600, or negative when
    // the new page is shorter. The pages are copied without gaps from one directory to the next,
    // so the same distance holds for all of them.
    std::int64_t delta = end - std::int64_t(state->pageDirectories[page]);
    for (std::int32_t k = page; k < state->pageCount && result == 0; ++k) {
      std::int64_t pageEnd = k + 1 < state->pageCount ? std::int64_t(state->pageDirectories[k + 1])
                                                      : state->existingSize;
      result = CopyPageMoved(rcb, reader, state->pageDirectories[k], pageEnd, delta);
    }
    if (result == kStreamSourceEnded) result = kRioEndOfPage;
  }
  // Runs after success and failure alike, so the old file does not stay open when a copy breaks
  // off.
  rioTiffCloseExisting(rcb, state);
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

void rioTiffCloseExisting(RCB* rcb, TiffState* state) {
  // With no page replaced the input side was never opened here, so its fields are left alone.
  if (state->replacedPage == 0) return;
  if (state->existingFile != nullptr) {
    // The Stream reads from this FILE, so it is closed first.
    rioCloseStream(rcb->inputStream);
    std::fclose(state->existingFile);
  }
  // Clearing the pointer keeps a second call from closing the file again.
  state->existingFile = nullptr;
  rcb->inputStream = nullptr;
  // The control block only wrote: the caller's extension block stays the caller's.
  rcb->readOpen = 0;
  rioGive(state->pageDirectories);
  state->pageDirectories = nullptr;
}
