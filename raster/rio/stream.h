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

// Mode text beginning with 'r' reads, anything else writes. Null when memory runs out or the file
// is null.
Stream* rioOpenStream(std::FILE* file, const char* mode);
// 1 when every write of the Stream's life reached the file, else 0. Frees the Stream.
int rioCloseStream(Stream* stream);

std::int32_t rioStreamRead(void* destination, std::int32_t count, Stream* stream);
std::int32_t rioStreamWrite(const void* source, std::int32_t count, Stream* stream);
std::int32_t rioStreamFill(Stream* stream);
std::int32_t rioStreamFlush(Stream* stream);
std::int32_t rioStreamWriteBuffer(Stream* stream);
int rioStreamSeek(Stream* stream, std::int32_t offset);
std::int32_t rioStreamTell(Stream* stream);
int rioStreamMakeSeekable(Stream* stream);
int rioStreamCopy(Stream* source, Stream* destination, std::int32_t count);

int rioStreamOpenChannels(Stream* stream, std::int32_t count, std::int32_t minimumSlice);
int rioStreamSetChannelPosition(Stream* stream, std::int32_t index, std::int32_t offset);
int rioStreamSetChannelRange(Stream* stream, std::int32_t index, std::int32_t offset,
                             std::int64_t bytes);
int rioStreamSelectChannel(Stream* stream, std::int32_t index);

Stream* rioStreamLimitBitReversal(Stream* stream, std::int32_t count);
Stream* rioStreamReverseAll(Stream* stream);
void rioStreamReverseBits(Stream* stream);

int rioStreamSetWriteFunction(Stream* stream, StreamWriteFunction function, void* handle);
int rioStreamDrain(Stream* stream);
