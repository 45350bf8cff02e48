// How the call trace prints one field of a handle record: the "trace" column of
// redit_records.def. Each way is called as (writer, the field's names, the value, the record);
// most read the value alone, and each accepts only the value type it prints, so a list entry
// whose way does not fit its field's type does not compile.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_trace_writer.h"

namespace trace_fields {

// The names of one field in the trace: the text an assignment to it starts with, and the
// address text of a sub-record that the geometry lines are applied to.
struct TraceField {
  std::string name;
  std::string address;
};

// The most lines one record's list may place.
constexpr int kMostPlaces = 20;

// A field the trace does not print.
void Untraced(TraceWriter&, const TraceField&, const auto&, const auto&) {}

// Reals "%f", angles "%3.22f", ints and unsigned values.
void Real(TraceWriter& w, const TraceField& f, std::same_as<double> auto value, const auto&) {
  w.Real(f.name, value);
}
void Angle(TraceWriter& w, const TraceField& f, std::same_as<double> auto value, const auto&) {
  w.Angle(f.name, value);
}
void Int(TraceWriter& w, const TraceField& f, std::same_as<std::int32_t> auto value,
         const auto&) {
  w.Int(f.name, value);
}
void Unsigned(TraceWriter& w, const TraceField& f, std::integral auto value, const auto&) {
  w.Unsigned(f.name, unsigned(value));
}
// " \t<name> = <value>\n": no alignment and no semicolon.
void UnalignedInt(TraceWriter& w, const TraceField& f, std::same_as<std::int32_t> auto value,
                  const auto&) {
  w.Line(" \t" + f.name + " = " + std::to_string(value) + "\n");
}
// TRUE or FALSE.
void TrueFalse(TraceWriter& w, const TraceField& f, std::same_as<std::int32_t> auto value,
               const auto&) {
  w.Assign(f.name, value != 0 ? "TRUE" : "FALSE");
}

// A file name array: "strcpy(<name>, "<escaped name>");".
void FileName(TraceWriter& w, const TraceField& f, const ReditFileName& value, const auto&) {
  w.FileName(f.name, value);
}
// A name pointer as an escaped string, "" for null; or "NULL" in quotes for null.
void Quoted(TraceWriter& w, const TraceField& f, const char* value, const auto&) {
  w.Assign(f.name, QuotedFileName(value));
}
void QuotedOrNull(TraceWriter& w, const TraceField& f, const char* value, const auto&) {
  w.Assign(f.name, value != nullptr ? QuotedFileName(value) : "\"NULL\"");
}

// A pointer by value ("%p").
void PointerText(TraceWriter& w, const TraceField& f, const void* value);
template <typename Value>
  requires std::is_pointer_v<Value>
void Pointer(TraceWriter& w, const TraceField& f, Value value, const auto&) {
  if constexpr (std::is_function_v<std::remove_pointer_t<Value>>)
    PointerText(w, f, reinterpret_cast<const void*>(value));
  else
    PointerText(w, f, value);
}

// A callback, buffer or context never by value: a fixed name, or a name when set and another
// text when null.
struct Fixed {
  constexpr explicit Fixed(const char* fixedText) : text(fixedText) {}
  const char* text;
  void operator()(TraceWriter& w, const TraceField& f, const auto&, const auto&) const {
    w.Assign(f.name, text);
  }
};
struct Callback {
  constexpr explicit Callback(const char* setText, const char* noneText = "0")
      : set(setText), none(noneText) {}
  const char* set;
  const char* none;
  template <typename Value>
    requires std::is_pointer_v<Value>
  void operator()(TraceWriter& w, const TraceField& f, Value value, const auto&) const {
    w.Assign(f.name, value != nullptr ? set : none);
  }
};

// The geometry sub-records, their fields as G_<field>(<address>) in the order of the list.
void WriteGeometry(TraceWriter& w, const std::string& address, const geoPoint& value);
void WriteGeometry(TraceWriter& w, const std::string& address, const geoBox& value);
void WriteGeometry(TraceWriter& w, const std::string& address, const geoLine& value);
void WriteGeometry(TraceWriter& w, const std::string& address, const geoCircle& value);
void WriteGeometry(TraceWriter& w, const std::string& address, const geoArc& value);
void Geometry(TraceWriter& w, const TraceField& f, const auto& value, const auto&) {
  WriteGeometry(w, f.address, value);
}
// The vertices as aPoints[i], then the count and the list under G_PGON_ or G_PLINE_.
void WriteVertices(TraceWriter& w, const std::string& address, const geoPolyline& value,
                   const char* kind);
void Polygon(TraceWriter& w, const TraceField& f, const geoPolyline& value, const auto&) {
  WriteVertices(w, f.address, value, "PGON");
}
void Polyline(TraceWriter& w, const TraceField& f, const geoPolyline& value, const auto&) {
  WriteVertices(w, f.address, value, "PLINE");
}

// The lists of the recognition records and the warp's control points, with the count their
// record holds.
void AmbiguousStrings(TraceWriter& w, const TraceField& f, char** value,
                      const reditTextConvert& record);
void Orientations(TraceWriter& w, const TraceField& f, std::int16_t* value,
                  const reditICRInit& record);
void DictionaryNames(TraceWriter& w, const TraceField& f, char** value,
                     const reditTextWordInit& record);
void DictionaryErrors(TraceWriter& w, const TraceField& f, std::int32_t* value,
                      const reditTextWordInit& record);
void SimilarityFileName(TraceWriter& w, const TraceField& f, const char* value,
                        const reditTextWordInit& record);
// Source x and y, destination x and y of each point, the index written as "cVerts"; nothing
// when either array is missing.
void WarpPoints(TraceWriter& w, const TraceField& f, geoPoint* value, const reditWarp& record);

}  // namespace trace_fields
