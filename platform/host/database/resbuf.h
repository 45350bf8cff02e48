// Result buffers: the linked lists of typed values through which the host's functions take and
// give entity definitions, command arguments, selection filters and system-variable values.
// Also the host's result-type and status codes and the entity and selection-set names.
#pragma once

#include <cstdint>

typedef wchar_t ZCHAR;

// An entity or selection-set name: [0] the object's handle or the set's number, [1] its owner
// (the database or the set table). Names are valid while their drawing stays open.
typedef std::int64_t zds_name[2];
typedef double zds_point[3];
typedef std::int64_t* zds_namep;
typedef double* zds_pointp;

// Status codes of the host's functions.
enum {
  RTNORM = 5100,
  RTERROR = -5001,
  RTCAN = -5002,
  RTREJ = -5003,
  RTFAIL = -5004,
  RTKWORD = -5005,
  RTINPUTTRUNCATED = -5008,
};

// Result types of a buffer that holds no DXF group code.
enum {
  RTNONE = 5000,
  RTREAL = 5001,
  RTPOINT = 5002,
  RTSHORT = 5003,
  RTANG = 5004,
  RTSTR = 5005,
  RTENAME = 5006,
  RTPICKS = 5007,
  RTORINT = 5008,
  RT3DPOINT = 5009,
  RTLONG = 5010,
  RTVOID = 5014,
  RTLB = 5016,
  RTLE = 5017,
  RTDOTE = 5018,
  RTNIL = 5019,
  RTDXF0 = 5020,
  RTT = 5021,
  RTRESBUF = 5023,
  RTINT64 = 5031,
};

struct zds_binary {
  short clen;
  char* buf;
};

union zds_u_val {
  double rreal;
  double rpoint[3];
  short rint;
  ZCHAR* rstring;
  std::int32_t rlong;
  std::int64_t mnInt64;
  zds_name rlname;
  zds_binary rbinary;
};

struct resbuf {
  resbuf* rbnext;
  short restype;
  zds_u_val resval;
};

// What a buffer of a given type (a result type or a DXF group code) holds.
enum class ResbufValueKind { kNone, kString, kPoint, kReal, kShort, kLong, kInt64, kName, kBinary };
ResbufValueKind ResbufKindOf(int restype);

// A new buffer of the type, its value zeroed; null when memory runs out.
resbuf* zcutNewRb(int restype);
// Releases the whole list with the strings and binary chunks it owns. Answers RTNORM.
int zcutRelRb(resbuf* list);
// Builds a list from (type, value) pairs ended by 0 or RTNONE. Values by kind: a ZCHAR* for
// strings (copied), a const double* for points (three doubles, copied), a double for reals, an
// int for shorts and longs, an std::int64_t for 64-bit values, a zds_name for names, a
// zds_binary* for binary chunks; RTLB, RTLE, RTDOTE, RTNIL, RTT, RTVOID and group -3 take no
// value. Null when a type is unknown or memory runs out.
resbuf* zcutBuildList(int restype, ...);
