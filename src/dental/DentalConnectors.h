// Connectors: bars of material between a crown and the blank around it that
// the milling leaves standing. A new connector is a prism of n flat sides
// around an axis the user draws: the outer end stays, the inner end moves
// onto the crown seen from above and a little into it. The triangles are
// kept in the object's own coordinates in its connector mesh.
#pragma once

#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The working buffer of one connector: 201 triangles.
constexpr i32 kConnectorTriangles = 201;
// Sides of a connector as the settings dialog offers them.
constexpr i32 kConnectorSegmentsMin = 3, kConnectorSegmentsMax = 45;
// An axis shorter than this in x and y is refused (message 30100).
constexpr f32 kConnectorShortestAxis = 0.01f;
constexpr i16 kMsgConnectorAxisShort = 30100;
constexpr i16 kMsgDcPickConnector = 32, kMsgDcDeleteConnector = 1019;
// The kind of a connector's points, and of the points of a piece marked
// for deletion.
constexpr u8 kConnectorPointKind = 12, kConnectorMarkedKind = 11;

// CONNSEGS as the connectors use it: brought into 3..45.
i32 ConnectorSegments(const TDentalJobParams& job);

// A kind-12 point at (c.x, c.y - r cos t, c.z + r sin t) turned in the XY
// plane by axisAngleDeg about c.
void RingPoint(const TVectorRecord& centre, TVectorRecord& point, f32 radius, f32 angle, f32 axisAngleDeg);
// Moves the inner ring point onto the first crossing, seen from O, of the
// segment O-I with the crown's record pairs on the inner end's side of I's
// height, then pushes it by extension along O-I in x and y. The caller
// refuses an axis shorter than kConnectorShortestAxis.
void SnapToCrown(const TVectorRecord& outer, TVectorRecord& inner, const TRecordBuffer& crown,
                 const TVectorRecord& innerEnd, f32 extension);
// The prism's 2n triangles (three kind-12 records each) into buffer (room
// for kConnectorTriangles), in the object's coordinates: the exact inverse
// of PlaceMesh (minus the position, then the XZ, YZ and XY turns undone).
// inner and outer are the axis ends in placed coordinates; crown is placed.
// False (count 0) for an axis shorter than kConnectorShortestAxis.
bool ConnectorPrism(const TDentalJobParams& job, const TDentalObject& object, TVectorRecord* buffer, i32& count,
                    const TRecordBuffer& crown, f32 radius, i32 segments, TVectorRecord inner, TVectorRecord outer);
// Marks (kind 11) the triangle holding record found and every triangle
// joined to it by a kind-12 point within 0.001 in x and y; the number of
// triangles marked.
i32 MarkConnectedPiece(TRecordBuffer& connectors, i32 found);
// A point in placed coordinates turned into the object's.
void ObjectPointOf(const TDentalObject& object, f32& x, f32& y);

}  // namespace quor
