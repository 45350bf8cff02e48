#include "raster/select/component_set.h"

#include <algorithm>

#include "raster/picture/block_pool.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

namespace {

// Marks a component can carry; any mark left after filtering selects it.
constexpr std::int16_t kAreaMark = 1;
constexpr std::int16_t kSizeMark = 2;
constexpr std::int16_t kPositionMark = 4;

struct Component {
  std::int16_t marks;
  std::int32_t area;
  std::int32_t minColumn, maxColumn, minRow, maxRow;
  // Merged components point at the one that absorbed them.
  Component* parent;
  Component* next;
};

// One run per row over consecutive rows, each touching the one above. What the replay needs to
// find the chain's runs again: where its first run starts and which rows it covers.
struct RunChain {
  std::int32_t firstColumn;
  // The latest run {first, end} while labelling, and the run of the row being labelled that
  // continues it (taken over once the row is done).
  std::int32_t latestFirst;
  std::int32_t end;
  std::int32_t nextFirst;
  std::int32_t nextEnd;
  std::int32_t firstRow;
  std::int32_t lastRow;
  Component* owner;
  RunChain* nextCreated;
};

union PoolElement {
  Component component;
  RunChain chain;
};

}  // namespace

struct ComponentSet {
  TPicture* source;
  std::uint32_t componentCount;
  Component* firstComponent;
  RunChain* firstChain;
  RunChain* lastChain;
  PixelWindow window;  // the grown window
  std::int32_t colour;
  std::int64_t minimum, maximum;
  std::int32_t sizeMode;
  PixelWindow position;
  std::uint32_t positionMode;
  ComponentFilter filter;
  std::int32_t kept;
  BlockPool pool;
  // Runs of one row; the active chains of the row above and of the row being read, by column.
  std::int32_t* runs;
  RunChain** active;
  RunChain** nextActive;
};

namespace {

// The scratch heap and the pool report nothing themselves: a block or element that cannot be had
// is reported here as a shortage, so callers can tell it from a window without components.
void* ReportShortage() { return RastFailNull(1, "BuildComponentSet"); }

void* ScratchBlock(std::size_t bytes) {
  void* block = ScratchAllocZeroed(1, bytes);
  return block != nullptr ? block : ReportShortage();
}

void* TakePoolElement(ComponentSet* set) {
  void* element = GetPoolElement(&set->pool);
  return element != nullptr ? element : ReportShortage();
}

void FreeScratchBlock(void* block) {
  if (block != nullptr) HeapFree(RastScratchHeap, 0, block);
}

Component* Root(Component* component) {
  while (component->parent != nullptr) {
    if (component->parent->parent != nullptr) component->parent = component->parent->parent;
    component = component->parent;
  }
  return component;
}

// Joins two components; the absorbed one keeps pointing at the survivor.
Component* MergeComponents(Component* a, Component* b) {
  a = Root(a);
  b = Root(b);
  if (a == b) return a;
  a->area += b->area;
  a->minColumn = std::min(a->minColumn, b->minColumn);
  a->maxColumn = std::max(a->maxColumn, b->maxColumn);
  a->minRow = std::min(a->minRow, b->minRow);
  a->maxRow = std::max(a->maxRow, b->maxRow);
  b->parent = a;
  return a;
}

// The runs of the colour in the row between the window's columns, each {first, end}; answers a
// pointer to the end marker. White runs are written over the black ones, read one pair in.
std::int32_t* ReadWindowRuns(ComponentSet* set, std::int32_t row) {
  std::int32_t* runs = set->runs;
  const std::uint32_t left = std::uint32_t(set->window.left);
  const std::uint32_t right = std::uint32_t(set->window.right);
  if (set->colour != 0) {
    GetSlineTPicture(set->source, std::uint32_t(row), runs, left, right, nullptr);
    while (runs[0] != kSlineEnd) runs += 2;
    return runs;
  }
  GetSlineTPicture(set->source, std::uint32_t(row), runs + 2, left, right, nullptr);
  const std::int32_t* black = runs + 2;
  std::int32_t* write = runs;
  std::int32_t position = set->window.left;
  for (; black[0] != kSlineEnd; black += 2) {
    if (black[0] > position) {
      write[0] = position;
      write[1] = black[0];
      write += 2;
    }
    position = black[1];
  }
  if (position <= set->window.right) {
    write[0] = position;
    write[1] = set->window.right + 1;
    write += 2;
  }
  write[0] = kSlineEnd;
  write[1] = kSlineEnd;
  return write;
}

}  // namespace

void FreeComponentSet(ComponentSet* set) {
  if (set == nullptr) return;
  ResetPool(&set->pool);
  free_sline(set->runs);
  FreeScratchBlock(set->active);
  FreeScratchBlock(set->nextActive);
  FreeScratchBlock(set);
}

namespace {

Component* NewComponent(ComponentSet* set, std::int32_t row, std::int32_t first, std::int32_t end) {
  auto* component = static_cast<Component*>(TakePoolElement(set));
  if (component == nullptr) return nullptr;
  *component = Component{0, 0, first, end - 1, row, row, nullptr, set->firstComponent};
  set->firstComponent = component;
  ++set->componentCount;
  return component;
}

RunChain* NewChain(ComponentSet* set, Component* owner, std::int32_t row, std::int32_t first,
                   std::int32_t end) {
  auto* chain = static_cast<RunChain*>(TakePoolElement(set));
  if (chain == nullptr) return nullptr;
  *chain = RunChain{first, first, end, first, end, row, row, owner, nullptr};
  if (set->lastChain != nullptr)
    set->lastChain->nextCreated = chain;
  else
    set->firstChain = chain;
  set->lastChain = chain;
  return chain;
}

// Labels one row against the chains active from the row above; answers the number of chains
// active after it, or -1 when the pool runs dry.
std::int32_t LabelRow(ComponentSet* set, std::int32_t row, std::int32_t activeCount) {
  std::int32_t* runsEnd = ReadWindowRuns(set, row);
  RunChain** above = set->active;
  RunChain** below = set->nextActive;
  std::int32_t belowCount = 0;
  std::int32_t cursor = 0;
  // Index of the chain of the row above that the last run continued: chains left of it are taken.
  std::int32_t lastContinued = -1;
  for (const std::int32_t* run = set->runs; run < runsEnd; run += 2) {
    const std::int32_t first = run[0];
    const std::int32_t end = run[1];
    // Chains ending before the run cannot touch it or any later run.
    while (cursor < activeCount && above[cursor]->end < first) ++cursor;
    Component* owner = nullptr;
    RunChain* continued = nullptr;
    for (std::int32_t k = cursor; k < activeCount && above[k]->latestFirst <= end; ++k) {
      RunChain* chain = above[k];
      owner = owner == nullptr ? Root(chain->owner) : MergeComponents(owner, chain->owner);
      if (continued == nullptr && k > lastContinued) {
        continued = chain;
        lastContinued = k;
      }
    }
    if (owner == nullptr) owner = NewComponent(set, row, first, end);
    if (owner == nullptr) return -1;
    owner->area += end - first;
    owner->minColumn = std::min(owner->minColumn, first);
    owner->maxColumn = std::max(owner->maxColumn, end - 1);
    owner->maxRow = std::max(owner->maxRow, row);
    if (continued != nullptr) {
      continued->nextFirst = first;
      continued->nextEnd = end;
      continued->lastRow = row;
    } else {
      continued = NewChain(set, owner, row, first, end);
      if (continued == nullptr) return -1;
    }
    below[belowCount++] = continued;
    // A chain ending within this run cannot touch the next run.
    while (cursor < activeCount && above[cursor]->end <= end) ++cursor;
  }
  for (std::int32_t i = 0; i < belowCount; ++i) {
    below[i]->latestFirst = below[i]->nextFirst;
    below[i]->end = below[i]->nextEnd;
  }
  std::swap(set->active, set->nextActive);
  return belowCount;
}

}  // namespace

ComponentSet* BuildComponentSet(TPicture* source, PixelWindow window, std::int32_t colour) {
  auto* set = static_cast<ComponentSet*>(ScratchBlock(sizeof(ComponentSet)));
  if (set == nullptr) return nullptr;
  set->source = source;
  set->window = window;
  set->colour = colour;
  InitPool(&set->pool, sizeof(PoolElement));
  const std::uint32_t width = std::uint32_t(window.right - window.left + 1);
  // A row holds at most (width + 1) / 2 runs of either colour.
  const std::size_t most = width / 2 + 2;
  set->runs = alloc_sline(width + 300);
  set->active = static_cast<RunChain**>(ScratchBlock(most * sizeof(RunChain*)));
  set->nextActive = static_cast<RunChain**>(ScratchBlock(most * sizeof(RunChain*)));
  if (set->runs == nullptr || set->active == nullptr || set->nextActive == nullptr) {
    FreeComponentSet(set);
    return nullptr;
  }
  std::int32_t activeCount = 0;
  for (std::int32_t row = window.top; row <= window.bottom; ++row) {
    activeCount = LabelRow(set, row, activeCount);
    if (activeCount < 0) {
      FreeComponentSet(set);
      return nullptr;
    }
  }
  if (set->componentCount == 0) {
    FreeComponentSet(set);
    return nullptr;
  }
  return set;
}

namespace {

bool InRange(const ComponentSet* set, std::int64_t size) {
  return set->minimum <= size && size <= set->maximum;
}

bool Keeps(const ComponentSet* set, bool inRange) {
  return (inRange && set->sizeMode == kKeepInsideRange) ||
         (!inRange && set->sizeMode == kKeepOutsideRange);
}

// Adds the mark to every component the size mode keeps by the range test; answers how many.
std::int32_t MarkInRange(ComponentSet* set, std::int16_t mark,
                         bool (*inRange)(const ComponentSet*, const Component*)) {
  std::int32_t marked = 0;
  for (Component* c = set->firstComponent; c != nullptr; c = c->next) {
    if (c->parent != nullptr) continue;
    if (Keeps(set, inRange(set, c))) {
      c->marks |= mark;
      ++marked;
    }
  }
  return marked;
}

bool WidthAndHeightInRange(const ComponentSet* set, const Component* c) {
  return InRange(set, c->maxColumn - c->minColumn) && InRange(set, c->maxRow - c->minRow);
}

bool LargerSideInRange(const ComponentSet* set, const Component* c) {
  return InRange(set, std::max(c->maxColumn - c->minColumn, c->maxRow - c->minRow));
}

bool AreaInRange(const ComponentSet* set, const Component* c) { return InRange(set, c->area); }

std::int32_t MarkByWidthAndHeight(ComponentSet* set) {
  return MarkInRange(set, kSizeMark, WidthAndHeightInRange);
}
std::int32_t MarkByLargerSide(ComponentSet* set) {
  return MarkInRange(set, kSizeMark, LargerSideInRange);
}
std::int32_t MarkByArea(ComponentSet* set) { return MarkInRange(set, kAreaMark, AreaInRange); }

std::int32_t MarkByPosition(ComponentSet* set) {
  const PixelWindow& w = set->position;
  std::int32_t marked = 0;
  for (Component* c = set->firstComponent; c != nullptr; c = c->next) {
    if (c->parent != nullptr) continue;
    std::uint32_t kind;
    if (c->maxColumn < w.left || c->minColumn > w.right || c->maxRow < w.top ||
        c->minRow > w.bottom) {
      kind = 1;
    } else if (w.left <= c->minColumn && c->maxColumn <= w.right && w.top <= c->minRow &&
               c->maxRow <= w.bottom) {
      kind = 2;
    } else if (c->minColumn >= w.left || c->maxColumn <= w.right || c->minRow >= w.top ||
               c->maxRow <= w.bottom) {
      kind = 4;
    } else {
      kind = 8;
    }
    if ((set->positionMode & kind) != 0) {
      c->marks |= kPositionMark;
      ++marked;
    }
  }
  return marked;
}

// Keeps the components that passed both the size test (which adds sizeMark) and the position
// test.
std::int32_t KeepBothMarks(ComponentSet* set, std::int32_t (*sizeTest)(ComponentSet*),
                           std::int16_t sizeMark) {
  if (sizeTest(set) == 0 || MarkByPosition(set) == 0) return 0;
  const std::int16_t both = std::int16_t(sizeMark | kPositionMark);
  std::int32_t kept = 0;
  for (Component* c = set->firstComponent; c != nullptr; c = c->next) {
    if (c->parent != nullptr) continue;
    if ((c->marks & both) == both) {
      ++kept;
    } else {
      c->marks = std::int16_t(c->marks & ~both);
    }
  }
  return kept;
}

}  // namespace

std::int32_t SpeckleFilter(ComponentSet* set) {
  return KeepBothMarks(set, MarkByWidthAndHeight, kSizeMark);
}
std::int32_t WindowObjectFilter(ComponentSet* set) {
  return KeepBothMarks(set, MarkByLargerSide, kSizeMark);
}
std::int32_t AreaFilter(ComponentSet* set) { return KeepBothMarks(set, MarkByArea, kAreaMark); }

std::int32_t MarkAllComponents(ComponentSet* set) {
  std::int32_t kept = 0;
  for (Component* c = set->firstComponent; c != nullptr; c = c->next) {
    if (c->parent != nullptr) continue;
    c->marks = kAreaMark | kSizeMark | kPositionMark;
    ++kept;
  }
  return kept;
}

std::int32_t ClearComponentMarks(ComponentSet* set) {
  for (Component* c = set->firstComponent; c != nullptr; c = c->next) c->marks = 0;
  return 0;
}

void SetComponentFilter(ComponentSet* set, const ComponentFilterSettings& settings) {
  set->minimum = settings.minimum;
  set->maximum = settings.maximum;
  set->sizeMode = settings.sizeMode;
  set->position = settings.position;
  set->positionMode = settings.positionMode;
  set->filter = settings.filter;
}

std::int32_t RunComponentFilter(ComponentSet* set) {
  set->kept = set->filter != nullptr ? set->filter(set) : 0;
  return set->kept;
}

// Replays the rows of the window: every run is matched with its chain again (a chain that
// starts in the row by its first column, the others in column order) and written when the
// chain's component was kept.
int SelectMarkedComponents(ComponentSet* set, TPicture* target) {
  if (set->kept == 0) return 0;
  const std::uint32_t width = std::uint32_t(set->window.right - set->window.left + 1);
  std::int32_t* output = alloc_sline(width + 3);
  if (output == nullptr) return 0;
  RunChain* nextNew = set->firstChain;
  for (std::int32_t row = set->window.top; row <= set->window.bottom; ++row) {
    std::int32_t* runsEnd = ReadWindowRuns(set, row);
    std::int32_t cursor = 0;
    std::int32_t stillActive = 0;
    std::int32_t* write = output;
    for (const std::int32_t* run = set->runs; run < runsEnd; run += 2) {
      RunChain* chain;
      if (nextNew != nullptr && nextNew->firstRow == row && nextNew->firstColumn == run[0]) {
        chain = nextNew;
        nextNew = nextNew->nextCreated;
      } else {
        chain = set->active[cursor++];
      }
      if (Root(chain->owner)->marks != 0) {
        write[0] = run[0];
        write[1] = run[1];
        write += 2;
      }
      if (chain->lastRow > row) set->nextActive[stillActive++] = chain;
    }
    std::swap(set->active, set->nextActive);
    if (write != output) {
      write[0] = kSlineEnd;
      write[1] = kSlineEnd;
      if (PutSlineTPicture(target, std::uint32_t(row), output, 1) == 0) {
        ClearTPicture(target);
        free_sline(output);
        return 0;
      }
    }
  }
  free_sline(output);
  return 1;
}
