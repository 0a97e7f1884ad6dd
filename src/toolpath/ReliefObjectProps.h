// The relief tools' settings kept on their contours: one writer and one
// reader per tool type. A writer gives every contour of a vector file (the
// tools pass the selection VekAR1.TMP) the type's property line and makes
// ROSICH.TMR the stored layer of the first contour's object; it returns
// false when the line was refused (CamError, ReliefPropertySchema.h) or not
// stored. A reader takes the object number that ScanContourKinds reported
// and fills the caller's variables from the object's line, or with the
// type's defaults when the object has no line of the type. Arguments come in
// the order the tools call them with; the tokens on the line keep their own
// order (the schema rows in ReliefPropertySchema.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

// "SCHRÄG", slope: four points (delivered as kind-10 records; all four
// zero records of kind 0 without a line), the combine mode (default 4) and
// the mode letter 'a' or 'r' (any other reads as 'a'; left as it was
// without a line).
using TSlopePoints = std::array<TVectorRecord, 4>;
bool WriteSchragProps(std::string_view file, const TSlopePoints& points, TCombineMode mode, char letter);
void ReadSchragProps(i32 object, TSlopePoints& points, TCombineMode& mode, char& letter);

// "SPIEGF", profile gradient: profile name, combine mode, interpolation
// step, base height, smoothing, method, Z and X scale (0 reads as 1, limits
// 0.01..100), frame switch.
bool WriteSpiegfProps(std::string_view file, const std::string& name, TCombineMode mode, u8 frame, f32 xScale,
                      f32 zScale, u8 smoothing, f32 baseHeight, u8 method, u8 step);
void ReadSpiegfProps(i32 object, std::string& name, TCombineMode& mode, u8& step, f32& baseHeight, u8& smoothing,
                     u8& method, f32& zScale, f32& xScale, u8& frame);

// "RANDFL", edge and plane: profile name, height, edge flag (1 the edge
// form), combine mode, surround switch.
bool WriteRandflProps(std::string_view file, const std::string& name, u8 edgeFlag, u8 surround, TCombineMode mode,
                      f32 height);
void ReadRandflProps(i32 object, std::string& name, f32& height, u8& surround, TCombineMode& mode, u8& edgeFlag);

// "STRECK", profile sweep: profile name, ends (1 rounded), combine mode,
// base height, sweep type.
bool WriteStreckProps(std::string_view file, const std::string& name, u8 ends, TCombineMode mode, f32 baseHeight,
                      i16 type);
void ReadStreckProps(i32 object, std::string& name, u8& ends, i16& type, f32& baseHeight, TCombineMode& mode);

// "LINIEA", line equalisation: combine mode, the guide line's two points
// (9-byte records; the first gets kind 10 when the line is there, without
// it both get kind 0 and keep their coordinates), level, profile type and
// column step (0 reads as 1).
using TGuidePoints = std::array<TQ2RRecord, 2>;
bool WriteLinieaProps(std::string_view file, TCombineMode mode, u8 step, i16 profileType, f32 level,
                      const TGuidePoints& points);
void ReadLinieaProps(i32 object, TCombineMode& mode, TGuidePoints& points, u8& step, i16& profileType, f32& level);

// "RELIEF", inserted relief: file name, position P and scale S (kind-10
// records; without a line P keeps its coordinates, S is 1, 1, 1, both kind
// 0), angle in radians (stored in degrees), combine mode, mirror flags 0..7.
bool WriteReliefProps(std::string_view file, const std::string& name, const TVectorRecord& position, u8 mirrorFlags,
                      TCombineMode mode, f32 angle, const TVectorRecord& scale);
void ReadReliefProps(i32 object, std::string& name, u8& mirrorFlags, TCombineMode& mode, f32& angle,
                     TVectorRecord& scale, TVectorRecord& position);

// "ELLIPS": h, Q, R and the combine mode (the writer takes them the other
// way round). The reader rounds the mode and takes ADD for one outside
// 0..254 or for an object without the line (then h = Q = R = 0).
bool WriteEllipsProps(std::string_view file, TCombineMode mode, f32 r, f32 q, f32 h);
void ReadEllipsProps(i32 object, f32& h, f32& q, f32& r, TCombineMode& mode);

// "VERLAU", gradient: reference height, contour height, combine mode.
bool WriteVerlauProps(std::string_view file, TCombineMode mode, f32 referenceHeight, f32 contourHeight);
void ReadVerlauProps(i32 object, f32& referenceHeight, f32& contourHeight, TCombineMode& mode);

// "KOZYLI", cylinder contour: profile name, base height, the axis from
// (x1, y1) to (x2, y2), combine mode.
bool WriteKozyliProps(std::string_view file, const std::string& name, f32 baseHeight, f32 x1, f32 y1, f32 x2, f32 y2,
                      TCombineMode mode);
void ReadKozyliProps(i32 object, std::string& name, f32& baseHeight, f32& x1, f32& y1, f32& x2, f32& y2,
                     TCombineMode& mode);

// "LINVER", line gradient: two profile names, base height, combine mode.
bool WriteLinverProps(std::string_view file, const std::string& name1, const std::string& name2, f32 baseHeight,
                      TCombineMode mode);
void ReadLinverProps(i32 object, std::string& name1, std::string& name2, f32& baseHeight, TCombineMode& mode);

// "SURFA2", mirror section: height, width, asymmetry x and y, tilt x and y,
// base height, gradient type, direction, combine mode.
bool WriteSurfa2Props(std::string_view file, u8 gradientType, u8 direction, TCombineMode mode, f32 baseHeight,
                      f32 tiltY, f32 tiltX, f32 asymmetryY, f32 asymmetryX, f32 width, f32 height);
void ReadSurfa2Props(i32 object, f32& height, f32& width, TCombineMode& mode, u8& direction, u8& gradientType,
                     f32& baseHeight, f32& tiltY, f32& tiltX, f32& asymmetryY, f32& asymmetryX);

// "GITTER", lattice: profile name (an empty one is written as "leer";
// default "#Rad003.000"), pitch, angle, strand height, width, smoothing,
// base height, end form, combine mode.
bool WriteGitterProps(std::string_view file, const std::string& name, u8 smoothing, TCombineMode mode, u8 endForm,
                      f32 baseHeight, f32 width, f32 strandHeight, f32 angle, f32 pitch);
void ReadGitterProps(i32 object, std::string& name, f32& pitch, TCombineMode& mode, u8& endForm, f32& baseHeight,
                     u8& smoothing, f32& width, f32& strandHeight, f32& angle);

// "LINGRA", engraved line: profile name, end shape, combine mode, base
// height, input mode.
bool WriteLingraProps(std::string_view file, const std::string& name, u8 endShape, TCombineMode mode,
                      f32 baseHeight, u8 inputMode);
void ReadLingraProps(i32 object, std::string& name, u8& endShape, TCombineMode& mode, f32& baseHeight,
                     u8& inputMode);

// "SURFA3", mirror vertex: radius value, flat value, reserved value, base
// height, gradient type, search mode, combine mode, name, column step (0
// reads as 1).
bool WriteSurfa3Props(std::string_view file, f32 radius, f32 flat, f32 reserved, f32 baseHeight, u8 gradientType,
                      u8 searchMode, TCombineMode mode, const std::string& name, u8 step);
void ReadSurfa3Props(i32 object, f32& radius, f32& flat, f32& reserved, f32& baseHeight, u8& gradientType,
                     u8& searchMode, TCombineMode& mode, std::string& name, u8& step);

// "RMAUER", wall: profile name (empty written as "leer"; default
// "#Rad004.000"), brick length, row height, angle, base height, end form,
// combine mode.
bool WriteRmauerProps(std::string_view file, const std::string& name, u8 endForm, TCombineMode mode, f32 baseHeight,
                      f32 angle, f32 rowHeight, f32 brickLength);
void ReadRmauerProps(i32 object, std::string& name, f32& brickLength, TCombineMode& mode, u8& endForm,
                     f32& baseHeight, f32& angle, f32& rowHeight);

// "SURFAS", surface: base height, nx, ny, interpolation, combine mode.
bool WriteSurfasProps(std::string_view file, i16 nx, i16 ny, TCombineMode mode, u8 interpolation, f32 baseHeight);
void ReadSurfasProps(i32 object, f32& baseHeight, i16& nx, i16& ny, u8& interpolation, TCombineMode& mode);

// "SAND__", sand: base height, scatter height, density, combine mode.
bool WriteSandProps(std::string_view file, TCombineMode mode, f32 baseHeight, f32 scatterHeight, f32 density);
void ReadSandProps(i32 object, f32& baseHeight, f32& scatterHeight, f32& density, TCombineMode& mode);

// "ORNPKT", point pattern: size, form, combine mode, file name, base
// height.
bool WriteOrnpktProps(std::string_view file, i16 form, TCombineMode mode, f32 size, const std::string& name,
                      f32 baseHeight);
void ReadOrnpktProps(i32 object, f32& size, i16& form, TCombineMode& mode, std::string& name, f32& baseHeight);

// "STREKA", character projection: profile name, reserved byte, combine
// mode, base height, fill (1 yes).
bool WriteStrekaProps(std::string_view file, const std::string& name, u8 reserved, f32 baseHeight, u8 fill,
                      TCombineMode mode);
void ReadStrekaProps(i32 object, std::string& name, u8& reserved, f32& baseHeight, u8& fill, TCombineMode& mode);

// "RSSKAL", level and edge run: level (outside 0.1..10 reads as 1),
// gradient type (above 5 reads as 5), smoothing radius (below 0.01 reads as
// 0.5), frame switch (always read as 0), combine mode, run-out, band mode.
bool WriteRsskalProps(std::string_view file, u8 gradientType, u8 frame, f32 level, f32 radius, u8 bandMode,
                      TCombineMode mode, f32 runOut);
void ReadRsskalProps(i32 object, f32& level, u8& gradientType, f32& radius, u8& frame, TCombineMode& mode,
                     f32& runOut, u8& bandMode);

// "KONTUR", contour course: profile name, corner form (1 sharp, otherwise
// rounded), base height, combine mode, side (1 outside, otherwise inside).
bool WriteKonturProps(std::string_view file, const std::string& name, u8 corner, f32 baseHeight, TCombineMode mode,
                      u8 side);
void ReadKonturProps(i32 object, std::string& name, u8& corner, f32& baseHeight, TCombineMode& mode, u8& side);

// "EINFÜG", layer insert: the layer to insert and the combine mode; without
// a line the layer below the current one (1 while layer 0 is current) and
// mode 4.
bool WriteEinfugProps(std::string_view file, i16 layer, TCombineMode mode);
void ReadEinfugProps(i32 object, i16& layer, TCombineMode& mode);

// "FLAE3D", 3D form: height scale, base height, combine mode, wall height,
// turn and tilt angle (degrees), form and levelling.
bool WriteFlae3dProps(std::string_view file, TCombineMode mode, i16 form, i16 levelling, f32 tilt, f32 turn,
                      f32 wallHeight, f32 baseHeight, f32 heightScale);
void ReadFlae3dProps(i32 object, f32& heightScale, f32& baseHeight, TCombineMode& mode, f32& wallHeight, f32& turn,
                     f32& tilt, i16& form, i16& levelling);

// "POLYRA", poly radius: profile name, base height, combine mode, target
// height.
bool WritePolyraProps(std::string_view file, const std::string& name, TCombineMode mode, f32 baseHeight,
                      f32 targetHeight);
void ReadPolyraProps(i32 object, std::string& name, f32& baseHeight, TCombineMode& mode, f32& targetHeight);

// "SURFAR", profile surface: direction angle, base height, profile name,
// second profile name (stored as "*" when empty), combine mode, smoothing,
// profile side.
bool WriteSurfarProps(std::string_view file, const std::string& name, const std::string& name2, u8 side,
                      u8 smoothing, TCombineMode mode, f32 baseHeight, f32 angle);
void ReadSurfarProps(i32 object, f32& angle, f32& baseHeight, std::string& name, std::string& name2,
                     TCombineMode& mode, u8& smoothing, u8& side);

// "POLYLA", polyline equalisation: base height, combine mode, blend rule,
// cell step (0 reads as 1), smoothing, curve choice. The writer's object
// number is not used (the contours' links decide).
bool WritePolylaProps(std::string_view file, i32 object, TCombineMode mode, f32 baseHeight, i16 blendRule,
                      u8 cellStep, u8 smoothing, u8 curveChoice);
void ReadPolylaProps(i32 object, f32& baseHeight, TCombineMode& mode, i16& blendRule, u8& cellStep, u8& smoothing,
                     u8& curveChoice);

// "KORDEL", cord: profile name, cross course (share), cross spacing (gap),
// cross angle, base height, combine mode.
bool WriteKordelProps(std::string_view file, const std::string& name, TCombineMode mode, f32 share, f32 gap,
                      f32 angle, f32 baseHeight);
void ReadKordelProps(i32 object, std::string& name, f32& share, f32& gap, f32& angle, f32& baseHeight,
                     TCombineMode& mode);

// "BALLFL", ball surface: radius (height), gradient type, flag, width, base
// height, centre x and y, radius in x and y, combine mode.
bool WriteBallflProps(std::string_view file, f32 height, u8 gradientType, u8 flag, f32 width, f32 baseHeight,
                      f32 centreX, f32 centreY, f32 radiusX, f32 radiusY, TCombineMode mode);
void ReadBallflProps(i32 object, f32& height, u8& gradientType, u8& flag, f32& width, f32& baseHeight, f32& centreX,
                     f32& centreY, f32& radiusX, f32& radiusY, TCombineMode& mode);

// "LINE3D", 3D line: profile name (an empty one is stored as "leer"),
// heights at the start and the end, end form (1 rounded), combine mode, 3D
// variant (a missing token reads as 1).
bool WriteLine3dProps(std::string_view file, const std::string& name, u8 endForm, f32 z0, f32 z1, TCombineMode mode,
                      i16 variant);
void ReadLine3dProps(i32 object, std::string& name, f32& z0, f32& z1, u8& endForm, TCombineMode& mode,
                     i16& variant);

// "RKETTE", chain: link radius, straight length, wire thickness, bar share,
// standing-link shape, equalising, base height, combine mode, wire profile.
bool WriteRketteProps(std::string_view file, f32 linkRadius, f32 straightLength, f32 wireThickness, f32 barShare,
                      i16 standingShape, i16 equalising, f32 baseHeight, TCombineMode mode, i16 wireProfile);
void ReadRketteProps(i32 object, f32& linkRadius, f32& straightLength, f32& wireThickness, f32& barShare,
                     i16& standingShape, i16& equalising, f32& baseHeight, TCombineMode& mode, i16& wireProfile);

// The structs below hold a tool's stored values in line order; the readers
// fill every field (the type's defaults without a line).

// "MUSTFL", pattern: form number, form spacing x and y, step factors x and
// y, random seed, rotation (degrees), scales x, y and z, file name, base
// height, combine mode, invert switch, offsets x and y, turn copies.
struct TPatternFillProps {
    i16 form{};
    f32 spacingX{}, spacingY{};
    f32 stepX{}, stepY{};
    i16 seed{};
    f32 rotation{};
    f32 scaleX{}, scaleY{}, scaleZ{};
    std::string name;
    f32 baseHeight{};
    TCombineMode mode{};
    i16 invert{};
    f32 offsetX{}, offsetY{};
    i16 turnCopies{};
};
bool WriteMustflProps(std::string_view file, const TPatternFillProps& p);
void ReadMustflProps(i32 object, TPatternFillProps& p);

// "RWEAVE", weave: profile name, crossing form, shape and order, the
// crossing point (a kind-10 record with z 0; all zero and kind 0 without a
// line), height factor, crossing width, inner width, run-out length,
// run-out shape and ends, base height, combine mode.
struct TWeaveProps {
    std::string name;
    i16 crossForm{}, crossShape{}, crossOrder{};
    TVectorRecord crossPoint{};
    f32 heightFactor{}, crossWidth{}, innerWidth{}, runOutLength{};
    i16 runOutShape{}, runOutEnds{};
    f32 baseHeight{};
    TCombineMode mode{};
};
bool WriteRweaveProps(std::string_view file, const TWeaveProps& p);
void ReadRweaveProps(i32 object, TWeaveProps& p);

// "RSCHNE", spiral: profile name, centre (a kind-10 record with z 0; all
// zero and kind 0 without a line), start and end radius, pitch, start
// angle, angle step, start and end z, end-circle letter ('N' without a
// line), base height, combine mode. The writer takes them as the spiral
// tool hands them over.
bool WriteRschneProps(std::string_view file, const std::string& name, const TVectorRecord& centre, TCombineMode mode,
                      f32 baseHeight, char endCircles, f32 endZ, f32 startZ, f32 angleStep, f32 startAngle, f32 pitch,
                      f32 endRadius, f32 startRadius);
void ReadRschneProps(i32 object, std::string& name, TVectorRecord& centre, f32& startRadius, f32& endRadius,
                     f32& pitch, f32& startAngle, f32& angleStep, f32& startZ, f32& endZ, char& endCircles,
                     f32& baseHeight, TCombineMode& mode);

// "HAMMER", hammer blows: blow height, plateau, base height, radius x and
// y, variation x and y, random seed, form spacing x and y, combine mode,
// gradient type, invert switch.
struct THammerProps {
    f32 blowHeight{}, plateau{}, baseHeight{};
    f32 radiusX{}, radiusY{};
    f32 variationX{}, variationY{};
    i16 seed{};
    f32 spacingX{}, spacingY{};
    TCombineMode mode{};
    i16 gradientType{};
    i16 invert{};
};
bool WriteHammerProps(std::string_view file, const THammerProps& p);
void ReadHammerProps(i32 object, THammerProps& p);

// "RWEAS1", wave: profile name, middle length, start transition and
// height, middle position and height, end transition and height, base
// height, combine mode.
struct TWaveProps {
    std::string name;
    f32 middleLength{};
    f32 startTransition{}, startHeight{};
    f32 middlePosition{}, middleHeight{};
    f32 endTransition{}, endHeight{};
    f32 baseHeight{};
    TCombineMode mode{};
};
bool WriteRweas1Props(std::string_view file, const TWaveProps& p);
void ReadRweas1Props(i32 object, TWaveProps& p);

// "MUSTLI", pattern along a line: form number, file name, distance, step
// equalisation, scales x, y and z, size mode, size factor, turn-forms
// letter ('N' without a line), base height, combine mode.
struct TPatternLineProps {
    i16 form{};
    std::string name;
    f32 distance{};
    i16 stepEqualisation{};
    f32 scaleX{}, scaleY{}, scaleZ{};
    i16 sizeMode{};
    f32 sizeFactor{};
    char turn{};
    f32 baseHeight{};
    TCombineMode mode{};
};
bool WriteMustliProps(std::string_view file, const TPatternLineProps& p);
void ReadMustliProps(i32 object, TPatternLineProps& p);

// "LEITKU", guide curves: resolution, target height, base height, scale
// heights switch, combine mode, profile file.
struct TGuideCurveProps {
    i16 resolution{};
    f32 targetHeight{}, baseHeight{};
    i16 scaleHeights{};
    TCombineMode mode{};
    std::string name;
};
bool WriteLeitkuProps(std::string_view file, const TGuideCurveProps& p);
void ReadLeitkuProps(i32 object, TGuideCurveProps& p);

// "SCULPT", sculpting: procedure, relief file name, smoothing radius,
// height mode, extent x and y, height, flat share, angle, rotate with the
// path, gradient, position x and y, base height, combine mode. The writer
// takes them as the sculpting tool hands them over.
bool WriteSculptProps(std::string_view file, i16 procedure, const std::string& name, TCombineMode mode,
                      f32 baseHeight, f32 positionY, f32 positionX, i16 gradient, i16 rotate, f32 angle,
                      f32 flatShare, f32 height, f32 extentY, f32 extentX, i16 heightMode, f32 smoothingRadius);
void ReadSculptProps(i32 object, i16& procedure, std::string& name, f32& smoothingRadius, i16& heightMode,
                     f32& extentX, f32& extentY, f32& height, f32& flatShare, f32& angle, i16& rotate, i16& gradient,
                     f32& positionX, f32& positionY, f32& baseHeight, TCombineMode& mode);

// "DREHBA", twisted band: form number, factors x and y, twist angle
// (degrees per mm), resolution, base height, combine mode, target height.
struct TTwistedBandProps {
    i16 form{};
    f32 factorX{}, factorY{};
    f32 twistAngle{};
    f32 resolution{};
    f32 baseHeight{};
    TCombineMode mode{};
    f32 targetHeight{};
};
bool WriteDrehbaProps(std::string_view file, const TTwistedBandProps& p);
void ReadDrehbaProps(i32 object, TTwistedBandProps& p);

}  // namespace quor
