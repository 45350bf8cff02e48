/*
 * Builds connected objects from rows of black runs in a single downward pass. A row source, either
 * a picture or a raster file, feeds ZiZivizeDavidod, which passes every row to a Grabber. The
 * Grabber compares the row's runs with those of the row above, and each run starts an object,
 * extends one, or joins two that had been separate. Two entry arrays hold the current and previous
 * rows and trade places after each non-blank row. The finished objects hang from a list header,
 * but the header and the objects are freed separately.
 */
#include "raster/cr2vlib/object_grab.h"

#include <cstdlib>
#include <utility>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/ogmm.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rio/rcb.h"
#include "raster/rio/stream.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrobjgb";
constexpr const char* kNoMemory = "ZiZivizeDavidod - Insufficient memory";
constexpr const char* kIllegal = "ZiZivizeDavidod - Indecipherable or illegal raster file";

// A run of the row being walked, with where it went.
struct RowEntry {
  std::int32_t first, last;  // inclusive columns
  VrGrabObject* object;
  VrGrabStrand* strand;
  VrRunBlock* block;
  std::int32_t index;
};

// Only casts raw memory, with no constructor run, so callers must assign the fields they rely on.
template <typename T>
T* Take() {
  return static_cast<T*>(JOV_allocOGMMBlock(sizeof(T)));
}

// Borrows both entry arrays and has no destructor. Whoever drives it frees the arrays and takes
// over the objects through first(), after a failed row as well.
class Grabber {
 public:
  Grabber(VrGrabList* list, RowEntry* previous, RowEntry* current, std::int64_t capacity)
      : list_(list), prev_(previous), cur_(current), capacity_(capacity) {}

  // 1 done, 0 out of memory, -1 illegal row.
  int AddRow(const std::int32_t* runs, std::int32_t row) {
    // A blank row returns without updating lastRow_, and that is how the next row with runs finds
    // out that it has no neighbour above.
    if (runs[0] == -1 && runs[1] == -1) return 1;
    std::int64_t count = 0;
    // The list ends at a pair whose first value is -1; a first pair like (-1, 5) is no end.
    for (const std::int32_t* pair = runs; pair == runs || pair[0] != -1; pair += 2) {
      std::int32_t first = pair[0], end = pair[1];
      if (first < 0 || end <= 0 || end <= first) return -1;
      // Overlapping runs are fused and ones that step backwards are refused, so entries stay
      // sorted and disjoint as Walk needs. For example, {3, 8} then {5, 12} become the single
      // entry 3..11.
      if (count > 0 && first <= cur_[count - 1].last) {
        if (first < cur_[count - 1].first) return -1;
        if (end - 1 > cur_[count - 1].last) cur_[count - 1].last = end - 1;
        continue;
      }
      if (count >= capacity_) return -1;
      cur_[count++] = RowEntry{first, end - 1, nullptr, nullptr, nullptr, 0};
    }
    // After blank rows the previous entries are stale. With lastRow_ 4 and row 6 the difference is
    // 2, so they are ignored and every run starts afresh.
    if (row - lastRow_ != 1) prevCount_ = 0;
    if (!Walk(count, row)) return 0;
    lastRow_ = row;
    std::swap(prev_, cur_);
    prevCount_ = count;
    return 1;
  }

  VrGrabObject* first() const { return first_; }
  std::int32_t count() const { return objectCount_; }

 private:
  // Moves through both sorted rows side by side. Runs touch even when they meet only at a corner:
  // a run ending at column 4 touches one above that starts at 5, but not one that starts at 6. A
  // current run with no object when it is passed gets a new one.
  bool Walk(std::int64_t count, std::int32_t row) {
    std::int64_t ci = 0, pi = 0;
    while (ci < count) {
      RowEntry& c = cur_[ci];
      if (pi >= prevCount_ || c.last + 1 < prev_[pi].first) {
        if (!c.object && !NewObject(c, row)) return false;
        ++ci;
        continue;
      }
      RowEntry& p = prev_[pi];
      if (p.last < c.first - 1) {
        ++pi;
        continue;
      }
      // A run that already has an object and now touches another one bridges the two. With 0..2
      // and 6..8 above and 1..7 here, the run attaches to the left object, then absorbs the right
      // one.
      if (c.object) {
        if (p.object != c.object) Merge(c.object, p.object, pi, ci);
      } else if (!Attach(c, p, row)) {
        return false;
      }
      // The run that ends first cannot reach the other row's next run, while the longer one still
      // may, so only the shorter moves on.
      if (c.last <= p.last)
        ++ci;
      else
        ++pi;
    }
    return true;
  }

  // The runs are left unset; how many are filled follows from the strand's row range.
  VrRunBlock* NewBlock(VrRunBlock* previous) {
    auto* block = Take<VrRunBlock>();
    if (!block) return nullptr;
    block->previous = previous;
    block->next = nullptr;
    if (previous) previous->next = block;
    return block;
  }

  VrGrabStrand* NewStrand(RowEntry& c, std::int32_t row) {
    auto* strand = Take<VrGrabStrand>();
    VrRunBlock* block = strand ? NewBlock(nullptr) : nullptr;
    if (!block) return nullptr;
    block->runs[0] = VrRun{c.first, c.last - c.first + 1};
    *strand = VrGrabStrand{nullptr, nullptr, row, row, block, block};
    c.strand = strand;
    c.block = block;
    c.index = 0;
    return strand;
  }

  // Objects join at the tail, so the list keeps the order in which their first runs were met.
  bool NewObject(RowEntry& c, std::int32_t row) {
    VrGrabStrand* strand = NewStrand(c, row);
    auto* object = strand ? Take<VrGrabObject>() : nullptr;
    if (!object) return false;
    *object = VrGrabObject{last_, nullptr, strand, strand, c.last - c.first + 1,
                           c.first,  c.last,  row,    row};
    if (last_)
      last_->next = object;
    else
      first_ = object;
    last_ = object;
    ++objectCount_;
    c.object = object;
    return true;
  }

  // first_row needs no update here because rows only increase; only Merge can lower it.
  static void Grow(VrGrabObject* object, const RowEntry& c, std::int32_t row) {
    object->pixel_count += c.last - c.first + 1;
    if (c.first < object->first_column) object->first_column = c.first;
    if (c.last > object->last_column) object->last_column = c.last;
    if (row > object->last_row) object->last_row = row;
  }

  // A strand takes one run per row. If two runs lie under the same run above, the first continues
  // its strand and the second finds last_row already equal to row, so it opens a new strand in the
  // same object.
  bool Attach(RowEntry& c, const RowEntry& p, std::int32_t row) {
    VrGrabObject* object = p.object;
    VrGrabStrand* strand = p.strand;
    if (strand->last_row < row) {
      std::int32_t held = strand->last_row - strand->first_row + 1;
      VrRunBlock* block = strand->current_block;
      // held is at least 1, so a remainder of 0 means the last block is full: after 18 runs the
      // next goes to index 0 of a new block, while after 19 it goes to index 1.
      if (held % kVrRunsPerBlock == 0) {
        block = NewBlock(block);
        if (!block) return false;
        strand->current_block = block;
      }
      std::int32_t index = held % kVrRunsPerBlock;
      block->runs[index] = VrRun{c.first, c.last - c.first + 1};
      strand->last_row = row;
      c.strand = strand;
      c.block = block;
      c.index = index;
    } else {
      VrGrabStrand* added = NewStrand(c, row);
      if (!added) return false;
      added->previous = object->last_strand;
      object->last_strand->next = added;
      object->last_strand = added;
    }
    c.object = object;
    Grow(object, c, row);
    return true;
  }

  // Splices the strands of gone behind those of keep and frees only the object header. Strands and
  // blocks stay where they are, so the strand pointers in the row entries remain valid.
  void Merge(VrGrabObject* keep, VrGrabObject* gone, std::int64_t pi, std::int64_t ci) {
    keep->last_strand->next = gone->first_strand;
    gone->first_strand->previous = keep->last_strand;
    keep->last_strand = gone->last_strand;
    keep->pixel_count += gone->pixel_count;
    if (gone->first_column < keep->first_column) keep->first_column = gone->first_column;
    if (gone->first_row < keep->first_row) keep->first_row = gone->first_row;
    if (gone->last_column > keep->last_column) keep->last_column = gone->last_column;
    if (gone->last_row > keep->last_row) keep->last_row = gone->last_row;
    // Entries before pi have been passed and are not read again. Those from pi on may still name
    // gone and would lead to freed memory.
    for (std::int64_t i = pi; i < prevCount_; ++i)
      if (prev_[i].object == gone) prev_[i].object = keep;
    // Current entries are updated from the start because they become the previous row of the next
    // AddRow.
    for (std::int64_t i = 0; i <= ci; ++i)
      if (cur_[i].object == gone) cur_[i].object = keep;
    if (gone->previous)
      gone->previous->next = gone->next;
    else
      first_ = gone->next;
    if (gone->next)
      gone->next->previous = gone->previous;
    else
      last_ = gone->previous;
    --objectCount_;
    JOV_freeOGMMBlock(gone);
  }

  VrGrabList* list_;
  RowEntry* prev_;
  RowEntry* cur_;
  std::int64_t capacity_;
  std::int64_t prevCount_ = 0;
  std::int32_t lastRow_ = -2;
  VrGrabObject* first_ = nullptr;
  VrGrabObject* last_ = nullptr;
  std::int32_t objectCount_ = 0;
};

void FreeStrand(VrGrabStrand* strand) {
  for (VrRunBlock* block = strand->first_block; block;) {
    VrRunBlock* next = block->next;
    JOV_freeOGMMBlock(block);
    block = next;
  }
  JOV_freeOGMMBlock(strand);
}

// Rows of a picture through one run-list buffer.
struct PictureRows {
  TPicture* picture;
  std::int32_t* buffer;
  std::uint32_t row;
};

// Every row overwrites the same buffer. That works because AddRow copies the runs into its entries
// before the next row is asked for.
const std::int32_t* NextPictureRow(void* context) {
  auto* rows = static_cast<PictureRows*>(context);
  if (rows->row >= rows->picture->rows) return nullptr;
  GetSlineTPicture(rows->picture, rows->row++, rows->buffer, 0, rows->picture->columns - 1,
                   nullptr);
  return rows->buffer;
}

const std::int32_t* NextFileRow(void* context) {
  auto* rcb = static_cast<RCB*>(context);
  rioSwapRasterSline(rcb);
  return rioReadRasterSline(rcb);
}

}  // namespace

VrGrabList* ZiZivizeDavidod(VrRowSource source, void* context, int firstColumn, int firstRow,
                            int lastColumn, int lastRow, double resolution) {
  auto* list = static_cast<VrGrabList*>(JOV_callocOGMMBlock(1, sizeof(VrGrabList)));
  if (!list) {
    Err_Log(kSource, 231, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  *list = VrGrabList{firstColumn, lastColumn, firstRow, lastRow, 0, resolution,
                     nullptr,     nullptr,    nullptr};
  std::int64_t width = static_cast<std::int64_t>(lastColumn) - firstColumn + 1;
  // Sized from the window's width: columns 0..9 give 12 entries. A row with more separate runs
  // than this is rejected as illegal. An inverted window still gets 2.
  std::int64_t capacity = (width > 0 ? width : 0) + 2;
  std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * sizeof(RowEntry);
  // The allocator is given a 32-bit size, so a larger request is treated as out of memory instead
  // of being cut short.
  auto* previous = bytes <= UINT32_MAX
                       ? static_cast<RowEntry*>(JOV_allocOGMMBlock(static_cast<std::uint32_t>(bytes)))
                       : nullptr;
  if (!previous) {
    Err_Log(kSource, 255, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    JOV_freeOGMMBlock(list);
    return nullptr;
  }
  auto* current = static_cast<RowEntry*>(JOV_allocOGMMBlock(static_cast<std::uint32_t>(bytes)));
  if (!current) {
    Err_Log(kSource, 258, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    JOV_freeOGMMBlock(previous);
    JOV_freeOGMMBlock(list);
    return nullptr;
  }
  Grabber grabber(list, previous, current, capacity);
  int status = 1;
  std::int32_t row = 0;
  // The status is tested before the source is called, so no row is read after a failure. Blank
  // rows count too, which keeps row numbers true to the picture.
  for (const std::int32_t* runs; status == 1 && (runs = source(context)) != nullptr; ++row)
    status = grabber.AddRow(runs, row);
  JOV_freeOGMMBlock(previous);
  JOV_freeOGMMBlock(current);
  if (status != 1) {
    VrFreeObjectList(grabber.first());
    JOV_freeOGMMBlock(list);
    if (status == 0)
      Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    else
      Err_Log(kSource, 507, kErrFatal, kErrCodeBadRaster, kIllegal, nullptr, 0);
    return nullptr;
  }
  // Finding no objects is not an error, so nothing is logged.
  if (!grabber.first()) {
    JOV_freeOGMMBlock(list);
    return nullptr;
  }
  list->first_object = grabber.first();
  list->object_count = grabber.count();
  return list;
}

// The bounds only set the recorded window and the entry capacity; rows are still read across their
// full width. A picture without bounds, rows or columns gives null without a report.
VrGrabList* VrGrabPicture(TPicture* picture) {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  if (!picture || !rastGetImageBounds(picture, &xmin, &ymin, &xmax, &ymax)) return nullptr;
  if (picture->rows == 0 || picture->columns == 0) return nullptr;
  double resolution = GuardedResolution(rastGetImageColumnDPI(picture));
  std::int32_t* buffer = alloc_sline(picture->columns);
  if (!buffer) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
    return nullptr;
  }
  PictureRows rows{picture, buffer, 0};
  VrGrabList* list =
      ZiZivizeDavidod(NextPictureRow, &rows, static_cast<int>(xmin), static_cast<int>(ymin),
                      static_cast<int>(xmax), static_cast<int>(ymax), resolution);
  free_sline(buffer);
  return list;
}

VrGrabList* VrGrabRasterFile(std::FILE* file, int format) {
  Stream* stream = file ? rioOpenStream(file, "r") : nullptr;
  int status = 0;
  RCB* rcb = stream ? rioOpenRasterInput(stream, format, &status, nullptr) : nullptr;
  if (!rcb) {
    if (stream) rioCloseStream(stream);
    Err_Log(kSource, 102, kErrFatal, kErrCodeBadRaster, kIllegal, nullptr, 0);
    return nullptr;
  }
  double resolution = rioGetXResolution(rcb);
  if (resolution == 0.0) resolution = kDefaultResolution;
  VrGrabList* list = ZiZivizeDavidod(NextFileRow, rcb, 0, 0, rioGetColumns(rcb), rioGetRows(rcb),
                                     GuardedResolution(resolution));
  // The reader hands any header extension to its caller; the grabber has no use for it.
  std::free(rioGetExtension(rcb));
  // The raster reads through the stream, so it is closed first.
  rioCloseRaster(rcb);
  rioCloseStream(stream);
  return list;
}

// Does not unlink the object from its neighbours, so take it out of its list first unless the
// whole list is being discarded.
void VrFreeGrabObject(VrGrabObject* object) {
  if (!object) return;
  for (VrGrabStrand* strand = object->first_strand; strand;) {
    VrGrabStrand* next = strand->next;
    FreeStrand(strand);
    strand = next;
  }
  JOV_freeOGMMBlock(object);
}

void VrFreeObjectList(VrGrabObject* first) {
  while (first) {
    VrGrabObject* next = first->next;
    VrFreeGrabObject(first);
    first = next;
  }
}

// Objects still wanted or still to be freed must be picked up first, since the header may hold the
// last pointer to them.
void VrFreeGrabList(VrGrabList* list) {
  if (list) JOV_freeOGMMBlock(list);
}
