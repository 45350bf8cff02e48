/*
 * Compares, builds and looks up DXF groups, and turns group lists into chains of result buffers
 * and back. A group has a member for each sort of value, and ResbufKindOf, applied to its code,
 * decides which one counts. Both conversions switch on that kind, so they must stay mirror images
 * for a list to survive the round trip.
 */
#include "platform/host/database/dxf_group.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/host/database/database.h"

// Just the member that the code's kind selects is compared; whatever the other members hold makes
// no difference.
bool DxfGroup::operator==(const DxfGroup& other) const {
  if (code != other.code) return false;
  switch (kind()) {
    case ResbufValueKind::kString: return text == other.text;
    case ResbufValueKind::kPoint:
      return point[0] == other.point[0] && point[1] == other.point[1] &&
             point[2] == other.point[2];
    case ResbufValueKind::kReal: return real == other.real;
    case ResbufValueKind::kShort:
    case ResbufValueKind::kLong:
    case ResbufValueKind::kInt64: return integer == other.integer;
    // Handles are compared without their databases, so references in two drawings are equal when
    // the handles match.
    case ResbufValueKind::kName: return id.handle() == other.id.handle();
    case ResbufValueKind::kBinary: return bytes == other.bytes;
    case ResbufValueKind::kNone: return true;
  }
  return true;
}

// This and the builders below fill one member and don't check the code. A code of another kind
// would leave the value where neither comparison nor conversion looks.
DxfGroup DxfText(int code, const std::wstring& text) {
  DxfGroup g;
  g.code = code;
  g.text = text;
  return g;
}

DxfGroup DxfPoint(int code, double x, double y, double z) {
  DxfGroup g;
  g.code = code;
  g.point[0] = x;
  g.point[1] = y;
  g.point[2] = z;
  return g;
}

DxfGroup DxfReal(int code, double value) {
  DxfGroup g;
  g.code = code;
  g.real = value;
  return g;
}

DxfGroup DxfInt(int code, std::int64_t value) {
  DxfGroup g;
  g.code = code;
  g.integer = value;
  return g;
}

DxfGroup DxfId(int code, ZcDbObjectId id) {
  DxfGroup g;
  g.code = code;
  g.id = id;
  return g;
}

// The pointer goes into the list itself, so it lasts only until the list is changed or destroyed.
const DxfGroup* FindDxfGroup(const DxfGroupList& groups, int code) {
  for (const DxfGroup& g : groups)
    if (g.code == code) return &g;
  return nullptr;
}

// The fallback covers a missing group only. A group whose value sits in another member gives that
// member's default: a group made by DxfInt reads as 0 here.
double DxfRealOr(const DxfGroupList& groups, int code, double fallback) {
  const DxfGroup* g = FindDxfGroup(groups, code);
  return g ? g->real : fallback;
}

std::int64_t DxfIntOr(const DxfGroupList& groups, int code, std::int64_t fallback) {
  const DxfGroup* g = FindDxfGroup(groups, code);
  return g ? g->integer : fallback;
}

std::wstring DxfTextOr(const DxfGroupList& groups, int code, const std::wstring& fallback) {
  const DxfGroup* g = FindDxfGroup(groups, code);
  return g ? g->text : fallback;
}

// The caller owns the chain returned. An empty list gives null too, so test the list before taking
// null for a lack of memory.
resbuf* DxfGroupsToResbufs(const DxfGroupList& groups) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const DxfGroup& g : groups) {
    // Code 0 travels as RTDXF0 in a result buffer; ResbufsToDxfGroups turns it back.
    int type = g.code == 0 ? RTDXF0 : g.code;
    resbuf* rb = zcutNewRb(type);
    if (!rb) {
      zcutRelRb(head);
      return nullptr;
    }
    *tail = rb;
    // The buffer joins the chain before its value is filled in, so releasing head on a failed
    // allocation covers it too.
    tail = &rb->rbnext;
    switch (ResbufKindOf(type)) {
      case ResbufValueKind::kString: {
        rb->resval.rstring =
            static_cast<ZCHAR*>(std::malloc((g.text.size() + 1) * sizeof(ZCHAR)));
        if (!rb->resval.rstring) {
          zcutRelRb(head);
          return nullptr;
        }
        std::wmemcpy(rb->resval.rstring, g.text.c_str(), g.text.size() + 1);
        break;
      }
      case ResbufValueKind::kPoint: std::memcpy(rb->resval.rpoint, g.point, sizeof g.point); break;
      case ResbufValueKind::kReal: rb->resval.rreal = g.real; break;
      case ResbufValueKind::kShort: rb->resval.rint = short(g.integer); break;
      case ResbufValueKind::kLong: rb->resval.rlong = std::int32_t(g.integer); break;
      case ResbufValueKind::kInt64: rb->resval.mnInt64 = g.integer; break;
      case ResbufValueKind::kName:
        rb->resval.rlname[0] = std::int64_t(g.id.handle());
        // The second slot carries the database's address, by which ResbufsToDxfGroups recognises
        // names of its own drawing.
        rb->resval.rlname[1] = g.id.isNull() ? 0 : std::int64_t(reinterpret_cast<std::intptr_t>(g.id.database()));
        break;
      case ResbufValueKind::kBinary:
        if (!g.bytes.empty()) {
          // The length field is a short, so a longer chunk is cut: 40000 bytes go out as the first
          // 32767.
          std::size_t n = g.bytes.size() > 32767 ? 32767 : g.bytes.size();
          rb->resval.rbinary.buf = static_cast<char*>(std::malloc(n));
          if (!rb->resval.rbinary.buf) {
            zcutRelRb(head);
            return nullptr;
          }
          std::memcpy(rb->resval.rbinary.buf, g.bytes.data(), n);
          rb->resval.rbinary.clen = short(n);
        }
        break;
      case ResbufValueKind::kNone: break;
    }
  }
  return head;
}

// The chain is only read and stays the caller's. On failure the list holds the groups converted
// before the failing one.
bool ResbufsToDxfGroups(const resbuf* list, ZcDbDatabase* database, DxfGroupList& groups,
                        std::wstring* reason) {
  groups.clear();
  for (const resbuf* rb = list; rb; rb = rb->rbnext) {
    DxfGroup g;
    g.code = rb->restype == RTDXF0 ? 0 : rb->restype;
    switch (ResbufKindOf(rb->restype)) {
      case ResbufValueKind::kString: g.text = rb->resval.rstring ? rb->resval.rstring : L""; break;
      case ResbufValueKind::kPoint: std::memcpy(g.point, rb->resval.rpoint, sizeof g.point); break;
      case ResbufValueKind::kReal: g.real = rb->resval.rreal; break;
      case ResbufValueKind::kShort: g.integer = rb->resval.rint; break;
      case ResbufValueKind::kLong: g.integer = rb->resval.rlong; break;
      case ResbufValueKind::kInt64: g.integer = rb->resval.mnInt64; break;
      case ResbufValueKind::kName:
        // Two zero slots are a null name, which is accepted and leaves the id null.
        if (rb->resval.rlname[0] != 0 || rb->resval.rlname[1] != 0) {
          if (!database ||
              rb->resval.rlname[1] != std::int64_t(reinterpret_cast<std::intptr_t>(database))) {
            if (reason) *reason = L"an entity name of another drawing";
            return false;
          }
          g.id = database->idFromHandle(std::uint64_t(rb->resval.rlname[0]));
          if (g.id.isNull()) {
            if (reason) *reason = L"an unknown entity name";
            return false;
          }
        }
        break;
      case ResbufValueKind::kBinary:
        if (rb->resval.rbinary.clen > 0 && rb->resval.rbinary.buf)
          g.bytes.assign(rb->resval.rbinary.buf, rb->resval.rbinary.buf + rb->resval.rbinary.clen);
        break;
      case ResbufValueKind::kNone: break;
    }
    groups.push_back(std::move(g));
  }
  return true;
}


// A 1001 group followed directly by another 1001, or by the end, has no data. For example 1001 A,
// 1001 B, 1000 x, 1001 C becomes 1001 B, 1000 x.
DxfGroupList WithoutEmptyXDataApplications(const DxfGroupList& xdata) {
  DxfGroupList kept;
  for (const DxfGroup& g : xdata) {
    if (!kept.empty() && kept.back().code == 1001 && g.code == 1001) kept.pop_back();
    kept.push_back(g);
  }
  // The last application has no successor to trigger the removal in the loop.
  if (!kept.empty() && kept.back().code == 1001) kept.pop_back();
  return kept;
}
