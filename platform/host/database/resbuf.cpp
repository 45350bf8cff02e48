#include "platform/host/database/resbuf.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

ResbufValueKind ResbufKindOf(int t) {
  using K = ResbufValueKind;
  switch (t) {
    case RTNONE: case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTVOID: case -3:
      return K::kNone;
    case RTREAL: case RTANG: return K::kReal;
    case RTPOINT: case RT3DPOINT: return K::kPoint;
    case RTSHORT: return K::kShort;
    case RTSTR: case RTDXF0: return K::kString;
    case RTENAME: case RTPICKS: return K::kName;
    case RTORINT: return K::kPoint;
    case RTLONG: return K::kLong;
    case RTINT64: return K::kInt64;
    case -1: case -2: return K::kName;
    case -4: return K::kString;
    default: break;
  }
  if (t >= 0 && t <= 9) return K::kString;
  if (t == 38 || t == 39) return K::kReal;
  if (t >= 10 && t <= 37) return K::kPoint;
  if (t >= 40 && t <= 59) return K::kReal;
  if (t >= 60 && t <= 79) return K::kShort;
  if (t >= 90 && t <= 99) return K::kLong;
  if ((t >= 100 && t <= 102) || t == 105) return K::kString;
  if (t >= 110 && t <= 119) return K::kPoint;
  if (t >= 140 && t <= 149) return K::kReal;
  if (t >= 160 && t <= 169) return K::kInt64;
  if (t >= 170 && t <= 179) return K::kShort;
  if (t >= 210 && t <= 239) return K::kPoint;
  if (t >= 270 && t <= 299) return K::kShort;
  if (t >= 300 && t <= 309) return K::kString;
  if (t >= 310 && t <= 319) return K::kBinary;
  if (t >= 320 && t <= 329) return K::kString;
  if (t >= 330 && t <= 369) return K::kName;
  if (t >= 370 && t <= 389) return K::kShort;
  if (t >= 390 && t <= 399) return K::kName;
  if (t >= 400 && t <= 409) return K::kShort;
  if (t >= 410 && t <= 419) return K::kString;
  if (t >= 420 && t <= 429) return K::kLong;
  if (t >= 430 && t <= 439) return K::kString;
  if (t >= 440 && t <= 459) return K::kLong;
  if (t >= 460 && t <= 469) return K::kReal;
  if (t >= 470 && t <= 479) return K::kString;
  if (t == 999) return K::kString;
  if (t >= 1000 && t <= 1003) return K::kString;
  if (t == 1004) return K::kBinary;
  if (t == 1005) return K::kString;
  if (t >= 1010 && t <= 1013) return K::kPoint;
  if (t >= 1040 && t <= 1042) return K::kReal;
  if (t == 1070) return K::kShort;
  if (t == 1071) return K::kLong;
  return K::kNone;
}

namespace {

bool IsKnownType(int t) {
  if (ResbufKindOf(t) != ResbufValueKind::kNone) return true;
  switch (t) {
    case RTNONE: case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTVOID: case -3:
      return true;
    default:
      return false;
  }
}

}  // namespace

resbuf* zcutNewRb(int restype) {
  resbuf* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
  if (rb) rb->restype = short(restype);
  return rb;
}

int zcutRelRb(resbuf* list) {
  while (list) {
    resbuf* next = list->rbnext;
    ResbufValueKind kind = ResbufKindOf(list->restype);
    if (kind == ResbufValueKind::kString) std::free(list->resval.rstring);
    if (kind == ResbufValueKind::kBinary) std::free(list->resval.rbinary.buf);
    std::free(list);
    list = next;
  }
  return RTNORM;
}

resbuf* zcutBuildList(int restype, ...) {
  va_list args;
  va_start(args, restype);
  resbuf* head = nullptr;
  resbuf** tail = &head;
  bool ok = true;
  for (int t = restype; t != 0 && t != RTNONE; t = va_arg(args, int)) {
    if (!IsKnownType(t)) {
      ok = false;
      break;
    }
    resbuf* rb = zcutNewRb(t);
    if (!rb) {
      ok = false;
      break;
    }
    *tail = rb;
    tail = &rb->rbnext;
    switch (ResbufKindOf(t)) {
      case ResbufValueKind::kString: {
        const ZCHAR* text = va_arg(args, const ZCHAR*);
        if (!text) text = L"";
        std::size_t length = std::wcslen(text);
        rb->resval.rstring = static_cast<ZCHAR*>(std::malloc((length + 1) * sizeof(ZCHAR)));
        if (!rb->resval.rstring) ok = false;
        else std::wmemcpy(rb->resval.rstring, text, length + 1);
        break;
      }
      case ResbufValueKind::kPoint: {
        const double* point = va_arg(args, const double*);
        if (point) std::memcpy(rb->resval.rpoint, point, sizeof(rb->resval.rpoint));
        break;
      }
      case ResbufValueKind::kReal: rb->resval.rreal = va_arg(args, double); break;
      case ResbufValueKind::kShort: rb->resval.rint = short(va_arg(args, int)); break;
      case ResbufValueKind::kLong: rb->resval.rlong = std::int32_t(va_arg(args, int)); break;
      case ResbufValueKind::kInt64: rb->resval.mnInt64 = va_arg(args, std::int64_t); break;
      case ResbufValueKind::kName: {
        const std::int64_t* name = va_arg(args, const std::int64_t*);
        if (name) {
          rb->resval.rlname[0] = name[0];
          rb->resval.rlname[1] = name[1];
        }
        break;
      }
      case ResbufValueKind::kBinary: {
        const zds_binary* chunk = va_arg(args, const zds_binary*);
        if (chunk && chunk->clen > 0) {
          rb->resval.rbinary.buf = static_cast<char*>(std::malloc(std::size_t(chunk->clen)));
          if (!rb->resval.rbinary.buf) {
            ok = false;
            break;
          }
          std::memcpy(rb->resval.rbinary.buf, chunk->buf, std::size_t(chunk->clen));
          rb->resval.rbinary.clen = chunk->clen;
        }
        break;
      }
      case ResbufValueKind::kNone: break;
    }
    if (!ok) break;
  }
  va_end(args);
  if (!ok) {
    zcutRelRb(head);
    return nullptr;
  }
  return head;
}
