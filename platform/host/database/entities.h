// The vector entities: lines, circles, arcs, solids, texts, light and old-style polylines,
// splines and block references. Angles are radians; points are world coordinates.
#pragma once

#include <string>
#include <vector>

#include "platform/host/database/entity.h"

class ZcDbLine : public ZcDbEntity {
 public:
  ZcDbLine() = default;
  ZcDbLine(const ZcGePoint3d& start, const ZcGePoint3d& end) : start_(start), end_(end) {}
  const ZCHAR* dxfName() const override { return L"LINE"; }
  ZcGePoint3d startPoint() const { return start_; }
  ZcGePoint3d endPoint() const { return end_; }
  Zcad::ErrorStatus setStartPoint(const ZcGePoint3d& p);
  Zcad::ErrorStatus setEndPoint(const ZcGePoint3d& p);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d start_, end_;
};

// A point (POINT): shown in the style of the drawing's PDMODE and PDSIZE.
class ZcDbPoint : public ZcDbEntity {
 public:
  ZcDbPoint() = default;
  explicit ZcDbPoint(const ZcGePoint3d& position) : position_(position) {}
  const ZCHAR* dxfName() const override { return L"POINT"; }
  ZcGePoint3d position() const { return position_; }
  Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d position_;
};

class ZcDbCircle : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"CIRCLE"; }
  ZcGePoint3d center() const { return center_; }
  double radius() const { return radius_; }
  Zcad::ErrorStatus setCenter(const ZcGePoint3d& p);
  Zcad::ErrorStatus setRadius(double r);  // refused unless positive
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d center_;
  double radius_ = 1;
};

class ZcDbArc : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"ARC"; }
  ZcGePoint3d center() const { return center_; }
  double radius() const { return radius_; }
  double startAngle() const { return start_; }
  double endAngle() const { return end_; }
  Zcad::ErrorStatus setCenter(const ZcGePoint3d& p);
  Zcad::ErrorStatus setRadius(double r);
  Zcad::ErrorStatus setStartAngle(double a);
  Zcad::ErrorStatus setEndAngle(double a);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d center_;
  double radius_ = 1, start_ = 0, end_ = 0;
};

class ZcDbSolid : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"SOLID"; }
  // Corners 0..3 in DXF order (the fourth repeats the third for a triangle).
  ZcGePoint3d pointAt(int i) const { return points_[i & 3]; }
  Zcad::ErrorStatus setPointAt(int i, const ZcGePoint3d& p);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d points_[4];
};

// A text slants by 85 degrees at most either way (radians); a DXF file's larger slant is not a
// text's and is left out.
inline constexpr double kLargestTextOblique = 85 * 3.14159265358979323846 / 180;

class ZcDbText : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"TEXT"; }
  ZcGePoint3d position() const { return position_; }
  Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
  ZcGePoint3d alignmentPoint() const { return alignment_; }
  Zcad::ErrorStatus setAlignmentPoint(const ZcGePoint3d& p);
  double height() const { return height_; }
  Zcad::ErrorStatus setHeight(double h);  // refused unless positive
  double rotation() const { return rotation_; }
  Zcad::ErrorStatus setRotation(double a);
  double widthFactor() const { return widthFactor_; }
  Zcad::ErrorStatus setWidthFactor(double w);
  double oblique() const { return oblique_; }
  // Refused (eInvalidInput) beyond kLargestTextOblique either way.
  Zcad::ErrorStatus setOblique(double a);
  const ZCHAR* textStringConst() const { return text_.c_str(); }
  Zcad::ErrorStatus setTextString(const ZCHAR* text);
  ZcDbObjectId textStyle() const { return style_; }
  Zcad::ErrorStatus setTextStyle(ZcDbObjectId style);
  int horizontalMode() const { return horizontalMode_; }
  Zcad::ErrorStatus setHorizontalMode(int mode);
  int verticalMode() const { return verticalMode_; }
  Zcad::ErrorStatus setVerticalMode(int mode);
  int generationFlags() const { return generation_; }  // 2 backwards, 4 upside down
  Zcad::ErrorStatus setGenerationFlags(int flags);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;
  // Also the drawing's current text style when the text has none.
  void setDatabaseDefaults(ZcDbDatabase* database) override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcGePoint3d position_, alignment_;
  double height_ = 1, rotation_ = 0, widthFactor_ = 1, oblique_ = 0;
  std::wstring text_;
  ZcDbObjectId style_;
  int horizontalMode_ = 0, verticalMode_ = 0, generation_ = 0;
};

struct ZcDbPolylineVertex {
  ZcGePoint2d point;
  double bulge = 0, startWidth = 0, endWidth = 0;
  bool operator==(const ZcDbPolylineVertex&) const = default;
};

// The light polyline (LWPOLYLINE): 2D vertices with bulges and widths at one elevation.
class ZcDbPolyline : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"LWPOLYLINE"; }
  unsigned numVerts() const { return unsigned(vertices_.size()); }
  Zcad::ErrorStatus addVertexAt(unsigned index, const ZcGePoint2d& p, double bulge = 0,
                                double startWidth = 0, double endWidth = 0);
  Zcad::ErrorStatus getPointAt(unsigned index, ZcGePoint2d& p) const;
  double bulgeAt(unsigned index) const;
  bool isClosed() const { return closed_; }
  Zcad::ErrorStatus setClosed(bool closed);
  double elevation() const { return elevation_; }
  Zcad::ErrorStatus setElevation(double z);
  double constantWidth() const { return constantWidth_; }
  Zcad::ErrorStatus setConstantWidth(double w);
  double thickness() const { return thickness_; }
  Zcad::ErrorStatus setThickness(double thickness) {
    if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
    thickness_ = thickness;
    return Zcad::eOk;
  }
  // The direction the polyline's plane faces; (0, 0, 1) unless set.
  ZcGeVector3d normal() const { return normal_; }
  Zcad::ErrorStatus setNormal(const ZcGeVector3d& normal) {
    if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
    normal_ = normal;
    return Zcad::eOk;
  }
  Zcad::ErrorStatus setPointAt(unsigned index, const ZcGePoint2d& p) {
    if (index >= vertices_.size()) return Zcad::eInvalidInput;
    if (Zcad::ErrorStatus status = assertWriteEnabled(); status != Zcad::eOk) return status;
    vertices_[index].point = p;
    return Zcad::eOk;
  }
  const std::vector<ZcDbPolylineVertex>& vertices() const { return vertices_; }
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  std::vector<ZcDbPolylineVertex> vertices_;
  bool closed_ = false;
  double elevation_ = 0, constantWidth_ = 0, thickness_ = 0;
  ZcGeVector3d normal_{0, 0, 1};
};

// The old-style 2D polyline (POLYLINE with VERTEX entities and SEQEND in entity lists and
// files). Its vertices belong to it and are kept with it.
class ZcDb2dPolyline : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"POLYLINE"; }
  const std::vector<ZcDbPolylineVertex>& vertices() const { return vertices_; }
  Zcad::ErrorStatus appendVertex(const ZcDbPolylineVertex& vertex);
  bool isClosed() const { return (flags_ & 1) != 0; }
  Zcad::ErrorStatus setClosed(bool closed);
  double elevation() const { return elevation_; }
  Zcad::ErrorStatus setElevation(double z);
  double defaultStartWidth() const { return startWidth_; }
  double defaultEndWidth() const { return endWidth_; }
  Zcad::ErrorStatus setDefaultWidths(double start, double end);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

  // One VERTEX entity list's own groups (10 point, 40/41 widths, 42 bulge) into a vertex.
  static Zcad::ErrorStatus vertexFromGroups(const DxfGroupList& groups, ZcDbPolylineVertex& v);
  static void vertexToGroups(const ZcDbPolylineVertex& v, double elevation, DxfGroupList& groups);

 protected:
  // The header's groups (66 1, 10 elevation point, 70 flags, 40/41 widths); the vertices
  // follow as groups 10/40/41/42 introduced by a group 0 "VERTEX" each.
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  std::vector<ZcDbPolylineVertex> vertices_;
  int flags_ = 0;
  double elevation_ = 0, startWidth_ = 0, endWidth_ = 0;
};

class ZcDbSpline : public ZcDbEntity {
 public:
  ZcDbSpline() = default;
  // Through the fit points, of the order (degree + 1), within the fit tolerance.
  ZcDbSpline(const ZcGePoint3dArray& fitPoints, int order = 4, double fitTolerance = 0.0);
  const ZCHAR* dxfName() const override { return L"SPLINE"; }
  int degree() const { return degree_; }
  int flags() const { return flags_; }  // 1 closed, 2 periodic, 4 rational, 8 planar
  const std::vector<double>& knots() const { return knots_; }
  const std::vector<double>& weights() const { return weights_; }
  const std::vector<ZcGePoint3d>& controlPoints() const { return controlPoints_; }
  const std::vector<ZcGePoint3d>& fitPoints() const { return fitPoints_; }
  double fitTolerance() const { return fitTolerance_; }
  int numFitPoints() const { return int(fitPoints_.size()); }
  int numControlPoints() const { return int(controlPoints_.size()); }
  // Whether the NURBS data was made here from the fit points (files keep the fit points alone).
  bool nurbsFromFitPoints() const { return nurbsFromFit_; }
  Zcad::ErrorStatus setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                 const std::vector<ZcGePoint3d>& controlPoints,
                                 const std::vector<double>& knots,
                                 const std::vector<double>& weights);
  Zcad::ErrorStatus setFitData(const std::vector<ZcGePoint3d>& fitPoints, int degree,
                               double fitTolerance);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  // Given only fit points, a cubic spline takes the NURBS data of the curve through them.
  void fitNurbsData();

  int degree_ = 3, flags_ = 8;
  double fitTolerance_ = 0;
  std::vector<double> knots_, weights_;
  std::vector<ZcGePoint3d> controlPoints_, fitPoints_;
  bool nurbsFromFit_ = false;  // the NURBS data was made from the fit points
};

// A placed block (INSERT), possibly as a rectangular array.
class ZcDbBlockReference : public ZcDbEntity {
 public:
  const ZCHAR* dxfName() const override { return L"INSERT"; }
  ZcDbObjectId blockTableRecord() const { return block_; }
  Zcad::ErrorStatus setBlockTableRecord(ZcDbObjectId block);
  ZcGePoint3d position() const { return position_; }
  Zcad::ErrorStatus setPosition(const ZcGePoint3d& p);
  ZcGeVector3d scaleFactors() const { return scale_; }
  Zcad::ErrorStatus setScaleFactors(const ZcGeVector3d& s);  // no factor may be 0
  double rotation() const { return rotation_; }
  Zcad::ErrorStatus setRotation(double a);
  int columnCount() const { return columns_; }
  int rowCount() const { return rows_; }
  double columnSpacing() const { return columnSpacing_; }
  double rowSpacing() const { return rowSpacing_; }
  Zcad::ErrorStatus setArray(int columns, int rows, double columnSpacing, double rowSpacing);
  // Whether attributes (ended by a sequence end) follow the reference in the drawing's order.
  bool attributesFollow() const { return attributesFollow_; }
  Zcad::ErrorStatus setAttributesFollow(bool follow);
  Zcad::ErrorStatus getGeomExtents(ZcDbExtents& extents) const override;

 protected:
  void entityFieldsOut(DxfGroupList& groups) const override;
  Zcad::ErrorStatus entityFieldsIn(const DxfGroupList& groups) override;

 private:
  ZcDbObjectId block_;
  ZcGePoint3d position_;
  ZcGeVector3d scale_{1, 1, 1};
  double rotation_ = 0;
  int columns_ = 1, rows_ = 1;
  double columnSpacing_ = 0, rowSpacing_ = 0;
  bool attributesFollow_ = false;
};
