/*
 * Sorts the runs of a band picture, row by row, between a kept picture K and a candidate picture
 * S, judging them by a run test, a column function and the source's neighbouring rows. Small row
 * helpers read, drop or move runs, and the passes build on them, editing S and K in place so that
 * each pass sees what the ones before it left. Some passes also blacken gaps in the source, which
 * later source lookups then see. Row ranges are inclusive and are clipped to the picture first,
 * and a pass with a status answers 0 as soon as an edit fails.
 */
#include "raster/select/run_classification.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The kept run's drift may differ from the figure's by this many hundredths of a column per row.
constexpr std::int32_t kSkewTolerance = 35;
// Columns by which a source run may differ at each end and still continue a kept run.
constexpr std::int32_t kContinuationTolerance = 2;

// Narrows the row range to the picture's rows; false when nothing is left.
bool ClipRows(const PPicture* picture, std::int32_t* first, std::int32_t* last) {
  *first = std::max(*first, 0);
  *last = std::min<std::int32_t>(*last, picture->rows - 1);
  // A picture without rows gives last = -1 here, so the caller skips its loop.
  return *first <= *last;
}

std::int32_t RunWidth(const PSlice* run) { return FigureRunWidth(run->first, RunLength(run)); }

// With swapped set, row and column trade places in the moment sums, so centres gathered from a
// picture of the other orientation land in the same coordinates. Both values must fit 16 bits.
void AddCentre(std::int32_t middle, std::int32_t row, bool swapped) {
  if (swapped)
    AddMomentPoint(std::int16_t(row), std::int16_t(middle));
  else
    AddMomentPoint(std::int16_t(middle), std::int16_t(row));
}

// Moves every run of the row from one picture to the other.
int MoveRow(PPicture* from, PPicture* to, std::int32_t row) {
  // The head run is fetched anew each time because MoveSpan deletes it from this row; that
  // deletion is also what ends the loop.
  while (PSlice* run = FirstRunOfRow(from, row)) {
    if (!MoveSpan(from, to, run->first, row, RunLength(run))) return 0;
  }
  return 1;
}

int MoveRows(PPicture* from, PPicture* to, std::int32_t firstRow, std::int32_t lastRow) {
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    if (!MoveRow(from, to, row)) return 0;
  }
  return 1;
}

// Blackens the whole span in both pictures, gaps included. Callers pass the source as a, so a
// joined row reads as one run there too.
int AddSpanTo(PPicture* a, PPicture* b, std::int32_t first, std::int32_t last, std::int32_t row) {
  return BlackPSlice(a, first, row, last - first + 1) &&
         BlackPSlice(b, first, row, last - first + 1);
}

// The blocks of a picture inside the range: maximal stretches of rows holding runs. A block is
// handed to handle only when an empty row of the range follows it; handle may change rows of
// the block and answers 0 to stop the scan.
template <typename Handle>
int ForEachClosedBlock(const PPicture* picture, std::int32_t first, std::int32_t last,
                       Handle handle) {
  std::int32_t row = first;
  while (row <= last) {
    if (!RowHasRuns(picture, row)) {
      ++row;
      continue;
    }
    const std::int32_t blockFirst = row;
    while (row <= last && RowHasRuns(picture, row)) ++row;
    // A block that touches the last row of the range is not handed over. With range 0 .. 9 and
    // runs in rows 2 .. 4 and 8 .. 9, handle sees only (2, 4).
    if (row > last) break;
    if (!handle(blockFirst, row - 1)) return 0;
    // The row that closed the block is known to be empty, so it is skipped. Handle must leave it
    // alone for this to hold.
    ++row;
  }
  return 1;
}

// One step of a taper walk away from a wide blob: the width must fall by 0, 1 or 2 per row, and
// the second equal step in a row ends the walk.
bool TaperContinues(std::int32_t width, std::int32_t* previous, std::int32_t* equalSteps) {
  // After a width of 12 the next row may have 12, 11 or 10; 13 or 9 ends the walk.
  if (width > *previous || width < *previous - 2) return false;
  if (width == *previous) {
    // Widths 12, 11, 11, 10 pass because the fall to 10 resets the count, while 11, 11, 11 ends at
    // the third.
    if (++*equalSteps == 2) return false;
  } else {
    *equalSteps = 0;
  }
  *previous = width;
  return true;
}

// A row without a run counts as off the figure, so trimming passes over it.
bool MiddleOnFigure(PPicture* k, std::int32_t row, FigureColumn column) {
  const PSlice* run = FirstRunOfRow(k, row);
  return run != nullptr && std::abs(RunMiddle(run) - column(row)) <= 1;
}

}  // namespace

// Answering null for rows outside the picture lets the passes ask for row - 1 or row + 1 at the
// edges without checks of their own.
PSlice* FirstRunOfRow(const PPicture* picture, std::int32_t row) {
  if (picture == nullptr || row < 0 || row >= picture->rows) return nullptr;
  return picture->rowHeads[row];
}

PSlice* LastRunOfRow(const PPicture* picture, std::int32_t row) {
  PSlice* run = FirstRunOfRow(picture, row);
  while (run != nullptr && run->next != nullptr) run = run->next;
  return run;
}

bool RowHasRuns(const PPicture* picture, std::int32_t row) {
  return FirstRunOfRow(picture, row) != nullptr;
}

PSlice* FirstOverlappingRun(const PPicture* picture, std::int32_t row, std::int32_t first,
                            std::int32_t last) {
  for (PSlice* run = FirstRunOfRow(picture, row); run != nullptr; run = run->next) {
    // Runs are linked in ascending column order, so once one starts past the span no later one can
    // overlap it.
    if (run->first > last) return nullptr;
    if (run->last >= first) return run;
  }
  return nullptr;
}

std::int32_t RunLength(const PSlice* run) { return run->last - run->first + 1; }

// An even length rounds to the right: 10 .. 13 gives 12, while 10 .. 12 gives 11.
std::int32_t RunMiddle(const PSlice* run) { return run->first + RunLength(run) / 2; }

void DiscardRow(PPicture* picture, std::int32_t row) {
  PSlice* run = FirstRunOfRow(picture, row);
  if (run == nullptr) return;
  // The row is detached before its nodes go back, so the head never points at a pooled node.
  picture->rowHeads[row] = nullptr;
  while (run != nullptr) {
    // The link must be read before the node returns to the pool, which may reuse it.
    PSlice* next = run->next;
    // A walk in progress over this row goes on with the next row.
    if (picture->cursor == run) picture->cursor = nullptr;
    PutPoolElement(&picture->runPool, run);
    run = next;
  }
}

void HandOverRow(PPicture* from, PPicture* to, std::int32_t row) {
  if (row < 0 || row >= from->rows || row >= to->rows) return;
  DiscardRow(to, row);
  to->rowHeads[row] = from->rowHeads[row];
  // Clearing the giver's head keeps each node on one list only; otherwise both pictures would
  // release it.
  from->rowHeads[row] = nullptr;
  // The list is spliced in without BlackPSlice, so the flag has to be cleared by hand.
  if (to->rowHeads[row] != nullptr) to->empty = 0;
}

// The deletion comes first, so when the addition fails the span is already gone from the giving
// picture.
int MoveSpan(PPicture* from, PPicture* to, std::int32_t first, std::int32_t row,
             std::int32_t length) {
  return WhitePSlice(from, first, row, length) && BlackPSlice(to, first, row, length);
}

int ClosePPicture(PPicture* picture, PPicture* scratch) {
  if (!DilatePPicture(picture, scratch)) return 0;
  // The dilated copy now lives in scratch, so the picture can be emptied to receive the erosion.
  // If that erosion fails, the original content is no longer there.
  ClearPPicture(picture);
  if (!ErodePPicture(scratch, picture)) return 0;
  ClearPPicture(scratch);
  return 1;
}

void AccumulateRunCentres(PPicture* picture, std::int32_t lengthLimit, bool swapped) {
  if (picture == nullptr) return;
  for (std::int32_t row = 0; row < picture->rows; ++row) {
    for (const PSlice* run = picture->rowHeads[row]; run != nullptr; run = run->next) {
      // The limit applies to the plain length in columns, not to the figure width that
      // AccumulateKeptCentres checks.
      if (RunLength(run) <= lengthLimit) AddCentre(RunMiddle(run), row, swapped);
    }
  }
}

// Each run of S has one of three fates. A run the test rejects is deleted, an accepted one with a
// width of 1 .. widthLimit moves to K, and an accepted one outside that range stays in S. With a
// limit of 6, width 6 moves and width 9 stays.
int SplitRunsByFigure(PPicture* s, PPicture* k, std::int32_t firstRow, std::int32_t lastRow,
                      std::int32_t widthLimit, FigureRunTest test) {
  if (s == nullptr || k == nullptr || !ClipRows(s, &firstRow, &lastRow)) return 1;
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    PSlice* run = s->rowHeads[row];
    while (run != nullptr) {
      // Both edits below remove the current run from S, so its successor is saved first.
      PSlice* next = run->next;
      const std::int32_t first = run->first;
      const std::int32_t length = RunLength(run);
      if (!test(std::int16_t(first), std::int16_t(row), std::int16_t(length))) {
        if (!WhitePSlice(s, first, row, length)) return 0;
      } else {
        const std::int32_t width = FigureRunWidth(first, length);
        if (width >= 1 && width <= widthLimit && !MoveSpan(s, k, first, row, length)) return 0;
      }
      run = next;
    }
  }
  return 1;
}

// Leaves rows in one piece where it can, in two sweeps. The first settles rows holding candidates
// and may empty rows of K, so the second, which joins or gives up split kept rows and fills the
// histogram, has to run after it.
int MergeRowFragments(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                      std::int32_t lastRow, std::int32_t widthLimit, FigureRunTest test,
                      WidthHistogram* histogram) {
  if (s == nullptr || k == nullptr || !ClipRows(s, &firstRow, &lastRow)) return 1;
  // Candidate rows: a row well represented in K loses its candidates; a thin kept piece beside
  // a wide candidate joins it; split candidates are joined.
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const PSlice* sFirst = FirstRunOfRow(s, row);
    if (sFirst == nullptr) continue;
    const PSlice* sLast = LastRunOfRow(s, row);
    const PSlice* kFirst = FirstRunOfRow(k, row);
    if (kFirst != nullptr) {
      const PSlice* kLast = LastRunOfRow(k, row);
      // The extremes of both pictures are taken as plain numbers before any edit, since the edits
      // below may release the runs they come from.
      const std::int32_t first = std::min(sFirst->first, kFirst->first);
      const std::int32_t last = std::max(sLast->last, kLast->last);
      const std::int32_t keptExtent = kLast->last - kFirst->first + 1;
      // The extent includes gaps between kept runs. K with 10 .. 11 beside S with 14 .. 20 has
      // extent 2, so 10 .. 20 becomes one candidate and leaves K; with 10 .. 12 in K the row's
      // candidates are deleted instead.
      if (keptExtent >= 3) {
        if (!WhitePSlice(s, first, row, last - first + 1)) return 0;
      } else if (!AddSpanTo(source, s, first, last, row) ||
                 !WhitePSlice(k, first, row, last - first + 1)) {
        return 0;
      }
    } else if (sFirst != sLast) {
      if (!AddSpanTo(source, s, sFirst->first, sLast->last, row)) return 0;
    }
  }
  // Kept rows: gaps within the width limit are filled, wider rows go back to the candidates.
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const PSlice* kFirst = FirstRunOfRow(k, row);
    if (kFirst == nullptr) continue;
    const PSlice* kLast = LastRunOfRow(k, row);
    if (kFirst == kLast) {
      // A single run is counted whatever its width; the limit is applied only to rows in several
      // pieces.
      CountWidth(histogram, RunWidth(kFirst));
      continue;
    }
    const std::int32_t first = kFirst->first;
    const std::int32_t last = kLast->last;
    const std::int32_t width = FigureRunWidth(first, last - first + 1);
    // A joined extent without a positive figure width leaves the row split and uncounted.
    if (width <= 0) continue;
    if (width <= widthLimit) {
      if (!AddSpanTo(source, k, first, last, row)) return 0;
      CountWidth(histogram, width);
      continue;
    }
    // With exactly two runs the figure may decide between them. If the test accepts just one, the
    // other is deleted from K and not passed to S; if it accepts both or neither, the row falls
    // through to the candidates.
    if (kFirst->next == kLast) {
      // Copies are needed because WhitePSlice may release the nodes while the kept run's width is
      // still to be counted.
      const PSlice left = *kFirst;
      const PSlice right = *kLast;
      const bool leftAccepted =
          test(left.first, std::int16_t(row), std::int16_t(RunLength(&left))) != 0;
      const bool rightAccepted =
          test(right.first, std::int16_t(row), std::int16_t(RunLength(&right))) != 0;
      if (leftAccepted != rightAccepted) {
        const PSlice& dropped = leftAccepted ? right : left;
        const PSlice& kept = leftAccepted ? left : right;
        if (!WhitePSlice(k, dropped.first, row, RunLength(&dropped))) return 0;
        CountWidth(histogram, RunWidth(&kept));
        continue;
      }
    }
    if (!AddSpanTo(source, s, first, last, row) || !WhitePSlice(k, first, row, last - first + 1)) {
      return 0;
    }
  }
  return 1;
}

// Only the first run of each row contributes, so a row still in pieces is represented by its
// leftmost one.
void AccumulateKeptCentres(PPicture* k, std::int32_t firstRow, std::int32_t lastRow,
                           std::int32_t widthLimit, bool swapped) {
  if (k == nullptr || !ClipRows(k, &firstRow, &lastRow)) return;
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const PSlice* run = FirstRunOfRow(k, row);
    if (run == nullptr) continue;
    const std::int32_t width = RunWidth(run);
    if (width >= 1 && width <= widthLimit) AddCentre(RunMiddle(run), row, swapped);
  }
}

// Judges the runs again with the test handed in, then sends kept runs at forks back to S. S is
// consulted only on rows where K is empty, and only the first run of a row is looked at.
int RecheckRunsAgainstFigure(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                             std::int32_t lastRow, std::int32_t widthLimit, FigureRunTest test) {
  if (s == nullptr || k == nullptr || lastRow < 0 || !ClipRows(k, &firstRow, &lastRow)) return 1;
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    if (const PSlice* kept = FirstRunOfRow(k, row)) {
      const PSlice run = *kept;
      if (!test(run.first, std::int16_t(row), std::int16_t(RunLength(&run))) &&
          !MoveSpan(k, s, run.first, row, RunLength(&run))) {
        return 0;
      }
    } else if (const PSlice* candidate = FirstRunOfRow(s, row)) {
      const PSlice run = *candidate;
      const std::int32_t width = RunWidth(&run);
      if (test(run.first, std::int16_t(row), std::int16_t(RunLength(&run))) && width >= 1 &&
          width <= widthLimit && !MoveSpan(s, k, run.first, row, RunLength(&run))) {
        return 0;
      }
    }
  }
  // Each test sees what the rows above it became.
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const PSlice* kept = FirstRunOfRow(k, row);
    if (kept == nullptr) continue;
    const PSlice run = *kept;
    // Neighbours outside the range are not examined, so the first row has no fork above and the
    // last none below.
    const bool forkAbove =
        row > firstRow && !NeighbourRowIsClean(source, s, k, run.first, run.last, row - 1);
    const bool forkBelow =
        row < lastRow && !NeighbourRowIsClean(source, s, k, run.first, run.last, row + 1);
    if ((forkAbove || forkBelow) && !MoveSpan(k, s, run.first, row, RunLength(&run))) return 0;
  }
  return 1;
}

// For run 10 .. 20 over source runs 9 .. 12 and 17 .. 22, a is the first and b the second. A
// reference 8 .. 23 encloses both and the row is clean; 9 .. 22 does not, since the comparison is
// strict. A neighbour row without source runs or without a reference is clean.
int NeighbourRowIsClean(PPicture* source, PPicture* s, PPicture* k, std::int32_t runFirst,
                        std::int32_t runLast, std::int32_t neighbourRow) {
  const PSlice* a = FirstRunOfRow(source, neighbourRow);
  while (a != nullptr && a->last < runFirst) a = a->next;
  // A source run reaching the right end of the tested run leaves no room for a second one under
  // it.
  if (a == nullptr || a->last >= runLast) return 1;
  const PSlice* b = a;
  while (b->next != nullptr && b->next->first <= runLast) b = b->next;
  if (b == a) return 1;
  const PSlice* reference = FirstRunOfRow(k, neighbourRow);
  if (reference == nullptr) reference = FirstRunOfRow(s, neighbourRow);
  if (reference == nullptr) return 1;
  return reference->first < a->first && b->last < reference->last;
}

// Works in two scans, K to S and then S to K. The second starts after the first is complete, so a
// piece just given up can come back if it passes the candidate rules.
int ReassignShortBlocks(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                        std::int32_t lastRow, std::int32_t strokeWidth, std::int32_t widthLimit) {
  if (s == nullptr || k == nullptr || !ClipRows(k, &firstRow, &lastRow)) return 1;
  // Kept pieces no longer than the stroke is wide.
  const int keptDone =
      ForEachClosedBlock(k, firstRow, lastRow, [&](std::int32_t b0, std::int32_t b1) {
        const std::int64_t rows = b1 - b0 + 1;
        // The piece is measured along its slant from the middles of its end rows: 3 rows with a
        // drift of 4 columns give length 5. The 64-bit type keeps the squares from overflowing.
        const std::int64_t drift =
            RunMiddle(FirstRunOfRow(k, b1)) - RunMiddle(FirstRunOfRow(k, b0));
        const std::int64_t length =
            drift == 0 ? rows : RoundedSquareRootWide(rows * rows + drift * drift);
        // Pieces this short go without a look at their surroundings; longer ones, up to the stroke
        // width, need candidates directly above and below.
        if (length <= 2) return MoveRows(k, s, b0, b1);
        if (length <= strokeWidth && b0 != 0 && RowHasRuns(s, b0 - 1) && RowHasRuns(s, b1 + 1)) {
          return MoveRows(k, s, b0, b1);
        }
        return 1;
      });
  if (!keptDone) return 0;
  // Short candidate pieces next to the stroke and not on a fork.
  return ForEachClosedBlock(s, firstRow, lastRow, [&](std::int32_t c0, std::int32_t c1) {
    // Answering 1 here means "leave this block and go on", not that it was moved.
    if (c0 == 0 || c1 - c0 + 1 > 2) return 1;
    std::int32_t longest = 0;
    for (std::int32_t row = c0; row <= c1; ++row) {
      longest = std::max(longest, RunLength(FirstRunOfRow(s, row)));
    }
    if (longest > strokeWidth + widthLimit) return 1;
    // One kept neighbour is enough to make the piece a continuation of the stroke.
    if (!RowHasRuns(k, c0 - 1) && !RowHasRuns(k, c1 + 1)) return 1;
    const PSlice* top = FirstRunOfRow(s, c0);
    const PSlice* bottom = FirstRunOfRow(s, c1);
    if (!NeighbourRowIsClean(source, s, k, top->first, top->last, c0 - 1) ||
        !NeighbourRowIsClean(source, s, k, bottom->first, bottom->last, c1 + 1)) {
      return 1;
    }
    return MoveRows(s, k, c0, c1);
  });
}

// Walks up and down from each blob of x, taking over rows of y while they stay wider than the
// stroke and taper as TaperContinues demands. Each walk starts only if the blob's end row is
// itself wider than the stroke.
void ExtendWideBlocks(PPicture* x, PPicture* y, std::int32_t firstRow, std::int32_t lastRow,
                      std::int32_t strokeWidth) {
  if (x == nullptr || y == nullptr || !ClipRows(x, &firstRow, &lastRow)) return;
  std::int32_t row = firstRow;
  while (row <= lastRow) {
    if (!RowHasRuns(x, row)) {
      ++row;
      continue;
    }
    const std::int32_t b0 = row;
    std::int32_t widest = 0;
    while (row <= lastRow && RowHasRuns(x, row)) {
      widest = std::max(widest, RunWidth(FirstRunOfRow(x, row)));
      ++row;
    }
    if (row > lastRow) break;
    const std::int32_t b1 = row - 1;
    std::int32_t resume = row + 1;
    // For a stroke width of 5 the bound is 20, and a blob that reaches it is not extended.
    if (widest < 2 * strokeWidth + 10) {
      std::int32_t previous = RunWidth(FirstRunOfRow(x, b0));
      if (previous > strokeWidth) {
        std::int32_t equalSteps = 0;
        for (std::int32_t j = b0 - 1; j >= firstRow; --j) {
          const PSlice* run = FirstRunOfRow(y, j);
          if (run == nullptr || RunLength(run) <= strokeWidth) break;
          if (!TaperContinues(RunWidth(run), &previous, &equalSteps)) break;
          HandOverRow(y, x, j);
        }
      }
      previous = RunWidth(FirstRunOfRow(x, b1));
      if (previous > strokeWidth) {
        std::int32_t equalSteps = 0;
        std::int32_t j = b1 + 1;
        for (; j <= lastRow; ++j) {
          const PSlice* run = FirstRunOfRow(y, j);
          if (run == nullptr) break;
          const std::int32_t width = RunWidth(run);
          if (width <= strokeWidth || !TaperContinues(width, &previous, &equalSteps)) break;
          HandOverRow(y, x, j);
        }
        // Resuming past the rows just taken keeps them from being read as a new blob and extended
        // again. A walk that stopped at row 14 resumes at 16.
        resume = j + 2;
      }
    }
    row = resume;
  }
}

// Drops narrow candidate blocks first, because the sweep over K treats an overlapping candidate as
// a reason not to trim. The sweep then cuts K into parts at gaps and sideways jumps and passes
// finished parts to finishPart.
void CleanKeptBlocks(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                     std::int32_t lastRow, FigureColumn column, std::int32_t widthLimit) {
  if (s == nullptr || k == nullptr || !ClipRows(k, &firstRow, &lastRow)) return;
  // Narrow candidate pieces are no crossings.
  ForEachClosedBlock(s, firstRow, lastRow, [&](std::int32_t c0, std::int32_t c1) {
    for (std::int32_t row = c0; row <= c1; ++row) {
      if (RunLength(FirstRunOfRow(s, row)) > widthLimit) return 1;
    }
    for (std::int32_t row = c0; row <= c1; ++row) DiscardRow(s, row);
    return 1;
  });
  // Kept blocks: parts that jump sideways or drift against the figure go to the candidates; the
  // line engine also trims rows off the figure where the source goes on past a part's ends.
  const bool trimAllowed = FigureFit.radius == 0;
  bool open = false;
  std::int32_t partStart = 0;
  std::int32_t startMiddle = 0;
  bool top = false;
  bool bottom = false;
  // The drift check comes first: once a part has gone to S its rows in K are empty, so the trim
  // flags are cleared.
  const auto finishPart = [&](std::int32_t endMiddle, std::int32_t endRow) {
    if (MoveSkewedBlock(s, k, startMiddle, partStart, endMiddle, endRow, column)) {
      bottom = false;
      top = false;
    }
    if (trimAllowed && (top || bottom)) TrimOffsetRows(k, partStart, endRow, column, top, bottom);
  };
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    const PSlice* kept = FirstRunOfRow(k, row);
    if (kept != nullptr && !open) {
      open = true;
      partStart = row;
      startMiddle = RunMiddle(kept);
      top = false;
      // The top may be trimmed only if no candidate touches the run from above and the source
      // carries on there with nearly the same ends.
      if (row != firstRow && FirstOverlappingRun(s, row - 1, kept->first, kept->last) == nullptr) {
        top = SourceRowMatchesRun(source, row - 1, kept->first, kept->last,
                                  kContinuationTolerance) != 0;
      }
    } else if (kept != nullptr && partStart > 0) {
      const PSlice* above = FirstRunOfRow(k, row - 1);
      if (above == nullptr) continue;
      const PSlice previous = *above;
      const PSlice current = *kept;
      // Previous run ending at 14: a current run starting at 16 still connects, one starting at 17
      // is a jump.
      const bool jump = previous.last < current.first - 2 || previous.first > current.last + 2;
      if (!jump) continue;
      // The source continues the upper run into this row, so the part above is finished as cut off
      // at its bottom and a new one starts here.
      if (SourceRowMatchesRun(source, row, previous.first, previous.last, kContinuationTolerance)) {
        bottom = true;
        finishPart(RunMiddle(&previous), row - 1);
        partStart = row;
        startMiddle = RunMiddle(&current);
      } else if (SourceRowMatchesRun(source, row - 1, current.first, current.last,
                                     kContinuationTolerance)) {
        // Here the source continues the lower run upwards. The part restarts at this row without
        // finishPart, so the rows above stay in K.
        partStart = row;
        top = true;
        startMiddle = RunMiddle(&current);
      }
    } else if (kept == nullptr && open) {
      open = false;
      const PSlice* above = FirstRunOfRow(k, row - 1);
      if (above == nullptr) continue;
      const PSlice previous = *above;
      bottom =
          FirstOverlappingRun(s, row, previous.first, previous.last) == nullptr &&
          SourceRowMatchesRun(source, row, previous.first, previous.last, kContinuationTolerance);
      finishPart(RunMiddle(&previous), row - 1);
    }
  }
}

// Both ends must agree separately: with tolerance 2, run 10 .. 20 matches 8 .. 22 but not 10 ..
// 23.
int SourceRowMatchesRun(PPicture* source, std::int32_t row, std::int32_t runFirst,
                        std::int32_t runLast, std::int32_t tolerance) {
  for (const PSlice* run = FirstRunOfRow(source, row); run != nullptr; run = run->next) {
    if (std::abs(run->first - runFirst) <= tolerance &&
        std::abs(run->last - runLast) <= tolerance) {
      return 1;
    }
  }
  return 0;
}

int MoveSkewedBlock(PPicture* s, PPicture* k, std::int32_t startMiddle, std::int32_t startRow,
                    std::int32_t endMiddle, std::int32_t endRow, FigureColumn column) {
  // A one-row part has no slope to compare, and this start value lies beyond the tolerance, so it
  // always goes to S.
  std::int64_t excess = 100;
  if (endRow > startRow) {
    const std::int64_t rows = endRow - startRow;
    // Slopes are in hundredths of a column per row. Middles 50 to 58 over 10 rows give 80, a
    // figure moving 4 columns gives 40, and the excess of 40 sends the part to S; exactly 35 would
    // keep it.
    excess = std::int64_t(endMiddle - startMiddle) * 100 / rows -
             (std::int64_t(column(endRow)) - column(startRow)) * 100 / rows;
  }
  if (excess >= -kSkewTolerance && excess <= kSkewTolerance) return 0;
  // HandOverRow replaces what S held on these rows instead of joining it.
  for (std::int32_t row = startRow; row <= endRow; ++row) HandOverRow(k, s, row);
  return 1;
}

void TrimOffsetRows(PPicture* k, std::int32_t startRow, std::int32_t endRow, FigureColumn column,
                    bool trimTop, bool trimBottom) {
  if (trimTop) {
    std::int32_t row = startRow;
    while (row <= endRow && !MiddleOnFigure(k, row, column)) ++row;
    for (std::int32_t discarded = startRow; discarded < row; ++discarded) DiscardRow(k, discarded);
    // If no row lies on the figure, startRow ends up past endRow and the bottom trim is skipped.
    startRow = row;
  }
  if (trimBottom && startRow < endRow) {
    std::int32_t row = endRow;
    while (row >= startRow && !MiddleOnFigure(k, row, column)) --row;
    // Trimmed rows are dropped altogether and do not become candidates in S.
    for (std::int32_t discarded = row + 1; discarded <= endRow; ++discarded) {
      DiscardRow(k, discarded);
    }
  }
}
