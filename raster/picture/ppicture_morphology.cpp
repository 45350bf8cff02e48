// Dilation, erosion and transposition of run-list pictures.
#include "raster/picture/ppicture.h"
#include "raster/picture/rast_error.h"

int DilatePPicture(PPicture* source, PPicture* target) {
  RewindPPicture(source);
  std::int16_t first = 0, row = 0, length = 0;
  while (NextPSlice(source, &first, &row, &length) != nullptr) {
    for (std::int32_t r = row - 1; r <= row + 1; ++r)
      if (!BlackPSlice(target, first - 1, r, std::int32_t(length) + 2)) return 0;
  }
  return 1;
}

int ErodePPicture(PPicture* source, PPicture* target) {
  std::int16_t first = 0, row = 0, length = 0;
  RewindPPicture(source);
  while (NextPSlice(source, &first, &row, &length) != nullptr)
    if (!BlackPSlice(target, first, row, length)) return 0;

  // Every white pixel of the source, and the rows beyond its last run, clear their 3 x 3
  // neighbourhood in the target: the gaps between runs, the rest of a row after its last run and
  // rows without runs. Columns are counted in 32 bits so that rests reaching past column 32767
  // are clipped, not wrapped.
  const std::int32_t columns = source->columns;
  auto white = [&](std::int32_t x, std::int32_t r, std::int32_t n) {
    return WhitePSlice(target, x, r, n) != 0;
  };
  auto whiteAround = [&](std::int32_t x, std::int32_t r, std::int32_t n) {
    return white(x, r - 1, n) && white(x, r, n) && white(x, r + 1, n);
  };
  std::int32_t p = 0, g = 0;
  RewindPPicture(source);
  while (NextPSlice(source, &first, &row, &length) != nullptr) {
    bool ok = true;
    if (row == p) {
      ok = whiteAround(g, row, first - g + 1);
    } else if (row == p + 1) {
      ok = whiteAround(g, p, columns) && whiteAround(0, row, first + 1);
    } else {
      ok = white(g, p - 1, columns) && white(0, p, columns) && white(0, row, columns) &&
           white(0, row + 1, first + 1);
    }
    if (!ok) return 0;
    g = first + length - 1;
    p = row;
  }
  if (!white(g, p - 1, columns) || !white(g, p, columns)) return 0;
  if (p < source->rows - 1 && !white(0, p, columns)) return 0;
  return 1;
}

int MirrorPPicture(PPicture* source, PPicture* target) {
  if (source->empty == 1) {
    target->empty = 1;
    return 1;
  }
  if (target->rows < source->columns || target->columns < source->rows)
    return RastFail(9, "MirrorPPicture");
  target->empty = 0;
  // Source rows are visited from the bottom up, so every target run only grows at its front and
  // the row head keeps its address.
  for (std::int32_t i = source->rows - 1; i >= 0; --i) {
    for (PSlice* run = source->rowHeads[i]; run != nullptr; run = run->next) {
      for (std::int32_t j = run->first; j <= run->last; ++j) {
        PSlice*& head = target->rowHeads[j];
        if (head == nullptr || i < head->first - 1) {
          auto* fresh = static_cast<PSlice*>(GetPoolElement(&target->runPool));
          if (fresh == nullptr) return RastFail(1, "MirrorPPicture");
          if (head == nullptr) {
            fresh->next = nullptr;
            fresh->first = fresh->last = std::int16_t(i);
            head = fresh;
          } else {
            *fresh = *head;
            head->first = head->last = std::int16_t(i);
            head->next = fresh;
          }
        } else {
          head->first = std::int16_t(i);
        }
      }
    }
  }
  return 1;
}
