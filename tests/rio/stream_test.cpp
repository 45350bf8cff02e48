#include "raster/rio/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/temp_file.h"

namespace rio_stream_test {

namespace {

std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t seed = 0) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(seed + i * 7 + i / 251);
  return bytes;
}

// A file holding the bytes, opened for reading.
struct ReadFile {
  TempFile temp;
  std::FILE* file = nullptr;
  explicit ReadFile(const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes(temp.path(), bytes);
    file = std::fopen(temp.path().c_str(), "rb");
  }
  ~ReadFile() {
    if (file != nullptr) std::fclose(file);
  }
};

// The read end of a pipe already holding the bytes (they must fit the pipe's buffer).
std::FILE* PipeHolding(const std::vector<std::uint8_t>& bytes) {
  int ends[2];
  if (pipe(ends) != 0) return nullptr;
  ssize_t written = write(ends[1], bytes.data(), bytes.size());
  close(ends[1]);
  if (written != ssize_t(bytes.size())) {
    close(ends[0]);
    return nullptr;
  }
  return fdopen(ends[0], "rb");
}

std::vector<std::uint8_t> ReadExactly(Stream* stream, std::int32_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
  bytes.resize(std::size_t(rioStreamRead(bytes.data(), count, stream)));
  return bytes;
}

// A write function that refuses every call while failing is set.
struct FlakyOutput {
  std::FILE* file;
  bool failing = false;
  int calls = 0;
};
std::size_t FlakyWrite(const void* data, std::size_t size, std::size_t count, void* handle) {
  auto* output = static_cast<FlakyOutput*>(handle);
  ++output->calls;
  if (output->failing) return 0;
  return std::fwrite(data, size, count, output->file);
}

TEST(Stream, EmptyFileReadsNothing) {
  RastScratchScope scope;
  ReadFile input({});
  Stream* stream = rioOpenStream(input.file, "r");
  ASSERT_NE(stream, nullptr);
  std::uint8_t byte;
  EXPECT_EQ(rioStreamRead(&byte, 1, stream), 0);
  EXPECT_EQ(rioStreamFill(stream), 0);
  EXPECT_EQ(rioCloseStream(stream), 1);
}

TEST(Stream, ReadsAcrossRefillsAndTellsOffsets) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(40000);
  ReadFile input(bytes);
  Stream* stream = rioOpenStream(input.file, "rb");
  EXPECT_EQ(ReadExactly(stream, 10), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
  EXPECT_EQ(rioStreamTell(stream), 10);
  std::vector<std::uint8_t> rest = ReadExactly(stream, 50000);
  EXPECT_EQ(rest, std::vector<std::uint8_t>(bytes.begin() + 10, bytes.end()));
  EXPECT_EQ(rioStreamTell(stream), 40000);
  rioCloseStream(stream);
}

TEST(Stream, SeekNeedsSeekableFirst) {
  RastScratchScope scope;
  ReadFile input(Counting(100));
  Stream* stream = rioOpenStream(input.file, "r");
  EXPECT_EQ(rioStreamSeek(stream, 0), kStreamNotSeekable);
  EXPECT_EQ(rioStreamMakeSeekable(stream), 0);
  EXPECT_EQ(stream->viaTemp, 0u);  // a plain file needs no copy
  EXPECT_EQ(rioStreamSeek(stream, 0), 0);
  EXPECT_EQ(rioStreamSeek(stream, -1), kStreamSeekFailed);
  rioCloseStream(stream);
}

TEST(Stream, SeekInsideBufferTakesBufferedBytes) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(1000);
  ReadFile input(bytes);
  Stream* stream = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  ReadExactly(stream, 600);
  // Change the file behind the Stream: a seek inside the buffer must not look at it.
  WriteFileBytes(input.temp.path(), std::vector<std::uint8_t>(1000, 0xEE));
  ASSERT_EQ(rioStreamSeek(stream, 100), 0);
  EXPECT_EQ(ReadExactly(stream, 5),
            std::vector<std::uint8_t>(bytes.begin() + 100, bytes.begin() + 105));
  rioCloseStream(stream);
}

TEST(Stream, SeekOutsideBufferNeverReturnsStaleBytes) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(60000);
  ReadFile input(bytes);
  Stream* stream = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  ReadExactly(stream, 10);  // buffer holds offsets 0 .. 16383
  ASSERT_EQ(rioStreamSeek(stream, 50000), 0);
  ASSERT_EQ(rioStreamSeek(stream, 49990), 0);  // before a refill: nothing buffered is valid
  EXPECT_EQ(ReadExactly(stream, 20),
            std::vector<std::uint8_t>(bytes.begin() + 49990, bytes.begin() + 50010));
  EXPECT_EQ(rioStreamTell(stream), 50010);
  ASSERT_EQ(rioStreamSeek(stream, 3), 0);
  EXPECT_EQ(ReadExactly(stream, 2),
            std::vector<std::uint8_t>(bytes.begin() + 3, bytes.begin() + 5));
  rioCloseStream(stream);
}

TEST(Stream, PipeBecomesSeekableThroughRemovedTempFile) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(100, 3);
  std::FILE* pipeEnd = PipeHolding(bytes);
  ASSERT_NE(pipeEnd, nullptr);
  Stream* stream = rioOpenStream(pipeEnd, "r");
  EXPECT_EQ(ReadExactly(stream, 5), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5));
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  ASSERT_EQ(stream->viaTemp, 1u);
  std::string tempName = stream->tempName;
  EXPECT_EQ(ReadFileBytes(tempName), bytes);
  // Reading goes on where it was, and a seek to 0 starts over.
  EXPECT_EQ(ReadExactly(stream, 2),
            std::vector<std::uint8_t>(bytes.begin() + 5, bytes.begin() + 7));
  ASSERT_EQ(rioStreamSeek(stream, 0), 0);
  EXPECT_EQ(ReadExactly(stream, 1000), bytes);
  EXPECT_EQ(rioCloseStream(stream), 1);
  EXPECT_FALSE(FileExists(tempName));
  std::fclose(pipeEnd);
}

TEST(Stream, PipeReadPastOneBufferCannotBeCopied) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(40000);
  std::FILE* pipeEnd = PipeHolding(bytes);
  ASSERT_NE(pipeEnd, nullptr);
  Stream* stream = rioOpenStream(pipeEnd, "r");
  ReadExactly(stream, 20000);
  EXPECT_EQ(rioStreamMakeSeekable(stream), kStreamTooFarRead);
  EXPECT_EQ(stream->tempFile, nullptr);
  rioCloseStream(stream);
  std::fclose(pipeEnd);
}

TEST(Stream, TerminalIsNeverCopied) {
  RastScratchScope scope;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || !isatty(master)) GTEST_SKIP() << "no pseudo-terminal on this machine";
  std::FILE* terminal = fdopen(master, "r");
  Stream* stream = rioOpenStream(terminal, "r");
  EXPECT_EQ(rioStreamMakeSeekable(stream), kStreamIsTerminal);
  EXPECT_EQ(stream->seekable, 0u);
  rioCloseStream(stream);
  std::fclose(terminal);
}

TEST(Stream, WritePipeGoesThroughTempFileAndKeepsSeeks) {
  RastScratchScope scope;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<std::uint8_t> received;
  std::thread reader([&] {
    std::uint8_t block[4096];
    ssize_t count;
    while ((count = read(ends[0], block, sizeof block)) > 0)
      received.insert(received.end(), block, block + count);
    close(ends[0]);
  });
  std::FILE* out = fdopen(ends[1], "wb");
  Stream* stream = rioOpenStream(out, "w");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  std::string tempName = stream->tempName;
  std::vector<std::uint8_t> bytes = Counting(30000);
  EXPECT_EQ(rioStreamWrite(bytes.data(), 30000, stream), 30000);
  ASSERT_EQ(rioStreamSeek(stream, 4), 0);
  const std::uint8_t patch[2] = {0xAB, 0xCD};
  EXPECT_EQ(rioStreamWrite(patch, 2, stream), 2);
  EXPECT_EQ(rioStreamTell(stream), 6);
  EXPECT_EQ(rioCloseStream(stream), 1);
  std::fclose(out);
  reader.join();
  bytes[4] = 0xAB;
  bytes[5] = 0xCD;
  EXPECT_EQ(received, bytes);
  EXPECT_FALSE(FileExists(tempName));
}

TEST(Stream, CopyAllEndsWithSourceEnded) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(20000);
  ReadFile input(bytes);
  TempFile output;
  struct Case {
    std::int32_t skip, count, result;
    std::size_t copied;
  } cases[] = {{0, -1, -1, 20000}, {100, 5000, 0, 5000}, {100, 30000, -1, 19900}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    std::rewind(input.file);
    std::FILE* out = std::fopen(output.path().c_str(), "wb");
    Stream* source = rioOpenStream(input.file, "r");
    Stream* destination = rioOpenStream(out, "w");
    ReadExactly(source, c.skip);
    EXPECT_EQ(rioStreamCopy(source, destination, c.count), c.result) << c.count;
    EXPECT_EQ(rioCloseStream(destination), 1);
    rioCloseStream(source);
    std::fclose(out);
    std::vector<std::uint8_t> copied = ReadFileBytes(output.path());
    EXPECT_EQ(copied, std::vector<std::uint8_t>(bytes.begin() + c.skip,
                                                bytes.begin() + c.skip + std::ptrdiff_t(c.copied)));
  }
}

TEST(Stream, BitReversalAllOrLimited) {
  RastScratchScope scope;
  ReadFile input({0x01, 0x03, 0x80, 0xF0, 0x55, 0x12});
  Stream* stream = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamFill(stream), 6);
  rioStreamLimitBitReversal(stream, 3);
  rioStreamReverseBits(stream);
  EXPECT_EQ(ReadExactly(stream, 6),
            (std::vector<std::uint8_t>{0x80, 0xC0, 0x01, 0xF0, 0x55, 0x12}));
  EXPECT_EQ(stream->reverseLeft, 0);
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  ASSERT_EQ(rioStreamSeek(stream, 1), 0);
  rioStreamReverseAll(stream);
  rioStreamReverseBits(stream);  // from the next byte on
  EXPECT_EQ(ReadExactly(stream, 5), (std::vector<std::uint8_t>{0x03, 0x80, 0x0F, 0xAA, 0x48}));
  rioCloseStream(stream);
}

TEST(Stream, ChannelSlicesAndRefusal) {
  RastScratchScope scope;
  ReadFile input(Counting(10));
  Stream* four = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamOpenChannels(four, 4, 512), 1);
  EXPECT_EQ(four->bufferSize, 4096);
  EXPECT_EQ(four->channels[3].buffer - four->channels[0].buffer, 3 * 4096);
  EXPECT_EQ(rioStreamOpenChannels(four, 2, 16), 0);
  EXPECT_EQ(rioStreamSelectChannel(four, 4), 0);
  EXPECT_EQ(rioStreamSetChannelPosition(four, -1, 0), 0);
  rioCloseStream(four);
  Stream* eight = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamOpenChannels(eight, 8, 4097), 1);
  EXPECT_EQ(eight->bufferSize, 4100);
  EXPECT_EQ(eight->channels[7].buffer - eight->channels[0].buffer, 7 * 4100);
  rioCloseStream(eight);
  Stream* none = rioOpenStream(input.file, "r");
  EXPECT_EQ(rioStreamOpenChannels(none, 0, 512), 0);
  EXPECT_EQ(rioStreamOpenChannels(none, 1 << 20, 1 << 20), 0);  // would overflow 32 bits
  rioCloseStream(none);
}

TEST(Stream, ChannelsReadInterleavedFromTheirOwnOffsets) {
  RastScratchScope scope;
  std::vector<std::uint8_t> bytes = Counting(300000, 9);
  ReadFile input(bytes);
  Stream* stream = rioOpenStream(input.file, "r");
  ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
  const std::int32_t starts[3] = {0, 100000, 200000};
  ASSERT_EQ(rioStreamOpenChannels(stream, 3, 512), 1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rioStreamSetChannelPosition(stream, i, starts[i]), 1);
  std::vector<std::uint8_t> seen[3];
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(rioStreamSelectChannel(stream, i), 1);
      std::vector<std::uint8_t> piece = ReadExactly(stream, 1777);
      seen[i].insert(seen[i].end(), piece.begin(), piece.end());
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i], std::vector<std::uint8_t>(bytes.begin() + starts[i],
                                                 bytes.begin() + starts[i] + 40 * 1777))
        << i;
  }
  rioCloseStream(stream);
}

TEST(Stream, FailedWritesReachTheClose) {
  RastScratchScope scope;
  TempFile output;
  std::vector<std::uint8_t> bytes = Counting(40000);
  // A failure before a seek stays sticky; one after the seek is reported as well.
  for (bool failAfterSeek : {false, true}) {
    std::FILE* file = std::fopen(output.path().c_str(), "w+b");
    FlakyOutput flaky{file};
    Stream* stream = rioOpenStream(file, "w");
    ASSERT_EQ(rioStreamSetWriteFunction(stream, FlakyWrite, &flaky), 1);
    ASSERT_EQ(rioStreamMakeSeekable(stream), 0);
    flaky.failing = !failAfterSeek;
    std::int32_t accepted = rioStreamWrite(bytes.data(), 20000, stream);
    EXPECT_EQ(accepted < 20000, !failAfterSeek);
    flaky.failing = false;
    EXPECT_EQ(rioStreamSeek(stream, 0), 0);
    flaky.failing = failAfterSeek;
    rioStreamWrite(bytes.data(), 20000, stream);
    EXPECT_EQ(rioCloseStream(stream), 0) << failAfterSeek;
    std::fclose(file);
  }
}

TEST(Stream, FullDeviceFailsTheClose) {
  RastScratchScope scope;
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "/dev/full is not available";
  Stream* stream = rioOpenStream(full, "w");
  std::vector<std::uint8_t> bytes = Counting(100);
  EXPECT_EQ(rioStreamWrite(bytes.data(), 100, stream), 100);  // still buffered
  EXPECT_EQ(rioCloseStream(stream), 0);
  std::fclose(full);
}

TEST(Stream, SetWriteFunctionOnlyBeforeFirstWrite) {
  RastScratchScope scope;
  TempFile output;
  std::FILE* file = std::fopen(output.path().c_str(), "wb");
  FlakyOutput flaky{file};
  Stream* stream = rioOpenStream(file, "w");
  ASSERT_EQ(rioStreamSetWriteFunction(stream, FlakyWrite, &flaky), 1);
  std::uint8_t byte = 7;
  rioStreamWrite(&byte, 1, stream);
  rioStreamFlush(stream);
  EXPECT_EQ(flaky.calls, 1);
  EXPECT_EQ(rioStreamSetWriteFunction(stream, FlakyWrite, &flaky), 0);
  EXPECT_EQ(rioCloseStream(stream), 1);
  std::fclose(file);
  EXPECT_EQ(ReadFileBytes(output.path()), std::vector<std::uint8_t>{7});
}

TEST(Stream, OpenFailsCleanlyWithoutMemory) {
  RastScratchScope scope;
  ReadFile input(Counting(10));
  std::uint64_t blocks = heapfault::LiveBlocks();
  for (std::uint64_t n = 1; n <= 2; ++n) {
    heapfault::FailNthAllocation(n);
    EXPECT_EQ(rioOpenStream(input.file, "r"), nullptr);
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  }
  Stream* stream = rioOpenStream(input.file, "r");
  heapfault::FailNthAllocation(2);  // the enlarged block, after the channel table
  EXPECT_EQ(rioStreamOpenChannels(stream, 8, 4097), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(ReadExactly(stream, 10), Counting(10));  // still usable
  rioCloseStream(stream);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  EXPECT_EQ(rioOpenStream(nullptr, "r"), nullptr);
}

}  // namespace

}  // namespace rio_stream_test
