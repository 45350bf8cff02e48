/*
 * Builds parameter records on the pooled heap and fills in their defaults, and builds and frees an
 * environment that owns one upload record and one CAD parameter record per entry. The two large
 * records share their tail defaults through one helper. The environment is assembled entry by
 * entry, and a failure part way hands the partial result to the same routine that frees a finished
 * one.
 */
#include "raster/cr2vlib/param_records.h"

#include <cstring>

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrparam";
// Copied whole by the size of this table, so it must keep as many doubles as the widths array of
// both records.
const double kDefaultWidths[8] = {0.012, 0.025, 0.036, 0.05, 0.05, 0.05, 0.05, 0.05};

void ReportNoMemory(int line, const char* text) {
  Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, text, nullptr, 0);
}

void SetTail(ParamRecordTail& tail) {
  tail.switch5 = 1;
  tail.word2 = 32;
  tail.scale = 1.0;
  tail.units2 = 'I';
  // Four bytes take the terminating zero along with the three letters.
  std::memcpy(tail.name, "cad", 4);
  tail.limit = 80;
  tail.mode = 2;
}

}  // namespace

MAPPARAMS* CreateMAPPARAMS() {
  auto* record = static_cast<MAPPARAMS*>(JOV_callocOGMM(1, sizeof(MAPPARAMS)));
  if (!record) return nullptr;
  record->units = 'I';
  record->value1 = 0.01;
  record->switch2 = 1;
  record->value7 = 0.08;
  std::memcpy(record->widths, kDefaultWidths, sizeof kDefaultWidths);
  record->value6 = 2;
  record->value4 = 0.08;
  record->value5 = 0.01;
  SetTail(record->tail);
  return record;
}

R2VPARAMS* CreateR2VPARAMS() {
  auto* record = static_cast<R2VPARAMS*>(JOV_callocOGMM(1, sizeof(R2VPARAMS)));
  if (!record) return nullptr;
  record->units = 'I';
  record->value1 = 0.01;
  record->switches[0] = record->switches[1] = record->switches[2] = 1;
  record->value2 = 0.01;
  record->value3 = 0.08;
  std::memcpy(record->widths, kDefaultWidths, sizeof kDefaultWidths);
  record->value4 = 2;
  record->value6 = 0.08;
  record->value7 = 0.01;
  SetTail(record->tail);
  return record;
}

vrUploadParam* vCreateVrUploadParam() {
  auto* upload = static_cast<vrUploadParam*>(JOV_callocOGMM(1, sizeof(vrUploadParam)));
  if (!upload) {
    ReportNoMemory(234, "vCreateVrUploadParam() - out of memory");
    return nullptr;
  }
  const std::int32_t defaults[7] = {1, 0, 1, 1, 0, 1, 1};
  std::memcpy(upload->values, defaults, sizeof defaults);
  return upload;
}

vrEnvironment* vrEnvironmentHandle(int count) {
  // The upper bound exists because the environment stores its count in 16 bits; a rejected count
  // returns null without a report.
  if (count < 0 || count > INT16_MAX) return nullptr;
  auto* environment = static_cast<vrEnvironment*>(JOV_callocOGMM(1, sizeof(vrEnvironment)));
  if (!environment) {
    ReportNoMemory(146, "vrEnvironmentHandle() - out of memory");
    return nullptr;
  }
  // A count of 0 still requests one entry, so the null test below never faces a zero-size request.
  environment->entries = static_cast<vrEnvironmentEntry*>(
      JOV_callocOGMM(static_cast<std::uint32_t>(count ? count : 1), sizeof(vrEnvironmentEntry)));
  if (!environment->entries) {
    ReportNoMemory(151, "vrEnvironmentHandle() - out of memory");
    JOV_freeOGMM(environment);
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    vrEnvironmentEntry& entry = environment->entries[i];
    entry.upload = vCreateVrUploadParam();
    entry.param = entry.upload ? vrCreateVrRecogParam(kRecogCad) : nullptr;
    // Counted before the null test so that the free routine also reaches an entry whose upload was
    // made but whose parameter record was not. A failure at i = 2 leaves count at 3, and entries 0
    // to 2 are visited.
    environment->count = static_cast<std::int16_t>(i + 1);
    if (!entry.param) {
      vrFreeEnvironmentHandle(environment);
      return nullptr;
    }
  }
  return environment;
}

// Accepts a partly built environment, since either pointer of an entry may be null. The
// environment goes last because the entries are reached through it.
void vrFreeEnvironmentHandle(vrEnvironment* environment) {
  if (!environment) return;
  for (int i = 0; i < environment->count; ++i) {
    if (environment->entries[i].upload) JOV_freeOGMM(environment->entries[i].upload);
    if (environment->entries[i].param) vrFreeVrRecogParam(environment->entries[i].param);
  }
  JOV_freeOGMM(environment->entries);
  JOV_freeOGMM(environment);
}
