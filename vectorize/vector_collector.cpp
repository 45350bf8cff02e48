#include "vectorize/vector_collector.h"

#include <cstdint>
#include <new>
#include <vector>

#include "frame/polyline_chunks.h"
#include "frame/shared_buffers.h"
#include "vectorize/vector_entity_writer.h"
#include "vectorize/vector_run_state.h"

namespace {

// Each kept word widened to 64 bits; polylines as items of two doubles, a header {width, n}
// before the n points.
std::vector<std::int64_t>* CollectedPrimitiveList = nullptr;
std::vector<geoPoint>* CollectedPolylineList = nullptr;

constexpr int kInitialRoom = 8;

int WordsOfKind(int basic) {
  switch (basic) {
    case 1:
      return 5;
    case 2:
      return 8;
    case 3:
      return 4;
    case 4:
      return 6;
    default:
      return 0;
  }
}

template <typename T>
bool Ensure(std::vector<T>*& list) {
  if (list != nullptr) return true;
  list = new (std::nothrow) std::vector<T>();
  if (list == nullptr) return false;
  try {
    list->reserve(kInitialRoom);
  } catch (const std::bad_alloc&) {
  }
  return true;
}

// A list that cannot grow any more fails the replay, which then draws nothing.
int Fail() {
  VectorRun.replayAborted = 1;
  return 0;
}

}  // namespace

int CollectVectorPrimitive(int kind, void* data) {
  if (data == nullptr) return 1;
  try {
    if (kind == 5) {
      if (!Ensure(CollectedPolylineList)) return Fail();
      const auto* d = static_cast<const double*>(data);
      const int n = static_cast<int>(d[1]);
      if (n < 0) return 1;
      const auto* points = reinterpret_cast<const geoPoint*>(d + 2);
      CollectedPolylineList->push_back(geoPoint{d[0], static_cast<double>(n)});
      CollectedPolylineList->insert(CollectedPolylineList->end(), points, points + n);
      return 1;
    }
    if (!Ensure(CollectedPrimitiveList)) return Fail();
    const auto* words = static_cast<const std::int32_t*>(data);
    CollectedPrimitiveList->push_back(kind);
    for (int i = 0; i < WordsOfKind(kind & 15); ++i) CollectedPrimitiveList->push_back(words[i]);
  } catch (const std::bad_alloc&) {
    return Fail();
  }
  return 1;
}

int ReplayCollectedVectors(int replay) {
  if (replay == 1 && CollectedPrimitiveList != nullptr) {
    const std::vector<std::int64_t>& list = *CollectedPrimitiveList;
    std::size_t at = 0;
    while (at < list.size()) {
      const int kind = static_cast<int>(list[at++]);
      std::int32_t words[8] = {};
      const int n = WordsOfKind(kind & 15);
      for (int i = 0; i < n && at < list.size(); ++i) words[i] = static_cast<std::int32_t>(list[at++]);
      WriteVectorEntity(kind, words);
    }
  }
  if (replay == 1 && CollectedPolylineList != nullptr) {
    const std::vector<geoPoint>& list = *CollectedPolylineList;
    std::size_t at = 0;
    while (at < list.size()) {
      const int n = static_cast<int>(list[at].y);
      EmitPolylineInChunks(&list[at], n + 1, 5, SelectionVertexBuffer, WriteVectorEntity);
      at += static_cast<std::size_t>(n) + 1;
    }
  }
  delete CollectedPrimitiveList;
  CollectedPrimitiveList = nullptr;
  delete CollectedPolylineList;
  CollectedPolylineList = nullptr;
  return 1;
}
