// How the call trace writes its lines: assignments of record fields, file names, geometry
// sub-records and the closing call.
#pragma once

#include <cstdio>
#include <string>

#include "raster/picture/geometry/geo_records.h"

class TraceWriter {
 public:
  explicit TraceWriter(std::FILE* file) : file_(file) {}

  // One line as it stands.
  void Line(const std::string& text);
  // "    <accessor> = <value>;": value texts, reals ("%f"), angles ("%3.22f"), ints, unsigned.
  void Assign(const std::string& accessor, const std::string& value);
  void Real(const std::string& accessor, double value);
  void Angle(const std::string& accessor, double value);
  void Int(const std::string& accessor, long long value);
  void Unsigned(const std::string& accessor, unsigned value);
  // "    strcpy(<accessor>, "<escaped name>");"
  void FileName(const std::string& accessor, const char* name);
  // The sub-record at the address of the accessor's field.
  void Point(const std::string& accessor, const geoPoint& point);
  void Extents(const std::string& accessor, const geoBox& box);
  // The vertices as aPoints[i], then the count and the list under kind PGON or PLINE.
  void Vertices(const std::string& accessor, const geoPolyline& polyline, const char* kind);
  // "    RasterEdit(<name>, &<variable>);", with NULL for a null variable.
  void Close(const char* name, const char* variable);

 private:
  std::FILE* file_;
};

// "<name>(&<variable>)", the accessor text of a record field.
std::string Field(const char* name, const char* variable);
// The name between double quotes with its backslashes doubled.
std::string QuotedFileName(const char* name);
