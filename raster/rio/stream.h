// The buffered byte channel every raster file is read or written through. It sits on a FILE*
// that the caller opened and closes itself. Beyond plain buffering it seeks inside its buffer
// without touching the file, makes a pipe seekable through a temporary copy, mirrors the bits of
// buffered bytes for data stored least significant bit first, and splits its buffer into read
// channels with positions of their own, so a tiled reader can take one row from each tile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Same contract as fwrite: answers the number of elements written.
using StreamWriteFunction = std::size_t (*)(const void* data, std::size_t size, std::size_t count,
                                            void* handle);

struct StreamChannel {
  std::uint32_t position;
  std::uint8_t* buffer;
  std::uint8_t* next;
  std::uint8_t* end;
  std::uint32_t bounded;  // reads of the channel stop at `limit`
  std::int32_t limit;
};

struct Stream {
  std::uint8_t* buffer;  // the active buffer (the selected channel's slice when split)
  std::uint8_t* next;    // next byte to read, or next free byte when writing
  std::uint8_t* end;     // reading: past the buffered bytes; writing: past the buffer
  std::FILE* file;
  std::uint32_t writing;
  std::uint32_t reverseAll;
  std::int32_t reverseLeft;
  // 1 until a buffer write puts out fewer bytes than asked; never set back to 1.
  std::uint32_t ok;
  std::uint32_t seekable;
  std::uint32_t viaTemp;
  // Reading: file offset just past the buffered bytes. Writing: offset of the buffer's first byte.
  std::int32_t position;
  std::FILE* tempFile;
  char* tempName;
  StreamWriteFunction writeFunction;
  void* writeHandle;
  std::uint32_t writeCalled;
  std::int32_t channel;
  std::int32_t channelCount;
  std::int32_t bufferSize;
  StreamChannel* channels;
  std::uint32_t fillPosition;
  // The selected channel's end: no byte at or past `limit` is read while `bounded` is 1.
  std::uint32_t bounded;
  std::int32_t limit;
};

constexpr std::int32_t kStreamBufferBytes = 16384;

// Codes of rioStreamSeek.
constexpr int kStreamNotSeekable = 5;
constexpr int kStreamSeekFailed = 6;
constexpr int kStreamFlushFailed = 7;
// Codes of rioStreamMakeSeekable.
constexpr int kStreamIsTerminal = 1;
constexpr int kStreamTooFarRead = 2;
constexpr int kStreamNoTempFile = 3;
constexpr int kStreamCopyFailed = 4;
// Codes of rioStreamCopy.
constexpr int kStreamSourceEnded = -1;
constexpr int kStreamDestinationFailed = 4;

// How to read the answers. Opening answers the Stream or null. rioCloseStream, the channel calls
// and rioStreamSetWriteFunction answer 1 for success and 0 for failure. rioStreamSeek,
// rioStreamMakeSeekable and rioStreamCopy answer 0 for success and one of the small codes above
// for failure. The transfer calls (read, write, fill, flush) answer how many bytes moved, so a
// short count is the failure. A write failure also clears the sticky `ok` flag, which only
// rioCloseStream reports.

// A Stream over `file`, which the caller opened and closes after rioCloseStream. Mode text
// beginning with 'r' reads, anything else writes. Null when memory runs out or the file is null.
// The Stream and its buffers come from the scratch heap.
Stream* rioOpenStream(std::FILE* file, const char* mode);
// Writes out what a write Stream still holds (through its temporary copy when it has one) and
// frees the Stream; the FILE stays open. Answers 1 when every write of the Stream's life reached
// the file, 0 when any failed (and 0 for a null Stream).
int rioCloseStream(Stream* stream);

// Copies up to `count` bytes into `destination`, refilling the buffer as needed; answers the
// bytes copied, fewer than `count` at the end of the data (or of a bounded channel), 0 for a
// write Stream or a count of 0 or less.
std::int32_t rioStreamRead(void* destination, std::int32_t count, Stream* stream);
// Appends `count` bytes, writing the buffer out each time it fills; answers the bytes accepted.
// Fewer than `count` means a write failed (the `ok` flag is 0 from then on); 0 for a read Stream.
std::int32_t rioStreamWrite(const void* source, std::int32_t count, Stream* stream);
// Reading: replaces the buffer with the next bytes of the file from the current position (never
// past a bounded channel's end); answers the bytes now buffered, 0 at the end or when the file
// cannot be positioned. Writing: answers 0 and changes nothing.
std::int32_t rioStreamFill(Stream* stream);
// Writing: hands the buffered bytes to the write function and empties the buffer; answers the
// bytes written (a shortfall clears `ok`). Reading: answers 0. The two names are one operation.
std::int32_t rioStreamFlush(Stream* stream);
std::int32_t rioStreamWriteBuffer(Stream* stream);
// Moves to byte `offset` of the file: inside the buffer without touching the file when it can.
// A write Stream writes its buffer out first. 0, or kStreamNotSeekable (call
// rioStreamMakeSeekable first), kStreamSeekFailed (negative offset, or the file refused), or
// kStreamFlushFailed (the buffer could not be written; the sticky `ok` flag stays 0).
int rioStreamSeek(Stream* stream, std::int32_t offset);
// The file offset of the next byte read or written.
std::int32_t rioStreamTell(Stream* stream);
// Makes seeking possible: a regular file at once; a pipe through a temporary file that copies
// everything (reading: the rest of the input, from offset 0; writing: all output, handed on at
// close). 0, or kStreamIsTerminal, kStreamTooFarRead (bytes before the buffer, output already
// written, or channels open), kStreamNoTempFile or kStreamCopyFailed (the Stream is then unseekable
// and its buffer empty).
int rioStreamMakeSeekable(Stream* stream);
// Copies `count` bytes (all that is left when negative) from `source` to `destination`. 0 when
// `count` bytes were copied (and for a count of 0); kStreamSourceEnded when the source ends first,
// which is the normal end of a copy of everything; kStreamDestinationFailed when a write failed.
int rioStreamCopy(Stream* source, Stream* destination, std::int32_t count);

// Splits a read Stream's buffer into `count` channels of at least `minimumSlice` bytes each (the
// buffer grows when it must), each with a position of its own; channel 0 is selected. 1, or 0
// for a write Stream, channels already open, a count below 1 or no memory (the Stream is then
// unchanged).
int rioStreamOpenChannels(Stream* stream, std::int32_t count, std::int32_t minimumSlice);
// Sets where channel `index` reads next, empties its slice and lifts any bound on it. 1, or 0 for
// an index without a channel.
int rioStreamSetChannelPosition(Stream* stream, std::int32_t index, std::int32_t offset);
// The same, and the channel reads no byte at or past offset + bytes: the end of a tile or piece.
// 1, or 0 for an index without a channel or a negative offset or length.
int rioStreamSetChannelRange(Stream* stream, std::int32_t index, std::int32_t offset,
                             std::int64_t bytes);
// Makes channel `index` the one that reads, keeping the previous one's place. 1, or 0 for an
// index without a channel.
int rioStreamSelectChannel(Stream* stream, std::int32_t index);

// Bit mirroring of buffered bytes, for data stored least significant bit first. After
// rioStreamLimitBitReversal only the next `count` bytes mirror; rioStreamReverseAll mirrors
// every byte again. Both answer the Stream. rioStreamReverseBits mirrors the buffered bytes from
// the next one on, as far as the limit allows.
Stream* rioStreamLimitBitReversal(Stream* stream, std::int32_t count);
Stream* rioStreamReverseAll(Stream* stream);
void rioStreamReverseBits(Stream* stream);

// Sends a write Stream's output through `function(handle)` in place of fwrite on its file. 1, or
// 0 for a read Stream, a null function, or a Stream that has written already.
int rioStreamSetWriteFunction(Stream* stream, StreamWriteFunction function, void* handle);
// Reads and drops the rest of the input; answers 0.
int rioStreamDrain(Stream* stream);
