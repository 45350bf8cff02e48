#include "raster/cleantool/object_grabber.h"

#include <algorithm>
#include <cstdlib>

#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/redit_engine_steps.h"
#include "raster/picture/scratch_heap.h"

namespace {

// A run of the active list: an unmatched run of the previous row or a handled run of this one.
struct ActiveRun {
  ActiveRun* next;
  scObject* object;
  std::int32_t start, end;  // end exclusive
  std::int32_t chain;       // rows of the vertical chain this run ends
};

// Per-object grabbing counters that do not belong in the finished record.
struct GrabObject {
  scObject record;
  std::int32_t runs;
  std::int32_t shortRuns;
  std::int32_t activeRuns;
};

GrabObject* Grab(scObject* object) { return reinterpret_cast<GrabObject*>(object); }

class Grabber {
 public:
  Grabber(BlockPool* runs, BlockPool* objects, std::int32_t sentinelColumn)
      : runPool_(runs), objectPool_(objects), sentinelColumn_(sentinelColumn) {}

  bool Start() {
    head_ = sentinel_ = NewRun(nullptr, sentinelColumn_, sentinelColumn_);
    return head_ != nullptr;
  }

  // Matches one row's runs (pairs ended by -1) against the active list.
  bool Row(const std::int32_t* runs, std::int32_t row) {
    ActiveRun** link = &head_;
    for (std::int32_t i = 0; runs[2 * i] != kSlineEnd; ++i) {
      std::int32_t s = runs[2 * i], e = runs[2 * i + 1];
      while ((*link)->end < s) Close(link);
      ActiveRun* a = *link;
      if (e < a->start) {
        scObject* object = NewObject(s, e, row);
        ActiveRun* run = object ? NewRun(object, s, e) : nullptr;
        if (run == nullptr) return false;
        run->next = a;
        *link = run;
        link = &run->next;
        continue;
      }
      scObject* o = a->object;
      AddRun(o, s, e);
      o->boundaryLength += std::abs(a->start - s) + std::abs(a->end - e) + 2;
      o->xmin = std::min(o->xmin, s);
      o->xmax = std::max(o->xmax, e);
      o->ymax = row;
      std::int32_t lastEnd = a->end;  // end of the previous-row run last matched or absorbed
      a->chain += 1;
      a->start = s;
      a->end = e;
      link = &a->next;
      for (;;) {
        // Previous-row runs under the current run join its object.
        while (lastEnd < e && (*link)->start <= e) {
          ActiveRun* b = *link;
          lastEnd = b->end;
          Absorb(link, o, e);
        }
        // Current-row runs that start under the last previous-row run join it too.
        if (lastEnd > e && runs[2 * (i + 1)] != kSlineEnd && runs[2 * (i + 1)] <= lastEnd) {
          ++i;
          std::int32_t s2 = runs[2 * i], e2 = runs[2 * i + 1];
          ActiveRun* run = NewRun(o, s2, e2);
          if (run == nullptr) return false;
          run->next = *link;
          *link = run;
          link = &run->next;
          AddRun(o, s2, e2);
          o->boundaryLength += s2 - std::min(lastEnd, e2) + 2;
          if (e2 > lastEnd) o->boundaryLength += e2 - lastEnd;
          o->xmax = std::max(o->xmax, e2);
          e = e2;
          continue;
        }
        break;
      }
    }
    while (*link != sentinel_) Close(link);
    return true;
  }

  scObject* first() const { return first_; }

 private:
  ActiveRun* NewRun(scObject* object, std::int32_t start, std::int32_t end) {
    auto* run = static_cast<ActiveRun*>(GetPoolElement(runPool_));
    if (run == nullptr) return nullptr;
    *run = ActiveRun{nullptr, object, start, end, 1};
    if (object != nullptr) Grab(object)->activeRuns += 1;
    return run;
  }

  scObject* NewObject(std::int32_t s, std::int32_t e, std::int32_t row) {
    auto* grab = static_cast<GrabObject*>(GetPoolElement(objectPool_));
    if (grab == nullptr) return nullptr;
    *grab = GrabObject{};
    scObject* o = &grab->record;
    o->xmin = s;
    o->xmax = e;
    o->ymin = o->ymax = row;
    o->seedColumn = s;
    o->boundaryLength = e - s + 2;
    AddRun(o, s, e);
    o->prev = last_;
    if (last_ != nullptr) last_->next = o; else first_ = o;
    last_ = o;
    return o;
  }

  static void AddRun(scObject* o, std::int32_t s, std::int32_t e) {
    o->mass += e - s;
    Grab(o)->runs += 1;
    if (e - s < 3) Grab(o)->shortRuns += 1;
  }

  // Takes the run at *link out of the active list: its lower edge joins the boundary.
  void Close(ActiveRun** link) {
    ActiveRun* a = *link;
    scObject* o = a->object;
    o->boundaryLength += a->end - a->start;
    if (a->chain > 1) o->numcolumns += 1;
    Remove(link);
  }

  void Remove(ActiveRun** link) {
    ActiveRun* a = *link;
    *link = a->next;
    Grab(a->object)->activeRuns -= 1;
    PutPoolElement(runPool_, a);
  }

  void Absorb(ActiveRun** link, scObject* o, std::int32_t e) {
    ActiveRun* b = *link;
    std::int32_t start = b->start, end = b->end;
    scObject* q = b->object;
    if (b->chain > 1) q->numcolumns += 1;
    Remove(link);
    if (q != o) Merge(o, q);
    o->boundaryLength += start - std::min(end, e);
    if (end > e) o->boundaryLength += end - e;
  }

  // Object q joins o: its totals, its box and its remaining active runs.
  void Merge(scObject* o, scObject* q) {
    o->xmin = std::min(o->xmin, q->xmin);
    o->xmax = std::max(o->xmax, q->xmax);
    o->ymax = std::max(o->ymax, q->ymax);
    if (q->ymin < o->ymin) {
      o->ymin = q->ymin;
      o->seedColumn = q->seedColumn;
    }
    o->mass += q->mass;
    o->boundaryLength += q->boundaryLength;
    o->numcolumns = std::int16_t(o->numcolumns + q->numcolumns);
    Grab(o)->shortRuns += Grab(q)->shortRuns;
    Grab(o)->runs += Grab(q)->runs;
    std::int32_t left = Grab(q)->activeRuns;
    for (ActiveRun* run = head_; left > 0 && run != nullptr; run = run->next) {
      if (run->object == q) {
        run->object = o;
        --left;
      }
    }
    Grab(o)->activeRuns += Grab(q)->activeRuns;
    Grab(q)->activeRuns = 0;
    if (q->prev != nullptr) q->prev->next = q->next; else first_ = q->next;
    if (q->next != nullptr) q->next->prev = q->prev; else last_ = q->prev;
    PutPoolElement(objectPool_, Grab(q));
  }

  BlockPool* runPool_;
  BlockPool* objectPool_;
  std::int32_t sentinelColumn_;
  ActiveRun* head_ = nullptr;
  ActiveRun* sentinel_ = nullptr;
  scObject* first_ = nullptr;
  scObject* last_ = nullptr;
};

void Finish(scGrabResult* result, scObject* first) {
  result->objects = first;
  result->count = 0;
  for (scObject* o = first; o != nullptr; o = o->next) {
    GrabObject* grab = Grab(o);
    result->count += 1;
    std::int64_t boundary = std::max<std::int32_t>(o->boundaryLength, 1);
    o->mpRatio = std::int16_t(std::min<std::int64_t>(std::int64_t(o->mass) * 100 / boundary, 32767));
    o->pctShort = std::int16_t(grab->runs > 0 ? grab->shortRuns * 100 / grab->runs : 0);
    o->width = o->xmax - o->xmin;
    o->height = o->ymax - o->ymin + 1;
    o->xmax -= 1;
    if (o->numcolumns == 0) o->numcolumns = 1;
    o->orientation = 0;
    o->mark = 0;
  }
}

}  // namespace

scGrabResult* scObjectGrabber(TPicture* picture, std::int32_t firstColumn, std::int32_t firstRow,
                              std::int32_t lastColumn, std::int32_t endRow, double value) {
  if (picture == nullptr || firstColumn < 0 || firstRow < 0 || lastColumn < firstColumn) {
    return nullptr;
  }
  std::int32_t* runs = alloc_sline(std::uint32_t(lastColumn) + 1);
  BlockPool* runPool = AllocPool(sizeof(ActiveRun), "scObjectGrabber");
  BlockPool* objectPool = AllocPool(sizeof(GrabObject), "scObjectGrabber");
  auto* result = static_cast<scGrabResult*>(ScratchAllocZeroed(1, sizeof(scGrabResult)));
  bool ok = runs != nullptr && runPool != nullptr && objectPool != nullptr && result != nullptr;
  Grabber grabber(runPool, objectPool, lastColumn + 10);
  ok = ok && grabber.Start();
  for (std::int32_t row = firstRow; ok && row < endRow; ++row) {
    GetSlineTPicture(picture, std::uint32_t(row), runs, std::uint32_t(firstColumn),
                     std::uint32_t(lastColumn), nullptr);
    ok = grabber.Row(runs, row);
  }
  if (runs != nullptr) free_sline(runs);
  FreePool(runPool);
  if (!ok) {
    FreePool(objectPool);
    if (result != nullptr) HeapFree(RastScratchHeap, 0, result);
    return nullptr;
  }
  *result = scGrabResult{firstColumn, lastColumn, firstRow, endRow, 0, value, nullptr, objectPool};
  Finish(result, grabber.first());
  TraceCheckpoint("After scObjGrab, including ColPool", 2);
  return result;
}

scGrabResult* GrabPictureObjects(TPicture* picture) {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  if (rastGetImageBounds(picture, &xmin, &ymin, &xmax, &ymax) == 0) return nullptr;
  return scObjectGrabber(picture, std::int32_t(xmin), std::int32_t(ymin), std::int32_t(xmax),
                         std::int32_t(ymax) + 1, double(picture->columnDpi));
}

void FreeGrabResult(scGrabResult* grab) {
  if (grab == nullptr) return;
  FreePool(grab->pool);
  if (RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, grab);
}
