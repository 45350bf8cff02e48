// The two fixed pages every page benchmark measures: the E-size drawing (13,600 x 17,600 at 400
// dpi) and the letter text page (2,550 x 3,300 at 300 dpi), made by the shared page generator
// (../shared/pages/gen_pages.c), which is built and run once into a temporary folder;
// JOV_PAGES_DIR names a folder that already holds esize.pbm and letter.pbm. Each page is held as
// a Leptonica page and as a tiled picture with the same pixels. Benchmarks only read that folder;
// what they write goes into their own ScratchFolder().
#pragma once

#include <leptonica/allheaders.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/tpicture.h"

namespace shared_pages {

inline std::string Folder() {
  if (const char* given = std::getenv("JOV_PAGES_DIR")) return given;
  const std::string folder = "/tmp/jov-bench-pages";
  if (access((folder + "/esize.pbm").c_str(), R_OK) == 0 &&
      access((folder + "/letter.pbm").c_str(), R_OK) == 0)
    return folder;
  const std::string source = std::string(JOV_SHARED_DIR) + "/pages/gen_pages.c";
  const std::string build = "mkdir -p " + folder + " && cc -O2 -ffp-contract=off -o " + folder +
                            "/gen_pages " + source + " -lm && " + folder + "/gen_pages " + folder +
                            " > /dev/null";
  if (std::system(build.c_str()) != 0) {
    std::fprintf(stderr, "cannot build the shared pages from %s\n", source.c_str());
    std::exit(1);
  }
  return folder;
}

// A folder of this program's own under /tmp for the files a benchmark writes (never the shared
// pages' folder, which other benchmarks read), made on first use and removed with its files when
// the program that made it ends.
inline const std::string& ScratchFolder() {
  static const struct Scratch {
    std::string path = "/tmp/jov-" + std::string(program_invocation_short_name) + "-XXXXXX";
    pid_t owner = getpid();
    Scratch() {
      if (mkdtemp(path.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder %s\n", path.c_str());
        std::exit(1);
      }
    }
    ~Scratch() {
      std::error_code ignored;
      if (getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
  } scratch;
  return scratch.path;
}

// The same pixels as a tiled picture; uniform blocks become markers.
inline TPicture* PictureOf(PIX* pix) {
  TPicture* picture = AllocTPicture(pixGetHeight(pix), pixGetWidth(pix));
  const l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      Tile block;
      std::uint32_t any = 0, all = ~0u;
      for (std::uint32_t k = 0; k < 32; ++k) {
        std::uint32_t y = i * 32 + k;
        // Leptonica's pixel 0 is the word's top bit, which is register order here.
        block.words[k] = y < picture->rows ? SwapBytes32(data[std::size_t(y) * wpl + j]) : 0;
        any |= block.words[k];
        all &= block.words[k];
      }
      TileSlot slot = any == 0 ? kWhiteSlot : all == ~0u ? kBlackSlot : 0;
      if (slot == 0) {
        Tile* tile = GetTPictureTile(picture);
        *tile = block;
        slot = TileAsSlot(tile);
      }
      picture->rowDirectory[i][j] = slot;
    }
  }
  return picture;
}

struct Page {
  const char* name;
  PIX* pix;
  TPicture* picture;
  double blackPercent;
};

inline Page Load(const char* name) {
  const std::string path = Folder() + "/" + name + ".pbm";
  PIX* pix = pixRead(path.c_str());
  if (pix == nullptr || pixGetDepth(pix) != 1) {
    std::fprintf(stderr, "cannot read the page %s\n", path.c_str());
    std::exit(1);
  }
  l_int32 black = 0;
  pixCountPixels(pix, &black, nullptr);
  return Page{name, pix, PictureOf(pix),
              100.0 * black / (double(pixGetWidth(pix)) * pixGetHeight(pix))};
}

inline const Page& Esize() {
  static const Page page = Load("esize");
  return page;
}

inline const Page& Letter() {
  static const Page page = Load("letter");
  return page;
}

// Benchmarks take the page as their argument: 0 the E-size drawing, 1 the letter page.
inline const Page& ByIndex(std::int64_t index) { return index == 0 ? Esize() : Letter(); }

}  // namespace shared_pages
