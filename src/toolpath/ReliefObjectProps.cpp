/*
 * Turns the parameters of each relief object type into one line of ordered fields and back. A
 * writer lists its values as numbers and texts and passes them with the type's schema to the
 * property store; the matching reader fetches the object's line once through RopRead and picks the
 * fields by index. Nothing but the position ties a value to its field, so a writer's list, its
 * reader's indices and the schema must change together. The readers return no status; those that
 * fill point records show a missing line by kind 0.
 */
#include "toolpath/ReliefObjectProps.h"

#include <cmath>

#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {

namespace {

// A field value has a number and a text part. Small integers and modes go through f32 as well,
// which holds each i16 and u8 value exactly.
TPropValue RopNum(f32 x) { return TPropValue{x, {}}; }
TPropValue RopText(const std::string& s) { return TPropValue{0.0f, s}; }

// The schema pointer is used without a test, so each type passed here must have an entry in the
// schema table. The result of the write goes straight back to the caller.
bool RopWrite(std::string_view file, i16 type, const TPropValues& values) {
    return WritePropRecord(file, *FindPropSchema(type), values);
}

// Reads object n's line of a type; values may carry the caller's current
// values for the fields that stay unchanged without a line.
struct RopRead {
    // The start values move into the member first and the read then works on them, so the
    // accessors see one set of values whether or not there was a line. The accessors do not check
    // their index: the list must hold an entry for each field asked for.
    RopRead(i32 object, i16 type, TPropValues start = {}) : values(std::move(start)) {
        present = ReadPropRecord(object, *FindPropSchema(type), values);
    }
    f32 Real(std::size_t k) const { return values[k].number; }
    // The conversion cuts off the fraction, so 2.9 gives 2. The stored number has to lie within
    // the range of u8, as C++ defines no result outside it.
    u8 Byte(std::size_t k) const { return u8(values[k].number); }
    // For fields that can exceed 255 or be negative. It cuts towards zero: 300.7 gives 300 and
    // -1.5 gives -1.
    i16 Small(std::size_t k) const { return i16(values[k].number); }
    const std::string& Text(std::size_t k) const { return values[k].text; }
    // A point record of three fields from k on; kind 10 when the line is
    // there, else kind 0.
    TVectorRecord Point(std::size_t k) const {
        // Without a line the coordinates are still taken from the values, so start values given by
        // the caller survive and only the kind changes to 0.
        return MakeRecord(present ? 10 : 0, Real(k), Real(k + 1), Real(k + 2));
    }
    // A point record of two fields (x, y) from k on, z 0; kind 10 when the
    // line is there, else cleared (kind 0, all zero).
    TVectorRecord Point2(std::size_t k) const {
        // Unlike Point, this drops start values: without a line the coordinates become 0 too.
        return present ? MakeRecord(10, Real(k), Real(k + 1)) : MakeRecord(0, 0, 0);
    }
    // An empty text gives the zero character, so the first character is never read from an empty
    // string.
    char Letter(std::size_t k) const { return values[k].text.empty() ? '\0' : values[k].text[0]; }

    TPropValues values;
    bool present = false;
};

}  // namespace

// Writes 14 fields: points 0 to 2 as fields 0 to 8, the mode as 9, the letter as 10 and the fourth
// point as 11 to 13. The kinds of the points are not stored.
bool WriteSchragProps(std::string_view file, const TSlopePoints& points, TCombineMode mode, char letter) {
    TPropValues v;
    auto point = [&](const TVectorRecord& p) {
        v.push_back(RopNum(p.x));
        v.push_back(RopNum(p.y));
        v.push_back(RopNum(p.value));
    };
    for (int k = 0; k < 3; ++k) point(points[std::size_t(k)]);
    v.push_back(RopNum(mode));
    v.push_back(RopText(std::string(1, letter)));
    // The fourth point follows the mode and the letter, so its x is field 11 and not field 9.
    point(points[3]);
    return RopWrite(file, ptSchraeg, v);
}

// The letter is the one value handed in as a start value. The points and the mode are overwritten
// in any case, and the points' kind tells the caller whether a line was found.
void ReadSchragProps(i32 object, TSlopePoints& points, TCombineMode& mode, char& letter) {
    TPropValues start(14);
    start[10].text = std::string(1, letter);
    const RopRead r(object, ptSchraeg, std::move(start));
    // Point k begins at field 3 * k: 0, 3 and 6.
    for (std::size_t k = 0; k < 3; ++k) points[k] = r.Point(3 * k);
    points[3] = r.Point(11);
    mode = r.Byte(9);
    // An empty text leaves the caller's letter as it is; Letter would replace it with the zero
    // character.
    if (!r.Text(10).empty()) letter = r.Text(10)[0];
}

// The parameters do not follow the line: step comes last here but is field 2, and frame comes
// third but is field 8. Several of them share a type, so a swapped pair would still compile.
bool WriteSpiegfProps(std::string_view file, const std::string& name, TCombineMode mode, u8 frame, f32 xScale,
                      f32 zScale, u8 smoothing, f32 baseHeight, u8 method, u8 step) {
    return RopWrite(file, ptSpiegf,
                    {RopText(name), RopNum(mode), RopNum(step), RopNum(baseHeight), RopNum(smoothing), RopNum(method),
                     RopNum(zScale), RopNum(xScale), RopNum(frame)});
}

// The outputs are in the order of the line, fields 0 to 8. No start values are passed, so each
// output is overwritten even when the object has no line.
void ReadSpiegfProps(i32 object, std::string& name, TCombineMode& mode, u8& step, f32& baseHeight, u8& smoothing,
                     u8& method, f32& zScale, f32& xScale, u8& frame) {
    const RopRead r(object, ptSpiegf);
    name = r.Text(0);
    mode = r.Byte(1);
    step = r.Byte(2);
    baseHeight = r.Real(3);
    smoothing = r.Byte(4);
    method = r.Byte(5);
    zScale = r.Real(6);
    xScale = r.Real(7);
    frame = r.Byte(8);
}

// edgeFlag and surround are both u8 and stand on either side of the mode in the line, as fields 2
// and 4.
bool WriteRandflProps(std::string_view file, const std::string& name, u8 edgeFlag, u8 surround, TCombineMode mode,
                      f32 height) {
    return RopWrite(file, ptRandfl, {RopText(name), RopNum(height), RopNum(edgeFlag), RopNum(mode), RopNum(surround)});
}

// Here surround comes before edgeFlag, the reverse of the line, where edgeFlag is field 2 and
// surround field 4. Match them by name, as the compiler cannot tell them apart.
void ReadRandflProps(i32 object, std::string& name, f32& height, u8& surround, TCombineMode& mode, u8& edgeFlag) {
    const RopRead r(object, ptRandfl);
    name = r.Text(0);
    height = r.Real(1);
    edgeFlag = r.Byte(2);
    mode = r.Byte(3);
    surround = r.Byte(4);
}

// Fields: name, ends, mode, base height, type. The type goes last although it is a parameter
// beside the base height.
bool WriteStreckProps(std::string_view file, const std::string& name, u8 ends, TCombineMode mode, f32 baseHeight,
                      i16 type) {
    return RopWrite(file, ptStreck, {RopText(name), RopNum(ends), RopNum(mode), RopNum(baseHeight), RopNum(type)});
}

// type is read as i16, the other small values as u8. In the parameters type and mode have changed
// places against the line, where mode is field 2 and type field 4.
void ReadStreckProps(i32 object, std::string& name, u8& ends, i16& type, f32& baseHeight, TCombineMode& mode) {
    const RopRead r(object, ptStreck);
    name = r.Text(0);
    ends = r.Byte(1);
    mode = r.Byte(2);
    baseHeight = r.Real(3);
    type = r.Small(4);
}

// Only x and y of the two guide points are stored, as fields 1 to 4; their third coordinate and
// their kind are not.
bool WriteLinieaProps(std::string_view file, TCombineMode mode, u8 step, i16 profileType, f32 level,
                      const TGuidePoints& points) {
    return RopWrite(file, ptLiniea,
                    {RopNum(mode), RopNum(points[0].x), RopNum(points[0].y), RopNum(points[1].x), RopNum(points[1].y),
                     RopNum(level), RopNum(profileType), RopNum(step)});
}

// The coordinates go in as start values, so an object without a line keeps the caller's points
// while their kind becomes 0. The mode, level, profile type and step have no start value from the
// caller.
void ReadLinieaProps(i32 object, TCombineMode& mode, TGuidePoints& points, u8& step, i16& profileType, f32& level) {
    TPropValues start(8);
    // Start entries 1 to 4 must match the fields read back below; entry 0 is the mode.
    start[1].number = points[0].x;
    start[2].number = points[0].y;
    start[3].number = points[1].x;
    start[4].number = points[1].y;
    const RopRead r(object, ptLiniea, std::move(start));
    mode = r.Byte(0);
    points[0].x = r.Real(1);
    points[0].y = r.Real(2);
    points[1].x = r.Real(3);
    points[1].y = r.Real(4);
    if (r.present) {
        // A found line marks only the first point as set, so points[0].kind is the one to test for
        // a line.
        points[0].kind = 10;  // the second point's kind is left as it was
    } else {
        points[0].kind = 0;
        points[1].kind = 0;
    }
    level = r.Real(5);
    profileType = r.Small(6);
    step = r.Byte(7);
}

// The position takes fields 1 to 3 and the scale 4 to 6, each as x, y and value; the angle, mode
// and mirror flags follow as 7 to 9.
bool WriteReliefProps(std::string_view file, const std::string& name, const TVectorRecord& position, u8 mirrorFlags,
                      TCombineMode mode, f32 angle, const TVectorRecord& scale) {
    return RopWrite(file, ptRelief,
                    {RopText(name), RopNum(position.x), RopNum(position.y), RopNum(position.value), RopNum(scale.x),
                     RopNum(scale.y), RopNum(scale.value), RopNum(angle), RopNum(mode), RopNum(mirrorFlags)});
}

// The position goes in as start values and the scale does not: without a line the position keeps
// its coordinates but gets kind 0, whereas the scale is not carried over from the caller.
void ReadReliefProps(i32 object, std::string& name, u8& mirrorFlags, TCombineMode& mode, f32& angle,
                     TVectorRecord& scale, TVectorRecord& position) {
    TPropValues start(10);
    start[1].number = position.x;
    start[2].number = position.y;
    start[3].number = position.value;
    const RopRead r(object, ptRelief, std::move(start));
    name = r.Text(0);
    // Point builds a new record, so the kind the caller had in position is replaced by 10 or 0.
    position = r.Point(1);
    scale = r.Point(4);
    angle = r.Real(7);
    mode = r.Byte(8);
    mirrorFlags = r.Byte(9);
}

// The numbers are stored in the reverse of the parameter order: h, q, r, with the mode last.
bool WriteEllipsProps(std::string_view file, TCombineMode mode, f32 r, f32 q, f32 h) {
    return RopWrite(file, ptEllips, {RopNum(h), RopNum(q), RopNum(r), RopNum(mode)});
}

void ReadEllipsProps(i32 object, f32& h, f32& q, f32& r, TCombineMode& mode) {
    const RopRead line(object, ptEllips);
    h = line.Real(0);
    q = line.Real(1);
    r = line.Real(2);
    // The mode rounded; a value outside 0..254 (or no line) is ADD.
    const f32 m = line.Real(3);
    // Other readers cut the fraction off; this one rounds, so 1.6 gives 2 and -0.4 gives 0. A NaN
    // fails both comparisons and ends as ADD too.
    mode = line.present && m > -0.5f && m < 254.5f ? TCombineMode(std::lround(m)) : cmAdd;
}

// The reference height is field 0 and the contour height field 1; both are f32, so only the order
// keeps them apart.
bool WriteVerlauProps(std::string_view file, TCombineMode mode, f32 referenceHeight, f32 contourHeight) {
    return RopWrite(file, ptVerlau, {RopNum(referenceHeight), RopNum(contourHeight), RopNum(mode)});
}

// The two heights and the mode are replaced in any case; a caller who wants defaults for an object
// without a line has to set them after the call.
void ReadVerlauProps(i32 object, f32& referenceHeight, f32& contourHeight, TCombineMode& mode) {
    const RopRead r(object, ptVerlau);
    referenceHeight = r.Real(0);
    contourHeight = r.Real(1);
    mode = r.Byte(2);
}

// Parameters and fields share one order: the name, the base height, the four coordinates as fields
// 2 to 5, then the mode.
bool WriteKozyliProps(std::string_view file, const std::string& name, f32 baseHeight, f32 x1, f32 y1, f32 x2, f32 y2,
                      TCombineMode mode) {
    return RopWrite(file, ptKozyli,
                    {RopText(name), RopNum(baseHeight), RopNum(x1), RopNum(y1), RopNum(x2), RopNum(y2), RopNum(mode)});
}

// The coordinates are returned as plain numbers, not as point records, so there is no kind by
// which the caller could see that the line is missing.
void ReadKozyliProps(i32 object, std::string& name, f32& baseHeight, f32& x1, f32& y1, f32& x2, f32& y2,
                     TCombineMode& mode) {
    const RopRead r(object, ptKozyli);
    name = r.Text(0);
    baseHeight = r.Real(1);
    x1 = r.Real(2);
    y1 = r.Real(3);
    x2 = r.Real(4);
    y2 = r.Real(5);
    mode = r.Byte(6);
}

// Two names side by side in fields 0 and 1. Their order is the only thing that tells them apart
// after reading.
bool WriteLinverProps(std::string_view file, const std::string& name1, const std::string& name2, f32 baseHeight,
                      TCombineMode mode) {
    return RopWrite(file, ptLinver, {RopText(name1), RopText(name2), RopNum(baseHeight), RopNum(mode)});
}

// Reads the names in the order in which the writer stored them, so name1 comes back as name1.
void ReadLinverProps(i32 object, std::string& name1, std::string& name2, f32& baseHeight, TCombineMode& mode) {
    const RopRead r(object, ptLinver);
    name1 = r.Text(0);
    name2 = r.Text(1);
    baseHeight = r.Real(2);
    mode = r.Byte(3);
}

// The parameters give y before x for tilt and asymmetry, the line x before y: asymmetry is fields
// 2 and 3, tilt 4 and 5. All are f32, so a mix-up would go unnoticed by the compiler.
bool WriteSurfa2Props(std::string_view file, u8 gradientType, u8 direction, TCombineMode mode, f32 baseHeight,
                      f32 tiltY, f32 tiltX, f32 asymmetryY, f32 asymmetryX, f32 width, f32 height) {
    return RopWrite(file, ptSurfa2,
                    {RopNum(height), RopNum(width), RopNum(asymmetryX), RopNum(asymmetryY), RopNum(tiltX), RopNum(tiltY),
                     RopNum(baseHeight), RopNum(gradientType), RopNum(direction), RopNum(mode)});
}

// The outputs again name y before x, and the mode comes third although it is the last field, 9.
// Assigning by name keeps this in step with the writer.
void ReadSurfa2Props(i32 object, f32& height, f32& width, TCombineMode& mode, u8& direction, u8& gradientType,
                     f32& baseHeight, f32& tiltY, f32& tiltX, f32& asymmetryY, f32& asymmetryX) {
    const RopRead r(object, ptSurfa2);
    height = r.Real(0);
    width = r.Real(1);
    asymmetryX = r.Real(2);
    asymmetryY = r.Real(3);
    tiltX = r.Real(4);
    tiltY = r.Real(5);
    baseHeight = r.Real(6);
    gradientType = r.Byte(7);
    direction = r.Byte(8);
    mode = r.Byte(9);
}

// The last four parameters are stored in reverse as fields 1 to 4: pitch, angle, strand height,
// width.
bool WriteGitterProps(std::string_view file, const std::string& name, u8 smoothing, TCombineMode mode, u8 endForm,
                      f32 baseHeight, f32 width, f32 strandHeight, f32 angle, f32 pitch) {
    return RopWrite(file, ptGitter,
                    {RopText(name), RopNum(pitch), RopNum(angle), RopNum(strandHeight), RopNum(width), RopNum(smoothing),
                     RopNum(baseHeight), RopNum(endForm), RopNum(mode)});
}

// Smoothing (5) and end form (7) are the u8 fields around the base height (6); the order of the
// outputs differs from the line.
void ReadGitterProps(i32 object, std::string& name, f32& pitch, TCombineMode& mode, u8& endForm, f32& baseHeight,
                     u8& smoothing, f32& width, f32& strandHeight, f32& angle) {
    const RopRead r(object, ptGitter);
    name = r.Text(0);
    pitch = r.Real(1);
    angle = r.Real(2);
    strandHeight = r.Real(3);
    width = r.Real(4);
    smoothing = r.Byte(5);
    baseHeight = r.Real(6);
    endForm = r.Byte(7);
    mode = r.Byte(8);
}

// The line has the same shape as that of WriteStreckProps, name, small number, mode, base height,
// small number, but is stored under its own type code and schema.
bool WriteLingraProps(std::string_view file, const std::string& name, u8 endShape, TCombineMode mode,
                      f32 baseHeight, u8 inputMode) {
    return RopWrite(file, ptLingra, {RopText(name), RopNum(endShape), RopNum(mode), RopNum(baseHeight), RopNum(inputMode)});
}

// inputMode is read as u8, where the like-placed field in ReadStreckProps is an i16.
void ReadLingraProps(i32 object, std::string& name, u8& endShape, TCombineMode& mode, f32& baseHeight,
                     u8& inputMode) {
    const RopRead r(object, ptLingra);
    name = r.Text(0);
    endShape = r.Byte(1);
    mode = r.Byte(2);
    baseHeight = r.Real(3);
    inputMode = r.Byte(4);
}

// The parameters are in field order. The name is field 7, near the end, so the numbers before it
// begin at index 0. The reserved value is stored like any other.
bool WriteSurfa3Props(std::string_view file, f32 radius, f32 flat, f32 reserved, f32 baseHeight, u8 gradientType,
                      u8 searchMode, TCombineMode mode, const std::string& name, u8 step) {
    return RopWrite(file, ptSurfa3,
                    {RopNum(radius), RopNum(flat), RopNum(reserved), RopNum(baseHeight), RopNum(gradientType),
                     RopNum(searchMode), RopNum(mode), RopText(name), RopNum(step)});
}

// The reserved value is handed back too, so a caller that reads and then writes the object passes
// it on unchanged.
void ReadSurfa3Props(i32 object, f32& radius, f32& flat, f32& reserved, f32& baseHeight, u8& gradientType,
                     u8& searchMode, TCombineMode& mode, std::string& name, u8& step) {
    const RopRead r(object, ptSurfa3);
    radius = r.Real(0);
    flat = r.Real(1);
    reserved = r.Real(2);
    baseHeight = r.Real(3);
    gradientType = r.Byte(4);
    searchMode = r.Byte(5);
    mode = r.Byte(6);
    name = r.Text(7);
    step = r.Byte(8);
}

// The four lengths and angles come in the reverse of the line: brick length is the last parameter
// but field 1, and the base height is field 4.
bool WriteRmauerProps(std::string_view file, const std::string& name, u8 endForm, TCombineMode mode, f32 baseHeight,
                      f32 angle, f32 rowHeight, f32 brickLength) {
    return RopWrite(file, ptRmauer,
                    {RopText(name), RopNum(brickLength), RopNum(rowHeight), RopNum(angle), RopNum(baseHeight),
                     RopNum(endForm), RopNum(mode)});
}

// The outputs mix the mode and end form in between the numbers, while in the line they close the
// record as fields 5 and 6.
void ReadRmauerProps(i32 object, std::string& name, f32& brickLength, TCombineMode& mode, u8& endForm,
                     f32& baseHeight, f32& angle, f32& rowHeight) {
    const RopRead r(object, ptRmauer);
    name = r.Text(0);
    brickLength = r.Real(1);
    rowHeight = r.Real(2);
    angle = r.Real(3);
    baseHeight = r.Real(4);
    endForm = r.Byte(5);
    mode = r.Byte(6);
}

// nx and ny are i16 and fit f32 exactly, so counts such as 300 come through the number field
// unchanged.
bool WriteSurfasProps(std::string_view file, i16 nx, i16 ny, TCombineMode mode, u8 interpolation, f32 baseHeight) {
    return RopWrite(file, ptSurfas, {RopNum(baseHeight), RopNum(nx), RopNum(ny), RopNum(interpolation), RopNum(mode)});
}

// nx and ny need Small; Byte could not hold a count above 255.
void ReadSurfasProps(i32 object, f32& baseHeight, i16& nx, i16& ny, u8& interpolation, TCombineMode& mode) {
    const RopRead r(object, ptSurfas);
    baseHeight = r.Real(0);
    nx = r.Small(1);
    ny = r.Small(2);
    interpolation = r.Byte(3);
    mode = r.Byte(4);
}

// The mode is the second parameter but the last field; the three numbers before it keep their
// order.
bool WriteSandProps(std::string_view file, TCombineMode mode, f32 baseHeight, f32 scatterHeight, f32 density) {
    return RopWrite(file, ptSand, {RopNum(baseHeight), RopNum(scatterHeight), RopNum(density), RopNum(mode)});
}

// Fields 0 to 2 are read with their fraction, the mode without.
void ReadSandProps(i32 object, f32& baseHeight, f32& scatterHeight, f32& density, TCombineMode& mode) {
    const RopRead r(object, ptSand);
    baseHeight = r.Real(0);
    scatterHeight = r.Real(1);
    density = r.Real(2);
    mode = r.Byte(3);
}

// The name is field 3, between the mode and the base height, so the indices of the numbers are not
// consecutive.
bool WriteOrnpktProps(std::string_view file, i16 form, TCombineMode mode, f32 size, const std::string& name,
                      f32 baseHeight) {
    return RopWrite(file, ptOrnpkt, {RopNum(size), RopNum(form), RopNum(mode), RopText(name), RopNum(baseHeight)});
}

// form is an i16 and uses Small; the mode next to it is a u8 and uses Byte.
void ReadOrnpktProps(i32 object, f32& size, i16& form, TCombineMode& mode, std::string& name, f32& baseHeight) {
    const RopRead r(object, ptOrnpkt);
    size = r.Real(0);
    form = r.Small(1);
    mode = r.Byte(2);
    name = r.Text(3);
    baseHeight = r.Real(4);
}

// The mode is the last parameter but field 2, and the reserved value holds field 1, so that the
// fields behind it keep their indices.
bool WriteStrekaProps(std::string_view file, const std::string& name, u8 reserved, f32 baseHeight, u8 fill,
                      TCombineMode mode) {
    return RopWrite(file, ptStreka, {RopText(name), RopNum(reserved), RopNum(mode), RopNum(baseHeight), RopNum(fill)});
}

// Gives the reserved value back so that it can be written again with the object.
void ReadStrekaProps(i32 object, std::string& name, u8& reserved, f32& baseHeight, u8& fill, TCombineMode& mode) {
    const RopRead r(object, ptStreka);
    name = r.Text(0);
    reserved = r.Byte(1);
    mode = r.Byte(2);
    baseHeight = r.Real(3);
    fill = r.Byte(4);
}

// The three f32 values are not neighbours in the line: level is field 0, radius 2 and the run-out
// 5, with the small values between them.
bool WriteRsskalProps(std::string_view file, u8 gradientType, u8 frame, f32 level, f32 radius, u8 bandMode,
                      TCombineMode mode, f32 runOut) {
    return RopWrite(file, ptRsskal,
                    {RopNum(level), RopNum(gradientType), RopNum(radius), RopNum(frame), RopNum(mode), RopNum(runOut),
                     RopNum(bandMode)});
}

// The outputs are in field order, 0 to 6, unlike the parameters of the writer.
void ReadRsskalProps(i32 object, f32& level, u8& gradientType, f32& radius, u8& frame, TCombineMode& mode,
                     f32& runOut, u8& bandMode) {
    const RopRead r(object, ptRsskal);
    level = r.Real(0);
    gradientType = r.Byte(1);
    radius = r.Real(2);
    frame = r.Byte(3);
    mode = r.Byte(4);
    runOut = r.Real(5);
    bandMode = r.Byte(6);
}

// corner and side are neighbours in the line, fields 1 and 2, but stand apart in the parameters;
// both are u8.
bool WriteKonturProps(std::string_view file, const std::string& name, u8 corner, f32 baseHeight, TCombineMode mode,
                      u8 side) {
    return RopWrite(file, ptKontur, {RopText(name), RopNum(corner), RopNum(side), RopNum(mode), RopNum(baseHeight)});
}

// side is the last output but field 2; the mode and base height move to 3 and 4 behind it.
void ReadKonturProps(i32 object, std::string& name, u8& corner, f32& baseHeight, TCombineMode& mode, u8& side) {
    const RopRead r(object, ptKontur);
    name = r.Text(0);
    corner = r.Byte(1);
    side = r.Byte(2);
    mode = r.Byte(3);
    baseHeight = r.Real(4);
}

// The shortest line here, with two fields. The type code is spelled ptEinfueg, which matters when
// searching for its schema.
bool WriteEinfugProps(std::string_view file, i16 layer, TCombineMode mode) {
    return RopWrite(file, ptEinfueg, {RopNum(layer), RopNum(mode)});
}

// The layer is read as i16, so layer numbers above 255 or below 0 are kept.
void ReadEinfugProps(i32 object, i16& layer, TCombineMode& mode) {
    const RopRead r(object, ptEinfueg);
    layer = r.Small(0);
    mode = r.Byte(1);
}

// The five f32 parameters are stored in reverse: height scale 0, base height 1, wall height 3,
// turn 4 and tilt 5, with the mode as field 2 among them.
bool WriteFlae3dProps(std::string_view file, TCombineMode mode, i16 form, i16 levelling, f32 tilt, f32 turn,
                      f32 wallHeight, f32 baseHeight, f32 heightScale) {
    return RopWrite(file, ptFlae3d,
                    {RopNum(heightScale), RopNum(baseHeight), RopNum(mode), RopNum(wallHeight), RopNum(turn),
                     RopNum(tilt), RopNum(form), RopNum(levelling)});
}

// The outputs follow the line, so turn comes before tilt here and after it in the writer; code
// that passes one call's values to the other must swap them.
void ReadFlae3dProps(i32 object, f32& heightScale, f32& baseHeight, TCombineMode& mode, f32& wallHeight, f32& turn,
                     f32& tilt, i16& form, i16& levelling) {
    const RopRead r(object, ptFlae3d);
    heightScale = r.Real(0);
    baseHeight = r.Real(1);
    mode = r.Byte(2);
    wallHeight = r.Real(3);
    turn = r.Real(4);
    tilt = r.Real(5);
    form = r.Small(6);
    levelling = r.Small(7);
}

// The two heights stand on either side of the mode, as fields 1 and 3.
bool WritePolyraProps(std::string_view file, const std::string& name, TCombineMode mode, f32 baseHeight,
                      f32 targetHeight) {
    return RopWrite(file, ptPolyra, {RopText(name), RopNum(baseHeight), RopNum(mode), RopNum(targetHeight)});
}

// The outputs follow the field order 0 to 3 and all are overwritten, the name included.
void ReadPolyraProps(i32 object, std::string& name, f32& baseHeight, TCombineMode& mode, f32& targetHeight) {
    const RopRead r(object, ptPolyra);
    name = r.Text(0);
    baseHeight = r.Real(1);
    mode = r.Byte(2);
    targetHeight = r.Real(3);
}

// Numbers come first in this line: the angle and base height are fields 0 and 1, and the two names
// follow as 2 and 3.
bool WriteSurfarProps(std::string_view file, const std::string& name, const std::string& name2, u8 side,
                      u8 smoothing, TCombineMode mode, f32 baseHeight, f32 angle) {
    return RopWrite(file, ptSurfar,
                    {RopNum(angle), RopNum(baseHeight), RopText(name), RopText(name2), RopNum(mode), RopNum(smoothing),
                     RopNum(side)});
}

// The names are read from 2 and 3 through Text; the same index through Real would give the number
// part, which the writer left at 0.
void ReadSurfarProps(i32 object, f32& angle, f32& baseHeight, std::string& name, std::string& name2,
                     TCombineMode& mode, u8& smoothing, u8& side) {
    const RopRead r(object, ptSurfar);
    angle = r.Real(0);
    baseHeight = r.Real(1);
    name = r.Text(2);
    name2 = r.Text(3);
    mode = r.Byte(4);
    smoothing = r.Byte(5);
    side = r.Byte(6);
}

// The object number has no part in the writing; the file name alone decides where the line goes.
bool WritePolylaProps(std::string_view file, i32 /*object*/, TCombineMode mode, f32 baseHeight, i16 blendRule,
                      u8 cellStep, u8 smoothing, u8 curveChoice) {
    return RopWrite(file, ptPolyla,
                    {RopNum(baseHeight), RopNum(mode), RopNum(blendRule), RopNum(cellStep), RopNum(smoothing),
                     RopNum(curveChoice)});
}

// Here the object number does matter, as it selects the line to read. The blend rule is an i16,
// the three values behind it are u8.
void ReadPolylaProps(i32 object, f32& baseHeight, TCombineMode& mode, i16& blendRule, u8& cellStep, u8& smoothing,
                     u8& curveChoice) {
    const RopRead r(object, ptPolyla);
    baseHeight = r.Real(0);
    mode = r.Byte(1);
    blendRule = r.Small(2);
    cellStep = r.Byte(3);
    smoothing = r.Byte(4);
    curveChoice = r.Byte(5);
}

// The order is that of the line except for the mode, which moves from the second parameter to the
// last field, 5.
bool WriteKordelProps(std::string_view file, const std::string& name, TCombineMode mode, f32 share, f32 gap,
                      f32 angle, f32 baseHeight) {
    return RopWrite(file, ptKordel,
                    {RopText(name), RopNum(share), RopNum(gap), RopNum(angle), RopNum(baseHeight), RopNum(mode)});
}

// The share, gap, angle and base height are four f32 in a row, fields 1 to 4; only their order
// identifies them.
void ReadKordelProps(i32 object, std::string& name, f32& share, f32& gap, f32& angle, f32& baseHeight,
                     TCombineMode& mode) {
    const RopRead r(object, ptKordel);
    name = r.Text(0);
    share = r.Real(1);
    gap = r.Real(2);
    angle = r.Real(3);
    baseHeight = r.Real(4);
    mode = r.Byte(5);
}

// The centre and radii are plain numbers in fields 5 to 8, each pair with x before y.
bool WriteBallflProps(std::string_view file, f32 height, u8 gradientType, u8 flag, f32 width, f32 baseHeight,
                      f32 centreX, f32 centreY, f32 radiusX, f32 radiusY, TCombineMode mode) {
    return RopWrite(file, ptBallfl,
                    {RopNum(height), RopNum(gradientType), RopNum(flag), RopNum(width), RopNum(baseHeight),
                     RopNum(centreX), RopNum(centreY), RopNum(radiusX), RopNum(radiusY), RopNum(mode)});
}

// The centre comes back as two numbers without a kind, so the outputs alone do not show whether
// the object had a line.
void ReadBallflProps(i32 object, f32& height, u8& gradientType, u8& flag, f32& width, f32& baseHeight, f32& centreX,
                     f32& centreY, f32& radiusX, f32& radiusY, TCombineMode& mode) {
    const RopRead r(object, ptBallfl);
    height = r.Real(0);
    gradientType = r.Byte(1);
    flag = r.Byte(2);
    width = r.Real(3);
    baseHeight = r.Real(4);
    centreX = r.Real(5);
    centreY = r.Real(6);
    radiusX = r.Real(7);
    radiusY = r.Real(8);
    mode = r.Byte(9);
}

// The end form is the second parameter after the file but field 3, behind the two f32 values.
bool WriteLine3dProps(std::string_view file, const std::string& name, u8 endForm, f32 z0, f32 z1, TCombineMode mode,
                      i16 variant) {
    return RopWrite(file, ptLine3d,
                    {RopText(name), RopNum(z0), RopNum(z1), RopNum(endForm), RopNum(mode), RopNum(variant)});
}

// The variant is the one i16 among the small values; the end form and mode are read as u8.
void ReadLine3dProps(i32 object, std::string& name, f32& z0, f32& z1, u8& endForm, TCombineMode& mode,
                     i16& variant) {
    const RopRead r(object, ptLine3d);
    name = r.Text(0);
    z0 = r.Real(1);
    z1 = r.Real(2);
    endForm = r.Byte(3);
    mode = r.Byte(4);
    variant = r.Small(5);
}

// The parameters are in field order, 0 to 8, so the list can be checked against the signature from
// left to right.
bool WriteRketteProps(std::string_view file, f32 linkRadius, f32 straightLength, f32 wireThickness, f32 barShare,
                      i16 standingShape, i16 equalising, f32 baseHeight, TCombineMode mode, i16 wireProfile) {
    return RopWrite(file, ptRkette,
                    {RopNum(linkRadius), RopNum(straightLength), RopNum(wireThickness), RopNum(barShare),
                     RopNum(standingShape), RopNum(equalising), RopNum(baseHeight), RopNum(mode), RopNum(wireProfile)});
}

// The shape, equalising and wire profile are i16 and the mode is u8; each accessor has to match
// the type the writer took.
void ReadRketteProps(i32 object, f32& linkRadius, f32& straightLength, f32& wireThickness, f32& barShare,
                     i16& standingShape, i16& equalising, f32& baseHeight, TCombineMode& mode, i16& wireProfile) {
    const RopRead r(object, ptRkette);
    linkRadius = r.Real(0);
    straightLength = r.Real(1);
    wireThickness = r.Real(2);
    barShare = r.Real(3);
    standingShape = r.Small(4);
    equalising = r.Small(5);
    baseHeight = r.Real(6);
    mode = r.Byte(7);
    wireProfile = r.Small(8);
}

// The largest line here, with 17 fields, 0 to 16. The name is field 10 in the middle of the
// numbers, so adding a value before it shifts the indices of all that follow in the reader.
bool WriteMustflProps(std::string_view file, const TPatternFillProps& p) {
    return RopWrite(file, ptMustfl,
                    {RopNum(p.form), RopNum(p.spacingX), RopNum(p.spacingY), RopNum(p.stepX), RopNum(p.stepY),
                     RopNum(p.seed), RopNum(p.rotation), RopNum(p.scaleX), RopNum(p.scaleY), RopNum(p.scaleZ),
                     RopText(p.name), RopNum(p.baseHeight), RopNum(p.mode), RopNum(p.invert), RopNum(p.offsetX),
                     RopNum(p.offsetY), RopNum(p.turnCopies)});
}

// Fills the caller's structure field by field. The seed is read as i16, so it loses any fraction
// but keeps values above 255.
void ReadMustflProps(i32 object, TPatternFillProps& p) {
    const RopRead r(object, ptMustfl);
    p.form = r.Small(0);
    p.spacingX = r.Real(1);
    p.spacingY = r.Real(2);
    p.stepX = r.Real(3);
    p.stepY = r.Real(4);
    p.seed = r.Small(5);
    p.rotation = r.Real(6);
    p.scaleX = r.Real(7);
    p.scaleY = r.Real(8);
    p.scaleZ = r.Real(9);
    p.name = r.Text(10);
    p.baseHeight = r.Real(11);
    // The mode passes through i16 before the cast here, where other readers use Byte; for the
    // values of a u8 both give the same result.
    p.mode = TCombineMode(r.Small(12));
    p.invert = r.Small(13);
    p.offsetX = r.Real(14);
    p.offsetY = r.Real(15);
    p.turnCopies = r.Small(16);
}

// Only x and y of the cross point are stored, as fields 4 and 5; its kind and third coordinate are
// not.
bool WriteRweaveProps(std::string_view file, const TWeaveProps& p) {
    return RopWrite(file, ptRweave,
                    {RopText(p.name), RopNum(p.crossForm), RopNum(p.crossShape), RopNum(p.crossOrder),
                     RopNum(p.crossPoint.x), RopNum(p.crossPoint.y), RopNum(p.heightFactor), RopNum(p.crossWidth),
                     RopNum(p.innerWidth), RopNum(p.runOutLength), RopNum(p.runOutShape), RopNum(p.runOutEnds),
                     RopNum(p.baseHeight), RopNum(p.mode)});
}

void ReadRweaveProps(i32 object, TWeaveProps& p) {
    const RopRead r(object, ptRweave);
    p.name = r.Text(0);
    p.crossForm = r.Small(1);
    p.crossShape = r.Small(2);
    p.crossOrder = r.Small(3);
    // Takes fields 4 and 5, so the next index is 6. A found line gives kind 10 with z 0, a missing
    // one a record of zeros.
    p.crossPoint = r.Point2(4);
    p.heightFactor = r.Real(6);
    p.crossWidth = r.Real(7);
    p.innerWidth = r.Real(8);
    p.runOutLength = r.Real(9);
    p.runOutShape = r.Small(10);
    p.runOutEnds = r.Small(11);
    p.baseHeight = r.Real(12);
    p.mode = r.Byte(13);
}

// The parameters from endCircles to startRadius are stored in reverse as fields 3 to 10: start
// radius, end radius, pitch, start angle, angle step, start z, end z, then the letter.
bool WriteRschneProps(std::string_view file, const std::string& name, const TVectorRecord& centre, TCombineMode mode,
                      f32 baseHeight, char endCircles, f32 endZ, f32 startZ, f32 angleStep, f32 startAngle, f32 pitch,
                      f32 endRadius, f32 startRadius) {
    return RopWrite(file, ptRschne,
                    {RopText(name), RopNum(centre.x), RopNum(centre.y), RopNum(startRadius), RopNum(endRadius),
                     RopNum(pitch), RopNum(startAngle), RopNum(angleStep), RopNum(startZ), RopNum(endZ),
                     RopText(std::string(1, endCircles)), RopNum(baseHeight), RopNum(mode)});
}

// The outputs follow the line. centre.kind tells the caller whether a line was found: 10 if so,
// else 0.
void ReadRschneProps(i32 object, std::string& name, TVectorRecord& centre, f32& startRadius, f32& endRadius,
                     f32& pitch, f32& startAngle, f32& angleStep, f32& startZ, f32& endZ, char& endCircles,
                     f32& baseHeight, TCombineMode& mode) {
    const RopRead r(object, ptRschne);
    name = r.Text(0);
    centre = r.Point2(1);
    startRadius = r.Real(3);
    endRadius = r.Real(4);
    pitch = r.Real(5);
    startAngle = r.Real(6);
    angleStep = r.Real(7);
    startZ = r.Real(8);
    endZ = r.Real(9);
    // The letter is stored as a text of one character; an empty text comes back as the zero
    // character.
    endCircles = r.Letter(10);
    baseHeight = r.Real(11);
    mode = r.Byte(12);
}

// The values in x and y are stored in pairs: radius 3 and 4, variation 5 and 6, spacing 8 and 9,
// with the seed between them as field 7.
bool WriteHammerProps(std::string_view file, const THammerProps& p) {
    return RopWrite(file, ptHammer,
                    {RopNum(p.blowHeight), RopNum(p.plateau), RopNum(p.baseHeight), RopNum(p.radiusX),
                     RopNum(p.radiusY), RopNum(p.variationX), RopNum(p.variationY), RopNum(p.seed),
                     RopNum(p.spacingX), RopNum(p.spacingY), RopNum(p.mode), RopNum(p.gradientType),
                     RopNum(p.invert)});
}

// The seed, mode, gradient type and invert value are cut to whole numbers through i16; the other
// nine fields keep their fraction.
void ReadHammerProps(i32 object, THammerProps& p) {
    const RopRead r(object, ptHammer);
    p.blowHeight = r.Real(0);
    p.plateau = r.Real(1);
    p.baseHeight = r.Real(2);
    p.radiusX = r.Real(3);
    p.radiusY = r.Real(4);
    p.variationX = r.Real(5);
    p.variationY = r.Real(6);
    p.seed = r.Small(7);
    p.spacingX = r.Real(8);
    p.spacingY = r.Real(9);
    p.mode = TCombineMode(r.Small(10));
    p.gradientType = r.Small(11);
    p.invert = r.Small(12);
}

// The line does not group the middle values: the middle length is field 1, whereas its position
// and height are 4 and 5, behind the start values.
bool WriteRweas1Props(std::string_view file, const TWaveProps& p) {
    return RopWrite(file, ptRweas1,
                    {RopText(p.name), RopNum(p.middleLength), RopNum(p.startTransition), RopNum(p.startHeight),
                     RopNum(p.middlePosition), RopNum(p.middleHeight), RopNum(p.endTransition), RopNum(p.endHeight),
                     RopNum(p.baseHeight), RopNum(p.mode)});
}

// Apart from the name and the mode, all fields are f32, so an index that is off by one would give
// a plausible but wrong number without any error.
void ReadRweas1Props(i32 object, TWaveProps& p) {
    const RopRead r(object, ptRweas1);
    p.name = r.Text(0);
    p.middleLength = r.Real(1);
    p.startTransition = r.Real(2);
    p.startHeight = r.Real(3);
    p.middlePosition = r.Real(4);
    p.middleHeight = r.Real(5);
    p.endTransition = r.Real(6);
    p.endHeight = r.Real(7);
    p.baseHeight = r.Real(8);
    p.mode = r.Byte(9);
}

// The turn letter is stored as a text of exactly one character, in field 9; the name is field 1,
// behind the form.
bool WriteMustliProps(std::string_view file, const TPatternLineProps& p) {
    return RopWrite(file, ptMustli,
                    {RopNum(p.form), RopText(p.name), RopNum(p.distance), RopNum(p.stepEqualisation),
                     RopNum(p.scaleX), RopNum(p.scaleY), RopNum(p.scaleZ), RopNum(p.sizeMode), RopNum(p.sizeFactor),
                     RopText(std::string(1, p.turn)), RopNum(p.baseHeight), RopNum(p.mode)});
}

// The name and the turn letter are read from text parts, the rest from number parts. An empty text
// in field 9 gives the zero character for turn.
void ReadMustliProps(i32 object, TPatternLineProps& p) {
    const RopRead r(object, ptMustli);
    p.form = r.Small(0);
    p.name = r.Text(1);
    p.distance = r.Real(2);
    p.stepEqualisation = r.Small(3);
    p.scaleX = r.Real(4);
    p.scaleY = r.Real(5);
    p.scaleZ = r.Real(6);
    p.sizeMode = r.Small(7);
    p.sizeFactor = r.Real(8);
    p.turn = r.Letter(9);
    p.baseHeight = r.Real(10);
    p.mode = TCombineMode(r.Small(11));
}

// The name closes this line as field 5, unlike in the types that begin with it.
bool WriteLeitkuProps(std::string_view file, const TGuideCurveProps& p) {
    return RopWrite(file, ptLeitku,
                    {RopNum(p.resolution), RopNum(p.targetHeight), RopNum(p.baseHeight), RopNum(p.scaleHeights),
                     RopNum(p.mode), RopText(p.name)});
}

// The resolution and the scale flag are whole numbers here, so a fraction in the line is dropped.
void ReadLeitkuProps(i32 object, TGuideCurveProps& p) {
    const RopRead r(object, ptLeitku);
    p.resolution = r.Small(0);
    p.targetHeight = r.Real(1);
    p.baseHeight = r.Real(2);
    p.scaleHeights = r.Small(3);
    p.mode = r.Byte(4);
    p.name = r.Text(5);
}

// After the procedure and name the parameters are stored in reverse: the smoothing radius, last
// here, is field 2, and the mode, fourth in the signature, is field 14. So x comes before y in the
// line, for the extents as well as for the position.
bool WriteSculptProps(std::string_view file, i16 procedure, const std::string& name, TCombineMode mode,
                      f32 baseHeight, f32 positionY, f32 positionX, i16 gradient, i16 rotate, f32 angle,
                      f32 flatShare, f32 height, f32 extentY, f32 extentX, i16 heightMode, f32 smoothingRadius) {
    return RopWrite(file, ptSculpt,
                    {RopNum(procedure), RopText(name), RopNum(smoothingRadius), RopNum(heightMode), RopNum(extentX),
                     RopNum(extentY), RopNum(height), RopNum(flatShare), RopNum(angle), RopNum(rotate),
                     RopNum(gradient), RopNum(positionX), RopNum(positionY), RopNum(baseHeight), RopNum(mode)});
}

// The outputs follow the line from 0 to 14, which makes them the reverse of the writer's
// parameters from the third field on.
void ReadSculptProps(i32 object, i16& procedure, std::string& name, f32& smoothingRadius, i16& heightMode,
                     f32& extentX, f32& extentY, f32& height, f32& flatShare, f32& angle, i16& rotate, i16& gradient,
                     f32& positionX, f32& positionY, f32& baseHeight, TCombineMode& mode) {
    const RopRead r(object, ptSculpt);
    procedure = r.Small(0);
    name = r.Text(1);
    smoothingRadius = r.Real(2);
    heightMode = r.Small(3);
    extentX = r.Real(4);
    extentY = r.Real(5);
    height = r.Real(6);
    flatShare = r.Real(7);
    angle = r.Real(8);
    rotate = r.Small(9);
    gradient = r.Small(10);
    positionX = r.Real(11);
    positionY = r.Real(12);
    baseHeight = r.Real(13);
    mode = TCombineMode(r.Small(14));
}

// Eight fields, with the mode as field 6 between the base height and the target height.
bool WriteDrehbaProps(std::string_view file, const TTwistedBandProps& p) {
    return RopWrite(file, ptDrehba,
                    {RopNum(p.form), RopNum(p.factorX), RopNum(p.factorY), RopNum(p.twistAngle), RopNum(p.resolution),
                     RopNum(p.baseHeight), RopNum(p.mode), RopNum(p.targetHeight)});
}

void ReadDrehbaProps(i32 object, TTwistedBandProps& p) {
    const RopRead r(object, ptDrehba);
    p.form = r.Small(0);
    p.factorX = r.Real(1);
    p.factorY = r.Real(2);
    p.twistAngle = r.Real(3);
    // Read with its fraction, unlike the resolution in ReadLeitkuProps, which is a whole number.
    p.resolution = r.Real(4);
    p.baseHeight = r.Real(5);
    p.mode = TCombineMode(r.Small(6));
    p.targetHeight = r.Real(7);
}

}  // namespace quor
