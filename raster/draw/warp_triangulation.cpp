#include "raster/draw/warp_triangulation.h"

#include <cmath>
#include <initializer_list>

#include "raster/picture/block_pool.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/rastedit/engine_images.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/picture/scratch_heap.h"

namespace {

// An edge still to be tested for the empty-circle property after an insertion.
struct WarpEdgeCheck {
  WarpTriangle* triangle;
  std::int32_t edge;
  WarpTriangle* neighbour;
  WarpEdgeCheck* next;
};
static_assert(sizeof(WarpEdgeCheck) == 32);

// The corners (0, 0), (1, 0), (1, 1) and (0, 1) of the triangulation being built: each is both
// the source and the destination vertex of its corner.
geoPoint* corners = nullptr;

int Next(int k) { return (k + 1) % 3; }

void FreeScratch(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}

// Twice the signed area of the triangle a, b, c. Every triangle of a triangulation is negative
// or, without area, 0: the fan starts so, and splits and flips keep it.
double Orientation(const geoPoint* a, const geoPoint* b, const geoPoint* c) {
  return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

double SourceOrientation(const WarpTriangle* t) {
  return Orientation(t->source[0], t->source[1], t->source[2]);
}

bool InUnitSquare(const geoPoint* p) {
  return p->x >= 0.0 && p->x <= 1.0 && p->y >= 0.0 && p->y <= 1.0;
}

WarpTriangle* NewTriangle(geoPoint* s0, geoPoint* s1, geoPoint* s2, geoPoint* d0,
                          geoPoint* d1, geoPoint* d2) {
  auto* t = static_cast<WarpTriangle*>(ScratchAlloc(sizeof(WarpTriangle)));
  if (t == nullptr) return nullptr;
  *t = WarpTriangle{};
  t->source[0] = s0, t->source[1] = s1, t->source[2] = s2;
  t->destination[0] = d0, t->destination[1] = d1, t->destination[2] = d2;
  return t;
}

bool InList(const WarpTriangle* t, const WarpTriangle* list) {
  for (; list != nullptr; list = list->next)
    if (list == t) return true;
  return false;
}

void Append(WarpTriangle* t, WarpTriangle** list) {
  WarpTriangle** tail = list;
  while (*tail != nullptr) {
    if (*tail == t) return;
    tail = &(*tail)->next;
  }
  t->next = nullptr;
  *tail = t;
}

void RemoveAndFree(WarpTriangle* t, WarpTriangle** list) {
  for (WarpTriangle** link = list; *link != nullptr; link = &(*link)->next) {
    if (*link == t) {
      *link = t->next;
      break;
    }
  }
  FreeScratch(t);
}

// The edge of t from vertex a to vertex b or from b to a, or -1.
int EdgeWith(const WarpTriangle* t, const geoPoint* a, const geoPoint* b) {
  for (int k = 0; k < 3; ++k) {
    const geoPoint* u = t->source[k];
    const geoPoint* v = t->source[Next(k)];
    if ((u == a && v == b) || (u == b && v == a)) return k;
  }
  return -1;
}

// Points the neighbour's link across the edge a-b at replacement.
void Relink(WarpTriangle* neighbour, const geoPoint* a, const geoPoint* b,
            WarpTriangle* replacement) {
  if (neighbour == nullptr) return;
  int k = EdgeWith(neighbour, a, b);
  if (k >= 0) neighbour->neighbour[k] = replacement;
}

// The new triangle takes over the old one's neighbour across the edge the two share.
void AdoptNeighbour(WarpTriangle* fresh, WarpTriangle* old) {
  for (int j = 0; j < 3; ++j) {
    int k = EdgeWith(old, fresh->source[j], fresh->source[Next(j)]);
    if (k < 0) continue;
    WarpTriangle* across = old->neighbour[k];
    fresh->neighbour[j] = across;
    if (across != nullptr) {
      int back = EdgeWith(across, old->source[k], old->source[Next(k)]);
      if (back >= 0 && across->neighbour[back] == old) {
        across->neighbour[back] = fresh;
        old->neighbour[k] = nullptr;
      }
    }
    return;
  }
}

void Push(WarpEdgeCheck** stack, WarpTriangle* t, int edge, WarpTriangle* neighbour) {
  auto* check = static_cast<WarpEdgeCheck*>(ScratchAlloc(sizeof(WarpEdgeCheck)));
  if (check == nullptr) return;  // the edge goes untested; the triangulation stays valid
  *check = WarpEdgeCheck{t, edge, neighbour, *stack};
  *stack = check;
}

WarpEdgeCheck Pop(WarpEdgeCheck** stack) {
  WarpEdgeCheck* top = *stack;
  WarpEdgeCheck check = *top;
  *stack = top->next;
  FreeScratch(top);
  return check;
}

void DropChecks(WarpEdgeCheck** stack) {
  while (*stack != nullptr) Pop(stack);
}

// The vertex of y that is on neither end of x's edge e (the last one in index order).
int OppositeVertex(const WarpTriangle* x, int e, const WarpTriangle* y) {
  int o = -1;
  for (int k = 0; k < 3; ++k)
    if (y->source[k] != x->source[e] && y->source[k] != x->source[Next(e)]) o = k;
  return o;
}

// The edge is replaced when y's far vertex lies strictly inside the circle through x's
// vertices. A triangle x whose vertices lie on one line (a point inserted on an edge, within the
// tolerance of the circle construction) has no circle; its edge is replaced whenever that gives
// two proper triangles, which splits the neighbour at the point.
bool EdgeFailsCircleTest(const WarpTriangle* x, const geoPoint* far) {
  geoPoint p[3];
  for (int k = 0; k < 3; ++k) p[k] = {x->source[k]->x, x->source[k]->y};
  geoCircle circle;
  if (!geoCircleFrom3Points(&p[0], &p[1], &p[2], &circle)) return true;
  double dx = far->x - circle.cx, dy = far->y - circle.cy;
  return std::sqrt(dx * dx + dy * dy) < circle.radius;
}

// A check may name triangles that a later flip replaced: test it only while both still exist
// and share the edge.
bool CheckStillHolds(const WarpEdgeCheck& check, const WarpTriangle* list) {
  const WarpTriangle* x = check.triangle;
  const WarpTriangle* y = check.neighbour;
  if (!InList(x, list) || !InList(y, list) || x->neighbour[check.edge] != y) return false;
  int k = EdgeWith(y, x->source[check.edge], x->source[Next(check.edge)]);
  return k >= 0 && y->neighbour[k] == x;
}

enum FlipResult { kFlipped, kNotFlipped, kFlipNoMemory };

// Replaces the edge e of x, shared with y, by the other diagonal of their quadrilateral when the
// edge fails the circle test and the quadrilateral is convex (both new triangles have area and
// the orientation every triangle of the list has); then queues the new triangles' edges opposite
// the inserted point.
FlipResult Flip(const WarpEdgeCheck& check, const geoPoint* inserted, WarpTriangle** list,
                WarpEdgeCheck** stack) {
  WarpTriangle* x = check.triangle;
  WarpTriangle* y = check.neighbour;
  int e = check.edge;
  int m = (e + 2) % 3;
  int o = OppositeVertex(x, e, y);
  if (o < 0 || !EdgeFailsCircleTest(x, y->source[o])) return kNotFlipped;

  geoPoint* xe = x->source[e];
  geoPoint* xe1 = x->source[Next(e)];
  geoPoint* xm = x->source[m];
  geoPoint* yo = y->source[o];
  if (!(Orientation(xe, yo, xm) < 0.0 && Orientation(xe1, xm, yo) < 0.0)) return kNotFlipped;

  WarpTriangle* nf = NewTriangle(xe, yo, xm, x->destination[e], y->destination[o],
                                 x->destination[m]);
  WarpTriangle* ng = NewTriangle(xe1, xm, yo, x->destination[Next(e)], x->destination[m],
                                 y->destination[o]);
  if (nf == nullptr || ng == nullptr) {
    FreeScratch(nf);
    FreeScratch(ng);
    return kFlipNoMemory;
  }
  nf->neighbour[1] = ng;
  ng->neighbour[1] = nf;
  AdoptNeighbour(nf, x);
  AdoptNeighbour(nf, y);
  AdoptNeighbour(ng, x);
  AdoptNeighbour(ng, y);
  RemoveAndFree(x, list);
  RemoveAndFree(y, list);
  Append(nf, list);
  Append(ng, list);

  for (WarpTriangle* t : {nf, ng}) {
    WarpTriangle* partner = t == nf ? ng : nf;
    for (int j = 0; j < 3; ++j) {
      WarpTriangle* across = t->neighbour[j];
      if (across == nullptr || across == partner) continue;
      if (t->source[j] == inserted || t->source[Next(j)] == inserted) continue;
      Push(stack, t, j, across);
    }
  }
  return kFlipped;
}

int CountTriangles(const WarpTriangle* list) {
  int count = 0;
  for (; list != nullptr; list = list->next) ++count;
  return count;
}

// Inserts P (with its destination) into the triangle that holds it and restores the
// empty-circle property around it. 0 when memory runs out.
int InsertPoint(geoPoint* p, geoPoint* pd, WarpTriangle** list) {
  WarpTriangle* t = FindWarpTriangle(p, *list);
  if (t == nullptr) return 1;  // outside the image: left out

  WarpTriangle* parts[3];
  for (int k = 0; k < 3; ++k) {
    parts[k] = NewTriangle(t->source[k], t->source[Next(k)], p, t->destination[k],
                           t->destination[Next(k)], pd);
    if (parts[k] == nullptr) {
      for (int j = 0; j < k; ++j) FreeScratch(parts[j]);
      return 0;
    }
  }
  WarpEdgeCheck* stack = nullptr;
  for (int k = 0; k < 3; ++k) {
    WarpTriangle* across = t->neighbour[k];
    parts[k]->neighbour[0] = across;
    Relink(across, t->source[k], t->source[Next(k)], parts[k]);
    parts[k]->neighbour[1] = parts[(k + 1) % 3];
    parts[k]->neighbour[2] = parts[(k + 2) % 3];
    Append(parts[k], list);
  }
  // Sides of the square have no neighbour and are never tested.
  for (int k = 0; k < 3; ++k)
    if (parts[k]->neighbour[0] != nullptr) Push(&stack, parts[k], 0, parts[k]->neighbour[0]);
  RemoveAndFree(t, list);

  // Each flip in exact arithmetic removes a bad edge for good; the budget only guards against
  // rounding making two nearly cocircular configurations flip back and forth.
  int budget = 3 * CountTriangles(*list) + 16;
  while (stack != nullptr) {
    WarpEdgeCheck check = Pop(&stack);
    if (!CheckStillHolds(check, *list)) continue;
    FlipResult result = Flip(check, p, list, &stack);
    if (result == kFlipNoMemory) {
      DropChecks(&stack);
      return 0;
    }
    if (result == kFlipped && --budget == 0) DropChecks(&stack);
  }
  return 1;
}

// The fan of four triangles around the first point, each corner its own destination.
int StartFan(geoPoint* p, geoPoint* pd, WarpTriangle** list) {
  corners = static_cast<geoPoint*>(ScratchAlloc(4 * sizeof(geoPoint)));
  if (corners == nullptr) return 0;
  geoPoint* c00 = &corners[0];
  geoPoint* c10 = &corners[1];
  geoPoint* c11 = &corners[2];
  geoPoint* c01 = &corners[3];
  *c00 = {0.0, 0.0}, *c10 = {1.0, 0.0}, *c11 = {1.0, 1.0}, *c01 = {0.0, 1.0};
  WarpTriangle* t[4] = {NewTriangle(c00, c01, p, c00, c01, pd), NewTriangle(c00, p, c10, c00, pd, c10),
                        NewTriangle(c10, p, c11, c10, pd, c11), NewTriangle(c11, p, c01, c11, pd, c01)};
  if (!t[0] || !t[1] || !t[2] || !t[3]) {
    for (WarpTriangle* made : t) FreeScratch(made);
    return 0;
  }
  WarpTriangle* links[4][3] = {{nullptr, t[3], t[1]},
                               {t[0], t[2], nullptr},
                               {t[1], t[3], nullptr},
                               {t[2], t[0], nullptr}};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) t[i]->neighbour[k] = links[i][k];
    Append(t[i], list);
  }
  return 1;
}

}  // namespace

WarpTriangle* FindWarpTriangle(const geoPoint* point, WarpTriangle* list) {
  for (WarpTriangle* t = list; t != nullptr; t = t->next) {
    if (SourceOrientation(t) == 0.0) continue;
    bool inside = true;
    for (int k = 0; k < 3 && inside; ++k) {
      const geoPoint* r = t->source[k];
      const geoPoint* q = t->source[Next(k)];
      inside = (point->y - r->y) * (q->x - point->x) <= (point->x - r->x) * (q->y - point->y);
    }
    if (inside) return t;
  }
  return nullptr;
}

int TriangulateWarpPoints(reditWarp* record, WarpTriangle** list) {
  if (record->numberOfPoints <= 0 || record->sourcePoints == nullptr ||
      record->destPoints == nullptr)
    return RastFail(8, "TriangulateWarpPoints");
  double height = rastGetImageHeight(RastWorkingImage);
  double width = rastGetImageWidth(RastWorkingImage);
  if (RastWorkingImage == nullptr) return 0;
  if (!(height > 0.0 && width > 0.0)) return RastFail(9, "TriangulateWarpPoints");
  int count = record->numberOfPoints;
  geoPoint* source = record->sourcePoints;
  geoPoint* dest = record->destPoints;
  for (int i = 0; i < count; ++i) {
    source[i].x /= width, source[i].y /= height;
    dest[i].x /= width, dest[i].y /= height;
  }

  // The first point inside the image starts the fan: one outside would fold the fan over.
  int first = 0;
  while (first < count && !InUnitSquare(&source[first])) ++first;
  if (first == count) return RastFail(8, "TriangulateWarpPoints");
  if (!StartFan(&source[first], &dest[first], list)) return RastFail(1, "TriangulateWarpPoints");
  for (int i = first + 1; i < count; ++i)
    if (!InsertPoint(&source[i], &dest[i], list)) return RastFail(1, "TriangulateWarpPoints");
  return 1;
}

void FreeWarpTriangles(WarpTriangle** list) {
  WarpTriangle* t = *list;
  while (t != nullptr) {
    WarpTriangle* next = t->next;
    FreeScratch(t);
    t = next;
  }
  FreeScratch(corners);
  corners = nullptr;
  *list = nullptr;
}
