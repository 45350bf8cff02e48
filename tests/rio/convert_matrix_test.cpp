// A page converted through one control block from every readable format into every writable one:
// each driver keeps and frees only its own record, and the page arrives with its pixels. Outputs
// that can be read are read back; write-only outputs must equal the page written directly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/rio_read_all.h"
#include "raster/rio/formats.h"
#include "raster/rio/status.h"
#include "tests/rio/tiled_fixtures.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/sanitizer_sample.h"

namespace rio_convert_matrix_test {

namespace {

using namespace tiled_test;

// The format a page written as `format` reads back as: id 25 pages are written with the tagged
// header of id 26.
int ReadBackFormat(int format) { return format == 25 ? 26 : format; }

// A source file of every readable format, with the page its reader delivers.
struct Source {
  int format;
  Bytes bytes;
  BitPicture page;
};

std::vector<Source> Sources() {
  std::mt19937 random(43);
  const BitPicture page = RandomBlockPicture(24, 320, random);
  std::vector<Source> sources;
  for (int format = 1; format <= kRioLastFormat; ++format) {
    const RioFormatInfo* info = rioFormatInfo(format);
    if (!info->readable) continue;
    Bytes bytes;
    if (info->writable) {
      bytes = WriteRasterBytes(page, format, 200, 200).bytes;
    } else if (format == 35) {
      ChunkedFixture fixture;
      fixture.tileWidth = 128;
      fixture.tileHeight = 16;
      bytes = BuildChunked(page, fixture).bytes;
    } else {
      // The fixed-page bitmap: its large page size, mostly white rows.
      bytes.assign(869, 0);
      bytes[0] = 18;
      bytes[839] = bytes[840] = 0xFF;
      Bytes rows = PackedOf(Widened(page, 6976));
      bytes.insert(bytes.end(), rows.begin(), rows.end());
    }
    RasterPageRead read = ReadRasterBytes(bytes, format);
    EXPECT_EQ(read.openStatus, 0) << "source " << format;
    sources.push_back({format, bytes, read.picture});
  }
  return sources;
}

TEST(ConvertMatrix, EveryReadableFormatIntoEveryWritableOne) {
  const std::vector<Source> sources = Sources();
  ASSERT_EQ(sources.size(), 24u);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Source& source = sources[i];
    for (int output = 1; output <= kRioLastFormat; ++output) {
      const RioFormatInfo* info = rioFormatInfo(output);
      if (!info->writable) continue;
      // Run-list records hold no page size: a conversion from them can only make run-list
      // records again.
      if (source.format == 1 && output != 1) continue;
      // Under the sanitizers each source goes into a fourth of the writers, shifted by one writer
      // from one source to the next, so every reader and every writer still runs there; the
      // run-list source's single pair always runs.
      if (source.format != 1 && !InSanitizerSample(i + std::size_t(output))) continue;
      SCOPED_TRACE(std::to_string(source.format) + " into " + std::to_string(output));
      Bytes written;
      int closed = 0;
      ASSERT_EQ(RioConvertAll(source.bytes.data(), source.bytes.size(), source.format, output,
                              &written, &closed),
                0);
      // Pages some writers cannot hold are refused at the open, before any byte.
      if (closed == -9) {
        EXPECT_EQ(WriteRasterBytes(source.page, output, 200, 200).openStatus != 0, true);
        continue;
      }
      EXPECT_EQ(closed, 0);
      if (info->readable) {
        RasterPageRead back = ReadRasterBytes(written, ReadBackFormat(output));
        ASSERT_EQ(back.openStatus, 0);
        EXPECT_EQ(Region(back.picture, 0, 0, source.page.columns, source.page.rows),
                  source.page);
      } else {
        RasterPageRead read = ReadRasterBytes(source.bytes, source.format);
        EXPECT_EQ(written, WriteRasterBytes(source.page, output, read.xResolution,
                                            read.yResolution)
                               .bytes);
      }
    }
  }
}

// A page with no column or no row has no tile to hold it: the tiled writers refuse it at the
// open, before a row could be written into a band that does not exist.
TEST(ConvertMatrix, TiledWritersRefusePagesWithoutPixels) {
  for (int format : {25, 32, 33}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(WriteRasterBytes(BitPicture(3, 0), format, 200, 200).openStatus, kRioBadColumns);
    EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), format, 200, 200).openStatus, kRioBadRows);
  }
}

}  // namespace

}  // namespace rio_convert_matrix_test
