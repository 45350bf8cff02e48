// The passes that sort the runs of a band picture into the kept picture K (the stroke) and the
// candidate picture S (runs near the figure not, or not yet, taken: too wide, crossing strokes,
// blobs at junctions). Each pass works on one source, S and K of one orientation and a row range;
// the figure enters through the fit state and the run test or column function handed in.
//
// A pass on a null S or K does nothing and succeeds. Passes with a status answer 0 only when a
// run could not be added or split for lack of memory (reported by the run-list picture).
#pragma once

#include <cstdint>

#include "raster/picture/ppicture.h"
#include "raster/select/figure_fit.h"

// Row verbs on run-list pictures. A row outside the picture holds no runs.
PSlice* FirstRunOfRow(const PPicture* picture, std::int32_t row);
PSlice* LastRunOfRow(const PPicture* picture, std::int32_t row);
bool RowHasRuns(const PPicture* picture, std::int32_t row);
// The row's first run that shares a column with first .. last, or null.
PSlice* FirstOverlappingRun(const PPicture* picture, std::int32_t row, std::int32_t first,
                            std::int32_t last);
std::int32_t RunLength(const PSlice* run);
std::int32_t RunMiddle(const PSlice* run);
// Drops the row's runs, their nodes back to the picture's pool.
void DiscardRow(PPicture* picture, std::int32_t row);
// Replaces to's row list by from's, which becomes empty. The nodes travel with the list, so a
// picture that received rows must be cleared or freed before the one that gave them; the
// engines only ever hand rows from K to S.
void HandOverRow(PPicture* from, PPicture* to, std::int32_t row);
// Deletes the span from one picture and adds it to the other.
int MoveSpan(PPicture* from, PPicture* to, std::int32_t first, std::int32_t row,
             std::int32_t length);

// Both engines may first close small holes and gaps of a band picture: its 3 x 3 closing, made
// through an empty scratch picture of its size that is left empty again.
int ClosePPicture(PPicture* picture, PPicture* scratch);

void AccumulateRunCentres(PPicture* picture, std::int32_t lengthLimit, bool swapped);
int SplitRunsByFigure(PPicture* s, PPicture* k, std::int32_t firstRow, std::int32_t lastRow,
                      std::int32_t widthLimit, FigureRunTest test);
int MergeRowFragments(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                      std::int32_t lastRow, std::int32_t widthLimit, FigureRunTest test,
                      WidthHistogram* histogram);
void AccumulateKeptCentres(PPicture* k, std::int32_t firstRow, std::int32_t lastRow,
                           std::int32_t widthLimit, bool swapped);
int RecheckRunsAgainstFigure(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                             std::int32_t lastRow, std::int32_t widthLimit, FigureRunTest test);
// The fork test: 0 when run (columns first .. last) sits over two or more source runs of the
// neighbour row that the reference run of that row (K's, else S's) does not enclose.
int NeighbourRowIsClean(PPicture* source, PPicture* s, PPicture* k, std::int32_t runFirst,
                        std::int32_t runLast, std::int32_t neighbourRow);
int ReassignShortBlocks(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                        std::int32_t lastRow, std::int32_t strokeWidth, std::int32_t widthLimit);
// Grows each blob of x by the tapering rows of y next to it.
void ExtendWideBlocks(PPicture* x, PPicture* y, std::int32_t firstRow, std::int32_t lastRow,
                      std::int32_t strokeWidth);
void CleanKeptBlocks(PPicture* source, PPicture* s, PPicture* k, std::int32_t firstRow,
                     std::int32_t lastRow, FigureColumn column, std::int32_t widthLimit);
int SourceRowMatchesRun(PPicture* source, std::int32_t row, std::int32_t runFirst,
                        std::int32_t runLast, std::int32_t tolerance);
int MoveSkewedBlock(PPicture* s, PPicture* k, std::int32_t startMiddle, std::int32_t startRow,
                    std::int32_t endMiddle, std::int32_t endRow, FigureColumn column);
void TrimOffsetRows(PPicture* k, std::int32_t startRow, std::int32_t endRow, FigureColumn column,
                    bool trimTop, bool trimBottom);
