#include "raster/rastedit/redit_trace_fields.h"

#include <cstdio>
#include <cstring>

namespace trace_fields {

// The geometry writers, one per sub-record of the list: each field's line where its place says.
#define REDIT_GEOMETRY(record)                                                  \
  void WriteGeometry(TraceWriter& w, const std::string& address, const record& g) { \
    for (int place = 1; place <= kMostPlaces; ++place) {
#define REDIT_GEOMETRY_FIELD(record, member, accessor, trace, place_in_trace) \
  static_assert(place_in_trace <= kMostPlaces);                               \
  if (place == place_in_trace) trace(w, TraceField{#accessor "(" + address + ")", ""}, g.member, g);
#define REDIT_GEOMETRY_END(record) \
  }                                \
  }
#include "raster/rastedit/redit_records.def"

void WriteVertices(TraceWriter& w, const std::string& address, const geoPolyline& value,
                   const char* kind) {
  if (value.vertices != nullptr) {
    for (int i = 0; i < value.count; ++i)
      WriteGeometry(w, "&aPoints[" + std::to_string(i) + "]", value.vertices[i]);
  }
  std::string prefix = std::string("G_") + kind;
  w.Int(prefix + "_VERTCNT(" + address + ")", value.count);
  w.Assign(prefix + "_VERTLST(" + address + ")", "&aPoints[0]");
}

void PointerText(TraceWriter& w, const TraceField& f, const void* value) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", value);
  w.Assign(f.name, text);
}

void AmbiguousStrings(TraceWriter& w, const TraceField& f, char** value,
                      const reditTextConvert& record) {
  w.Assign(f.name, "ambiguous");
  // The ambiguous characters stand as given, without escaping.
  for (int i = 0; value != nullptr && i < record.numAmbiguous; ++i) {
    const char* text = value[i] != nullptr ? value[i] : "";
    w.Line("    strcpy (" + f.name + "[" + std::to_string(i) + "], \"" + text + "\");\n");
  }
  w.Assign(f.name, "&" + f.name + "[0]");
}

void Orientations(TraceWriter& w, const TraceField& f, std::int16_t* value,
                  const reditICRInit& record) {
  for (int i = 0; value != nullptr && i < record.numOfOrients; ++i)
    w.Int("orientations[" + std::to_string(i) + "]", value[i]);
  w.Assign(f.name, "&orientations[0]");
}

void DictionaryNames(TraceWriter& w, const TraceField& f, char** value,
                     const reditTextWordInit& record) {
  w.Line(
      "    \t aHandleTextWordInit.dictNameList = (char **)calloc(aHandleTextWordInit.dictCount, "
      "sizeof(char *));\n");
  w.Line(
      "    \t aHandleTextWordInit.errorFlagList = (int *)calloc(aHandleTextWordInit.dictCount, "
      "sizeof(int));\n");
  for (int i = 0; value != nullptr && i < record.dictCount; ++i)
    w.Assign(f.name + "[" + std::to_string(i) + "]", QuotedFileName(value[i]));
}

void DictionaryErrors(TraceWriter& w, const TraceField& f, std::int32_t* value,
                      const reditTextWordInit& record) {
  for (int i = 0; value != nullptr && i < record.dictCount; ++i)
    w.Int(f.name + "[" + std::to_string(i) + "]", value[i]);
}

void SimilarityFileName(TraceWriter& w, const TraceField& f, const char* value,
                        const reditTextWordInit&) {
  if (value == nullptr) {
    w.Assign(f.name, "NULL");
    return;
  }
  w.Line("\t  " + f.name + " = malloc(" + std::to_string(std::strlen(value) + 1) + ");\n");
  w.Assign(f.name, QuotedFileName(value));
}

void WarpPoints(TraceWriter& w, const TraceField&, geoPoint* value, const reditWarp& record) {
  if (value == nullptr || record.destPoints == nullptr) return;
  for (int i = 0; i < record.numberOfPoints; ++i) {
    WriteGeometry(w, " REDIT_WARP_SOURCE_POINT((reditWarp *) &aHandleWarp, cVerts) ", value[i]);
    WriteGeometry(w, " REDIT_WARP_DEST_POINT((reditWarp *) &aHandleWarp, cVerts) ",
                  record.destPoints[i]);
  }
}

}  // namespace trace_fields
