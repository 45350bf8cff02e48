// Parameter records of the library that no run of this system uses: the map and CAD heap records,
// the upload record and the environment handle with one CAD parameter record per entry.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/recog_param.h"

constexpr int kParamNameLength = 11;

// The fields both heap records end with.
struct ParamRecordTail {
  std::int32_t switch5;
  std::int32_t word0;
  std::int32_t word1;
  std::int32_t word2;
  std::int32_t word3;
  double scale;
  std::int32_t word4;
  char units2;
  char name[kParamNameLength];
  std::int32_t words[4];
  std::int32_t limit;
  std::int32_t mode;
};

struct MAPPARAMS {
  char units;
  double value0;
  double value1;
  std::int32_t value2;
  std::int32_t switch2;
  std::int32_t switch3;
  std::int32_t switch4;
  double value7;
  double widths[8];
  std::int32_t value6;
  double value3;
  double value4;
  double value5;
  ParamRecordTail tail;
};

struct R2VPARAMS {
  char units;
  double value0;
  double value1;
  std::int32_t switches[5];
  double value2;
  double value3;
  double widths[8];
  std::int32_t value4;
  double value5;
  double value6;
  double value7;
  ParamRecordTail tail;
};

struct vrUploadParam {
  std::int32_t values[7];
};

struct vrEnvironmentEntry {
  std::int16_t words[4];
  vrUploadParam* upload;
  vrRecogParam* param;
};

struct vrEnvironment {
  vrEnvironmentEntry* entries;
  std::int16_t count;
};

// Records with their defaults from the pooled heap; null when memory runs out.
MAPPARAMS* CreateMAPPARAMS();
R2VPARAMS* CreateR2VPARAMS();
vrUploadParam* vCreateVrUploadParam();
// count entries, each with a new upload record and a new CAD parameter record; null after a
// level-6 report when any allocation fails (what was made is freed).
vrEnvironment* vrEnvironmentHandle(int count);
void vrFreeEnvironmentHandle(vrEnvironment* environment);
