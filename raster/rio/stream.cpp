#include "raster/rio/stream.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "raster/picture/mask_tables.h"
#include "raster/rio/scratch_block.h"

namespace {

std::size_t WriteToFile(const void* data, std::size_t size, std::size_t count, void* handle) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(handle));
}

std::FILE* ActiveFile(const Stream* stream) {
  return stream->viaTemp != 0 ? stream->tempFile : stream->file;
}

// An empty read buffer has next == end == buffer, so no stale byte is ever taken for data.
void EmptyBuffer(Stream* stream) { stream->next = stream->end = stream->buffer; }

// The block that holds the buffer, or all channel slices (channel 0's slice comes first).
std::uint8_t* BufferBlock(const Stream* stream) {
  return stream->channels != nullptr ? stream->channels[0].buffer : stream->buffer;
}

void DropTempFile(Stream* stream) {
  if (stream->tempFile != nullptr) std::fclose(stream->tempFile);
  if (stream->tempName != nullptr) {
    std::remove(stream->tempName);
    rioGive(stream->tempName);
  }
  stream->tempFile = nullptr;
  stream->tempName = nullptr;
  stream->viaTemp = 0;
}

// A fresh file for reading and writing raw bytes, made without a name race.
int OpenTempFile(Stream* stream) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
  static const char kPattern[] = "/jovrio-XXXXXX";
  std::size_t length = std::strlen(folder) + sizeof(kPattern);
  char* name = static_cast<char*>(rioTake(length));
  if (name == nullptr) return kStreamNoTempFile;
  std::strcpy(name, folder);
  std::strcat(name, kPattern);
  int descriptor = mkstemp(name);
  if (descriptor < 0) {
    rioGive(name);
    return kStreamNoTempFile;
  }
  std::FILE* temp = fdopen(descriptor, "w+b");
  if (temp == nullptr) {
    close(descriptor);
    std::remove(name);
    rioGive(name);
    return kStreamNoTempFile;
  }
  stream->tempFile = temp;
  stream->tempName = name;
  return 0;
}

// Bytes of the buffer written out, and whether all of them went.
struct FlushResult {
  std::int32_t written;
  bool complete;
};

FlushResult FlushBuffer(Stream* stream) {
  if (stream->writing == 0) return {0, true};
  std::int32_t count = std::int32_t(stream->next - stream->buffer);
  if (count == 0) return {0, true};
  std::size_t written = 0;
  if (count <= INT32_MAX - stream->position) {
    if (stream->viaTemp != 0) {
      written = std::fwrite(stream->buffer, 1, std::size_t(count), stream->tempFile);
    } else {
      written = stream->writeFunction(stream->buffer, 1, std::size_t(count), stream->writeHandle);
      stream->writeCalled = 1;
    }
  }
  // Offsets are 32-bit: output beyond 2 GiB is dropped and reported like any failed write.
  written = std::min(written, std::size_t(count));
  if (written < std::size_t(count)) stream->ok = 0;
  stream->next = stream->buffer;
  stream->position += std::int32_t(written);
  return {std::int32_t(written), written == std::size_t(count)};
}

}  // namespace

Stream* rioOpenStream(std::FILE* file, const char* mode) {
  if (file == nullptr) return nullptr;
  Stream* stream = static_cast<Stream*>(rioTakeZeroed(sizeof(Stream)));
  std::uint8_t* buffer = static_cast<std::uint8_t*>(rioTake(kStreamBufferBytes));
  if (stream == nullptr || buffer == nullptr) {
    rioGive(buffer);
    rioGive(stream);
    return nullptr;
  }
  stream->reverseAll = 1;
  stream->ok = 1;
  stream->bufferSize = kStreamBufferBytes;
  stream->file = file;
  stream->buffer = buffer;
  if (mode != nullptr && mode[0] == 'r') {
    EmptyBuffer(stream);
  } else {
    stream->writing = 1;
    stream->next = buffer;
    stream->end = buffer + kStreamBufferBytes;
    stream->writeFunction = WriteToFile;
    stream->writeHandle = file;
  }
  return stream;
}

std::int32_t rioStreamFill(Stream* stream) {
  // A write buffer holds output not yet written; refilling it would lose that output.
  if (stream->writing != 0) return 0;
  std::FILE* file = ActiveFile(stream);
  if (std::uint32_t(stream->position) != stream->fillPosition) {
    // The file is where the last refill left it; a channel switch or a seek moved the position.
    if (stream->seekable == 0 || stream->position < 0 ||
        std::fseek(file, stream->position, SEEK_SET) != 0) {
      EmptyBuffer(stream);
      return 0;
    }
  }
  std::size_t wanted = std::size_t(stream->bufferSize);
  if (stream->bounded != 0) {
    // A bounded channel ends where its tile or piece ends, whatever lies behind it in the file.
    if (stream->position >= stream->limit) {
      EmptyBuffer(stream);
      return 0;
    }
    wanted = std::min(wanted, std::size_t(stream->limit - stream->position));
  }
  std::size_t count = std::fread(stream->buffer, 1, wanted, file);
  count = std::min(count, std::size_t(INT32_MAX - stream->position));
  stream->next = stream->buffer;
  stream->end = stream->buffer + count;
  stream->position += std::int32_t(count);
  stream->fillPosition = std::uint32_t(stream->position);
  return std::int32_t(count);
}

std::int32_t rioStreamFlush(Stream* stream) { return FlushBuffer(stream).written; }

std::int32_t rioStreamWriteBuffer(Stream* stream) { return FlushBuffer(stream).written; }

std::int32_t rioStreamRead(void* destination, std::int32_t count, Stream* stream) {
  if (stream->writing != 0 || count <= 0) return 0;
  std::uint8_t* out = static_cast<std::uint8_t*>(destination);
  std::int32_t copied = 0;
  while (true) {
    std::int32_t available = std::int32_t(stream->end - stream->next);
    std::int32_t take = std::min(available, count - copied);
    std::memcpy(out + copied, stream->next, std::size_t(take));
    stream->next += take;
    copied += take;
    if (copied == count || rioStreamFill(stream) <= 0) return copied;
  }
}

std::int32_t rioStreamWrite(const void* source, std::int32_t count, Stream* stream) {
  if (stream->writing == 0 || count <= 0) return 0;
  const std::uint8_t* in = static_cast<const std::uint8_t*>(source);
  std::int32_t copied = 0;
  while (copied < count) {
    std::int32_t room = std::int32_t(stream->end - stream->next);
    std::int32_t take = std::min(room, count - copied);
    std::memcpy(stream->next, in + copied, std::size_t(take));
    stream->next += take;
    copied += take;
    if (stream->next == stream->end) {
      std::int32_t held = std::int32_t(stream->next - stream->buffer);
      FlushResult flush = FlushBuffer(stream);
      if (!flush.complete) {
        // What the failed write dropped of this call's bytes is not accepted.
        std::int32_t dropped = held - flush.written;
        return std::max(0, copied - dropped);
      }
    }
  }
  return copied;
}

int rioStreamSeek(Stream* stream, std::int32_t offset) {
  if (stream->seekable == 0) return kStreamNotSeekable;
  if (offset < 0) return kStreamSeekFailed;
  if (stream->writing != 0) {
    // The sticky ok flag keeps any earlier failure: a seek never hides a lost write.
    if (!FlushBuffer(stream).complete) return kStreamFlushFailed;
    if (std::fseek(ActiveFile(stream), offset, SEEK_SET) != 0) return kStreamSeekFailed;
    stream->position = offset;
    return 0;
  }
  std::int32_t bufferStart = stream->position - std::int32_t(stream->end - stream->buffer);
  if (offset >= bufferStart && offset < stream->position) {
    stream->next = stream->buffer + (offset - bufferStart);
    return 0;
  }
  if (std::fseek(ActiveFile(stream), offset, SEEK_SET) != 0) return kStreamSeekFailed;
  stream->position = offset;
  stream->fillPosition = std::uint32_t(offset);
  EmptyBuffer(stream);
  return 0;
}

std::int32_t rioStreamTell(Stream* stream) {
  if (stream->writing != 0) return stream->position + std::int32_t(stream->next - stream->buffer);
  return stream->position - std::int32_t(stream->end - stream->next);
}

int rioStreamMakeSeekable(Stream* stream) {
  if (stream->seekable != 0) return 0;
  if (isatty(fileno(stream->file))) return kStreamIsTerminal;
  if (std::fseek(stream->file, 0, SEEK_CUR) == 0) {
    stream->seekable = 1;
    return 0;
  }
  // A pipe. The copy must start at offset 0: refuse once bytes before the buffered ones (or,
  // writing, any bytes at all) have gone through.
  if (stream->writing != 0) {
    if (stream->position > 0) return kStreamTooFarRead;
  } else if (stream->position - std::int32_t(stream->end - stream->buffer) > 0) {
    return kStreamTooFarRead;
  }
  if (stream->channels != nullptr) return kStreamTooFarRead;
  int opened = OpenTempFile(stream);
  if (opened != 0) return opened;
  if (stream->writing != 0) {
    stream->viaTemp = 1;
    stream->seekable = 1;
    return 0;
  }
  std::size_t held = std::size_t(stream->end - stream->buffer);
  std::int32_t consumed = std::int32_t(stream->next - stream->buffer);
  bool copied = std::fwrite(stream->buffer, 1, held, stream->tempFile) == held;
  while (copied) {
    std::size_t count =
        std::fread(stream->buffer, 1, std::size_t(stream->bufferSize), stream->file);
    if (count == 0) break;
    copied = std::fwrite(stream->buffer, 1, count, stream->tempFile) == count;
  }
  copied = copied && std::ferror(stream->file) == 0 && std::fflush(stream->tempFile) == 0;
  if (copied) {
    std::rewind(stream->tempFile);
    stream->viaTemp = 1;
    stream->seekable = 1;
    stream->position = 0;
    stream->fillPosition = 0;
    copied = std::size_t(rioStreamFill(stream)) >= held;
  }
  if (!copied) {
    DropTempFile(stream);
    stream->seekable = 0;
    EmptyBuffer(stream);
    return kStreamCopyFailed;
  }
  // Go on reading where the caller was.
  stream->next = stream->buffer + consumed;
  return 0;
}

int rioCloseStream(Stream* stream) {
  if (stream == nullptr) return 0;
  if (stream->writing == 0) {
    DropTempFile(stream);
  } else {
    FlushBuffer(stream);
    if (stream->viaTemp != 0) {
      if (std::fflush(stream->tempFile) != 0) stream->ok = 0;
      std::rewind(stream->tempFile);
      while (true) {
        std::size_t count =
            std::fread(stream->buffer, 1, std::size_t(stream->bufferSize), stream->tempFile);
        if (count == 0) break;
        std::size_t written = stream->writeFunction(stream->buffer, 1, count, stream->writeHandle);
        stream->writeCalled = 1;
        if (written != count) {
          stream->ok = 0;
          break;
        }
      }
      if (std::ferror(stream->tempFile) != 0) stream->ok = 0;
      DropTempFile(stream);
    }
    // Data still in the C library's buffer can fail too; the file itself stays open.
    if (stream->writeFunction == WriteToFile && std::fflush(stream->file) != 0) stream->ok = 0;
  }
  int ok = stream->ok != 0 ? 1 : 0;
  rioGive(BufferBlock(stream));
  rioGive(stream->channels);
  rioGive(stream);
  return ok;
}

int rioStreamCopy(Stream* source, Stream* destination, std::int32_t count) {
  if (count == 0) return 0;
  if (source->writing != 0) return kStreamSourceEnded;
  if (source->next == source->end) rioStreamFill(source);
  while (true) {
    std::int32_t available = std::int32_t(source->end - source->next);
    if (available == 0) return kStreamSourceEnded;
    std::int32_t take = count < 0 ? available : std::min(available, count);
    if (rioStreamWrite(source->next, take, destination) != take) return kStreamDestinationFailed;
    source->next += take;
    if (count > 0) {
      count -= take;
      if (count == 0) return 0;
    }
    rioStreamFill(source);
  }
}

void rioStreamReverseBits(Stream* stream) {
  for (std::uint8_t* byte = stream->next; byte < stream->end; ++byte) {
    if (stream->reverseAll == 0) {
      if (stream->reverseLeft <= 0) return;
      --stream->reverseLeft;
    }
    *byte = BitReverseTable[*byte];
  }
}

Stream* rioStreamLimitBitReversal(Stream* stream, std::int32_t count) {
  stream->reverseAll = 0;
  stream->reverseLeft = count;
  return stream;
}

Stream* rioStreamReverseAll(Stream* stream) {
  stream->reverseAll = 1;
  return stream;
}

int rioStreamOpenChannels(Stream* stream, std::int32_t count, std::int32_t minimumSlice) {
  if (stream->channelCount != 0 || stream->writing != 0 || count <= 0) return 0;
  std::int64_t slice = stream->bufferSize / count;
  std::int64_t minimum = std::max<std::int64_t>(minimumSlice, 4);
  bool enlarge = slice < minimum;
  if (enlarge) slice = (minimum + 3) / 4 * 4;
  if (slice * count > INT32_MAX) return 0;
  StreamChannel* channels =
      static_cast<StreamChannel*>(rioTakeZeroed(sizeof(StreamChannel) * std::size_t(count)));
  if (channels == nullptr) return 0;
  std::uint8_t* block = stream->buffer;
  if (enlarge) {
    // The new block is secured before the old one goes, so a failure leaves the Stream usable.
    block = static_cast<std::uint8_t*>(rioTake(std::size_t(slice * count)));
    if (block == nullptr) {
      rioGive(channels);
      return 0;
    }
    rioGive(stream->buffer);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    StreamChannel& channel = channels[i];
    channel.buffer = block + std::size_t(i) * std::size_t(slice);
    channel.next = channel.end = channel.buffer;
    channel.position = 0;
  }
  stream->channels = channels;
  stream->channelCount = count;
  stream->channel = 0;
  stream->bufferSize = std::int32_t(slice);
  stream->buffer = channels[0].buffer;
  EmptyBuffer(stream);
  return 1;
}

int rioStreamSetChannelPosition(Stream* stream, std::int32_t index, std::int32_t offset) {
  if (index < 0 || index >= stream->channelCount) return 0;
  StreamChannel& channel = stream->channels[index];
  channel.position = std::uint32_t(offset);
  channel.next = channel.end = channel.buffer;
  channel.bounded = 0;
  if (index == stream->channel) {
    EmptyBuffer(stream);
    stream->position = offset;
    stream->bounded = 0;
  }
  return 1;
}

int rioStreamSetChannelRange(Stream* stream, std::int32_t index, std::int32_t offset,
                             std::int64_t bytes) {
  if (bytes < 0 || offset < 0 || rioStreamSetChannelPosition(stream, index, offset) == 0) return 0;
  StreamChannel& channel = stream->channels[index];
  channel.bounded = 1;
  channel.limit = std::int32_t(std::min<std::int64_t>(std::int64_t(offset) + bytes, INT32_MAX));
  if (index == stream->channel) {
    stream->bounded = 1;
    stream->limit = channel.limit;
  }
  return 1;
}

int rioStreamSelectChannel(Stream* stream, std::int32_t index) {
  if (index < 0 || index >= stream->channelCount) return 0;
  StreamChannel& current = stream->channels[stream->channel];
  current.next = stream->next;
  current.end = stream->end;
  current.position = std::uint32_t(stream->position);
  current.bounded = stream->bounded;
  current.limit = stream->limit;
  StreamChannel& chosen = stream->channels[index];
  stream->buffer = chosen.buffer;
  stream->next = chosen.next;
  stream->end = chosen.end;
  stream->position = std::int32_t(chosen.position);
  stream->bounded = chosen.bounded;
  stream->limit = chosen.limit;
  stream->channel = index;
  return 1;
}

int rioStreamSetWriteFunction(Stream* stream, StreamWriteFunction function, void* handle) {
  if (stream->writing == 0 || stream->writeCalled != 0 || function == nullptr) return 0;
  stream->writeFunction = function;
  stream->writeHandle = handle;
  return 1;
}

int rioStreamDrain(Stream* stream) {
  while (rioStreamFill(stream) > 0) {
  }
  return 0;
}
