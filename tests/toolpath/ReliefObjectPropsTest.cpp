// The relief tools' settings on their contours: every type's writer puts its
// golden line into the store and its reader gives the values back, an
// absent line gives the default column, the readers' clamps hold, the
// points come as the tools expect them, and values that would not read back
// as written are refused with the contours left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "toolpath/CamErrors.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {
namespace {

using PropVals = TPropValues;
// Wraps a number as a schema value with an empty text. Integer and byte results go through here
// too, widened to f32, so one list can hold the values of a whole line.
TPropValue PropN(f32 x) { return TPropValue{x, {}}; }
// Wraps a text as a schema value. Single letters are passed this way as one-character strings,
// because the schema keeps letters in the text part; the number stays 0.
TPropValue PropS(const std::string& s) { return TPropValue{0.0f, s}; }

// The contour file that the writers link their objects to. Writers and ScanContourKinds get this
// bare name, while the tests reach the same file through RunPath.
constexpr const char* kRopFile = "VekAR1.TMP";

// Builds a square of side 10 as five records: kind 11 starts the contour, kind 10 continues it,
// and the last point returns to the first, which closes it. With x = 20 it runs (20,0), (30,0),
// (30,10), (20,10), (20,0). z goes into the start record alone.
std::vector<TVectorRecord> PropClosedSquare(f32 x, f32 z = 0.0f) {
    return {MakeRecord(11, x, 0, z), MakeRecord(10, x + 10, 0), MakeRecord(10, x + 10, 10), MakeRecord(10, x, 10),
            MakeRecord(10, x, 0)};
}

// One type: a writer call with distinct values and the line it must store;
// a reader call that hands the values back in line order; what the reader
// gives without a line; stored value texts and what they read as.
struct PropTypeCase {
    // Selects the schema and the six-character code that starts the stored line.
    i16 type;
    // A complete writer call with its arguments bound in. True means that the contours were linked
    // and the line was stored; the table's calls must all succeed.
    std::function<bool()> write;
    // Includes the type code. The test cuts the code and the blank after it away before comparing
    // with what the reader gives.
    std::string golden;  // the whole line as stored
    // Takes an object number and must return the values in the order of the schema's fields, not
    // of the reader's parameters, since the list is turned back into text through the schema. A
    // swapped pair here shows up as a text that differs from the golden line.
    std::function<PropVals(i32)> read;
    // Holds no type code. Parameters that a reader leaves alone without a line appear here with
    // the values they had before the call.
    std::string absent;  // value text of the default column
    // Pairs of stored value text and expected value text, both without the type code. The second
    // text has the full number of values even where the first one is cut short.
    std::vector<std::pair<std::string, std::string>> clamps;
};

// Makes a point of kind 10 and keeps z in the record's value member.
TVectorRecord PropPoint3(f32 x, f32 y, f32 z) { return MakeRecord(10, x, y, z); }
// Appends the three coordinates as three separate values, because a point takes up three
// neighbouring fields in the line.
void PushPropPoint(PropVals& v, const TVectorRecord& p) {
    v.push_back(PropN(p.x));
    v.push_back(PropN(p.y));
    v.push_back(PropN(p.value));
}

// Builds the table that drives the golden-line test. Each entry must follow its schema field by
// field, and a new schema needs an entry here, as the test compares the two counts. Where writer,
// reader and line use different parameter orders, the distinct values show which argument landed
// in which place.
std::vector<PropTypeCase> PropTypeCases() {
    std::vector<PropTypeCase> t;
    // The fourth point stands apart in this line: nine coordinates, mode and letter come first,
    // then 10.5 11 -12.25. A mode of 300 does not fit a byte and reads as 0, and the letter q
    // reads as a. An empty value text is still a present line, so its mode reads as 0, while the
    // absent line gives 4.
    t.push_back({ptSchraeg,
                 [] {
                     return WriteSchragProps(kRopFile, {PropPoint3(1, 2, 3), PropPoint3(4, 5, 6), PropPoint3(7, 8, 9), PropPoint3(10.5f, 11, -12.25f)}, 5,
                                             'r');
                 },
                 "SCHR\xC4G 1 2 3 4 5 6 7 8 9 5 r 10.5 11 -12.25",
                 [](i32 n) {
                     TSlopePoints p{};
                     TCombineMode m = 0;
                     // Starts as a letter that no stored line uses, so the x in the absent text
                     // proves that the reader leaves the letter alone when there is no line.
                     char letter = 'x';
                     ReadSchragProps(n, p, m, letter);
                     PropVals v;
                     for (int k = 0; k < 3; ++k) PushPropPoint(v, p[std::size_t(k)]);
                     v.push_back(PropN(m));
                     v.push_back(PropS(std::string(1, letter)));
                     // Must come after mode and letter, where the line has the fourth point;
                     // pushing it inside the loop above would shift both of them.
                     PushPropPoint(v, p[3]);
                     return v;
                 },
                 "0 0 0 0 0 0 0 0 0 4 x 0 0 0",
                 {{"1 2 3 4 5 6 7 8 9 300 q 1 1 1", "1 2 3 4 5 6 7 8 9 0 a 1 1 1"},
                  {"1 2 3 4 5 6 7 8 9 2 a", "1 2 3 4 5 6 7 8 9 2 a 0 0 0"},
                  {"", "0 0 0 0 0 0 0 0 0 0 a 0 0 0"}}});
    // The seventh and eighth values are limited. In the seventh, 0 reads as 1, 500 as 100 and
    // 0.001 as 0.01, so zero is replaced before the limits could turn it into 0.01. In the eighth,
    // -3 reads as 0.01.
    t.push_back({ptSpiegf, [] { return WriteSpiegfProps(kRopFile, "prof.pli", 1, 1, 2.5f, 0.5f, 3, -1.25f, 6, 7); },
                 "SPIEGF \"prof.pli\" 1 7 -1.25 3 6 0.5 2.5 1",
                 [](i32 n) {
                     std::string name;
                     TCombineMode m;
                     u8 step, smooth, method, frame;
                     f32 base, z, x;
                     ReadSpiegfProps(n, name, m, step, base, smooth, method, z, x, frame);
                     return PropVals{PropS(name), PropN(m), PropN(step), PropN(base), PropN(smooth), PropN(method), PropN(z), PropN(x), PropN(frame)};
                 },
                 "\"\" 4 2 0 0 1 1 1 0",
                 {{"\"p\" 4 2 0 0 1 0 1 0", "\"p\" 4 2 0 0 1 1 1 0"},
                  {"\"p\" 4 2 0 0 1 500 1 0", "\"p\" 4 2 0 0 1 100 1 0"},
                  {"\"p\" 4 2 0 0 1 0.001 -3 0", "\"p\" 4 2 0 0 1 0.01 0.01 0"}}});
    // The third value falls back to 4 for both 255 and -1, although it is 1 without a line. The
    // mode is rounded, so 2.6 reads as 3, and a mode of 255 reads as 4. The last value reads as 0
    // when 256 is stored.
    t.push_back({ptRandfl, [] { return WriteRandflProps(kRopFile, "edge.pli", 1, 1, 5, 2.75f); },
                 "RANDFL \"edge.pli\" 2.75 1 5 1",
                 [](i32 n) {
                     std::string name;
                     f32 h;
                     u8 surround, edge;
                     TCombineMode m;
                     ReadRandflProps(n, name, h, surround, m, edge);
                     // The reader hands over surround before the mode and edge last, whereas the
                     // line has edge third and surround at the end. The absent text, with 1 for
                     // edge and 0 for surround, tells the two apart.
                     return PropVals{PropS(name), PropN(h), PropN(edge), PropN(m), PropN(surround)};
                 },
                 "\"\" 0 1 4 0",
                 {{"\"a\" 1 255 255 256", "\"a\" 1 4 4 0"}, {"\"a\" 1 -1 2.6 1", "\"a\" 1 4 3 1"}}});
    // A line that stops before the type reads it as 0, and so does a type of 40000, which is past
    // the 16-bit range. The ends value 255 reads as 4, while the mode 254 is kept as it is.
    t.push_back({ptStreck, [] { return WriteStreckProps(kRopFile, "s.pli", 1, 2, 0.5f, 2); },
                 "STRECK \"s.pli\" 1 2 0.5 2",
                 [](i32 n) {
                     std::string name;
                     u8 ends;
                     i16 type;
                     f32 base;
                     TCombineMode m;
                     ReadStreckProps(n, name, ends, type, base, m);
                     // Mode and base stand before the type in the line, although the reader gives
                     // the type first.
                     return PropVals{PropS(name), PropN(ends), PropN(m), PropN(base), PropN(type)};
                 },
                 "\"\" 1 4 0 0",
                 {{"\"s\" 0 5 1.5", "\"s\" 0 5 1.5 0"}, {"\"s\" 255 254 0 40000", "\"s\" 4 254 0 0"}}});
    // The guide points carry kind 0 into the writer, and the line has only their coordinates. A
    // step of 0 reads as 1, and so does a missing step in an empty value text.
    t.push_back({ptLiniea, [] { return WriteLinieaProps(kRopFile, 6, 3, 2, 1.5f, {TQ2RRecord{0, 10, 20}, TQ2RRecord{0, 30, 40}}); },
                 "LINIEA 6 10 20 30 40 1.5 2 3",
                 [](i32 n) {
                     TCombineMode m;
                     // The start coordinates 7 8 9 10 return in the absent text, as the reader
                     // keeps them without a line. With a present but empty value text they are
                     // read as 0 instead.
                     TGuidePoints p{TQ2RRecord{5, 7, 8}, TQ2RRecord{5, 9, 10}};
                     u8 step;
                     i16 type;
                     f32 level;
                     ReadLinieaProps(n, m, p, step, type, level);
                     return PropVals{PropN(m), PropN(p[0].x), PropN(p[0].y), PropN(p[1].x), PropN(p[1].y), PropN(level), PropN(type), PropN(step)};
                 },
                 "4 7 8 9 10 1 0 1",
                 {{"1 0 0 0 0 2 1 0", "1 0 0 0 0 2 1 1"}, {"", "0 0 0 0 0 0 0 1"}}});
    // The writer takes the angle in radians and stores degrees, so pi / 2 becomes 90. A mode of
    // 255 reads as 4, and flags of 8 read as 0.
    t.push_back({ptRelief,
                 [] {
                     return WriteReliefProps(kRopFile, "in.qrl", PropPoint3(1, 2, 3), 5, 1, f32(kPi / 2), PropPoint3(2, 2, 0.5f));
                 },
                 "RELIEF \"in.qrl\" 1 2 3 2 2 0.5 90 1 5",
                 [](i32 n) {
                     std::string name;
                     u8 flags;
                     TCombineMode m;
                     f32 angle;
                     // Position and scale start differently on purpose: without a line the
                     // position keeps its 7 8 9, while the scale is set to 1 1 1 whatever it held.
                     TVectorRecord scale{}, pos = PropPoint3(7, 8, 9);
                     ReadReliefProps(n, name, flags, m, angle, scale, pos);
                     PropVals v{PropS(name)};
                     PushPropPoint(v, pos);
                     PushPropPoint(v, scale);
                     // Pushed in radians, as the reader gives it. Building the text turns it into
                     // degrees again, which is why the comparison with 90 holds; converting it
                     // here would do so twice.
                     v.push_back(PropN(angle));
                     v.push_back(PropN(m));
                     v.push_back(PropN(flags));
                     return v;
                 },
                 "\"\" 7 8 9 1 1 1 0 4 0",
                 {{"\"r\" 0 0 0 1 1 1 45 255 8", "\"r\" 0 0 0 1 1 1 45 4 0"}}});
    // The writer takes these values in the reverse order of the line: 2, 3, 2.5, 1 is stored as 1
    // 2.5 3 2. The mode 255 reads as 4.
    t.push_back({ptEllips, [] { return WriteEllipsProps(kRopFile, 2, 3, 2.5f, 1); }, "ELLIPS 1 2.5 3 2",
                 [](i32 n) {
                     f32 h, q, r;
                     TCombineMode m;
                     ReadEllipsProps(n, h, q, r, m);
                     return PropVals{PropN(h), PropN(q), PropN(r), PropN(m)};
                 },
                 "0 0 0 4", {{"1 2 3 255", "1 2 3 4"}}});
    // The writer takes the mode first and the line has it last. A mode of 300, too large for a
    // byte, reads as 4, the same as without a line.
    t.push_back({ptVerlau, [] { return WriteVerlauProps(kRopFile, 8, 1.5f, -2); }, "VERLAU 1.5 -2 8",
                 [](i32 n) {
                     f32 a, b;
                     TCombineMode m;
                     ReadVerlauProps(n, a, b, m);
                     return PropVals{PropN(a), PropN(b), PropN(m)};
                 },
                 "0 0 4", {{"1 2 300", "1 2 4"}}});
    // Pins the upper edge of the mode for this type: 255 is kept and 256 reads as 4. Other types
    // treat 255 differently; ELLIPS, for one, reads it as 4.
    t.push_back({ptKozyli, [] { return WriteKozyliProps(kRopFile, "k.pli", 0.25f, 1, 2, 3, 4, 7); },
                 "KOZYLI \"k.pli\" 0.25 1 2 3 4 7",
                 [](i32 n) {
                     std::string name;
                     f32 base, x1, y1, x2, y2;
                     TCombineMode m;
                     ReadKozyliProps(n, name, base, x1, y1, x2, y2, m);
                     return PropVals{PropS(name), PropN(base), PropN(x1), PropN(y1), PropN(x2), PropN(y2), PropN(m)};
                 },
                 "\"\" 0 0 0 0 0 4",
                 {{"\"k\" 0 0 0 0 0 255", "\"k\" 0 0 0 0 0 255"}, {"\"k\" 0 0 0 0 0 256", "\"k\" 0 0 0 0 0 4"}}});
    // A mode of -1 reads as 4. An empty first name stays an empty quoted text; the star marker
    // that SURFAR uses for its second name does not apply here.
    t.push_back({ptLinver, [] { return WriteLinverProps(kRopFile, "a.pli", "b.pli", 1.125f, 0); },
                 "LINVER \"a.pli\" \"b.pli\" 1.125 0",
                 [](i32 n) {
                     std::string a, b;
                     f32 base;
                     TCombineMode m;
                     ReadLinverProps(n, a, b, base, m);
                     return PropVals{PropS(a), PropS(b), PropN(base), PropN(m)};
                 },
                 "\"\" \"\" 0 4", {{"\"a\" \"b\" 1 -1", "\"a\" \"b\" 1 4"}, {"\"\" \"b\" 1 2", "\"\" \"b\" 1 2"}}});
    // Writer arguments and line run in opposite orders, from 3 1 5 0.5 6 to 11 on one side and
    // back from 11 on the other. Out-of-range bytes split by field: type 256 and direction -1 read
    // as 0, mode 256 reads as 4.
    t.push_back({ptSurfa2, [] { return WriteSurfa2Props(kRopFile, 3, 1, 5, 0.5f, 6, 7, 8, 9, 10, 11); },
                 "SURFA2 11 10 9 8 7 6 0.5 3 1 5",
                 [](i32 n) {
                     f32 h, w, base, ty, tx, ay, ax;
                     TCombineMode m;
                     u8 dir, type;
                     ReadSurfa2Props(n, h, w, m, dir, type, base, ty, tx, ay, ax);
                     return PropVals{PropN(h), PropN(w), PropN(ax), PropN(ay), PropN(tx), PropN(ty), PropN(base), PropN(type), PropN(dir), PropN(m)};
                 },
                 "1 0.1 0 0 1 1 0 2 0 4", {{"1 1 0 0 1 1 0 256 -1 256", "1 1 0 0 1 1 0 0 0 4"}}});
    // An empty name is stored as the word leer, and the text built from the read values has that
    // word again. Without a line the name is a fixed default instead. The values 256 and 300 read
    // as 0 in the smoothing and end fields, but a mode of 999 reads as 4.
    t.push_back({ptGitter, [] { return WriteGitterProps(kRopFile, "", 1, 5, 1, 3, 4, 6, 45, 7); },
                 "GITTER \"leer\" 7 45 6 4 1 3 1 5",
                 [](i32 n) {
                     std::string name;
                     f32 pitch, base, width, strand, angle;
                     TCombineMode m;
                     u8 end, smooth;
                     ReadGitterProps(n, name, pitch, m, end, base, smooth, width, strand, angle);
                     return PropVals{PropS(name), PropN(pitch), PropN(angle), PropN(strand), PropN(width), PropN(smooth), PropN(base), PropN(end), PropN(m)};
                 },
                 "\"#Rad003.000\" 5 0 2 2 0 2 0 4", {{"\"g\" 5 0 2 2 256 2 300 999", "\"g\" 5 0 2 2 0 2 0 4"}}});
    // A mode outside the byte range reads as 0 here, although the default without a line is 4, so
    // the two cases must not share one fallback value.
    t.push_back({ptLingra, [] { return WriteLingraProps(kRopFile, "l.pli", 0, 2, 1.5f, 1); },
                 "LINGRA \"l.pli\" 0 2 1.5 1",
                 [](i32 n) {
                     std::string name;
                     u8 end, input;
                     TCombineMode m;
                     f32 base;
                     ReadLingraProps(n, name, end, m, base, input);
                     return PropVals{PropS(name), PropN(end), PropN(m), PropN(base), PropN(input)};
                 },
                 "\"\" 1 4 0 3", {{"\"l\" 256 -1 0 1", "\"l\" 0 0 0 1"}}});
    // The name stands in the middle of the line, so the step after it is found only if the quoted
    // text is taken as a single token. A step of 0 reads as 1.
    t.push_back({ptSurfa3, [] { return WriteSurfa3Props(kRopFile, 2, 0.5f, 0, 1, 3, 1, 7, ".pli", 4); },
                 "SURFA3 2 0.5 0 1 3 1 7 \".pli\" 4",
                 [](i32 n) {
                     f32 r, flat, res, base;
                     u8 type, search, step;
                     TCombineMode m;
                     std::string name;
                     ReadSurfa3Props(n, r, flat, res, base, type, search, m, name, step);
                     return PropVals{PropN(r), PropN(flat), PropN(res), PropN(base), PropN(type), PropN(search), PropN(m), PropS(name), PropN(step)};
                 },
                 "1 0 0 0 2 2 4 \"\" 1", {{"1 0 0 0 2 2 4 \"x\" 0", "1 0 0 0 2 2 4 \"x\" 1"}}});
    // Uses the same word for an empty name as GITTER, but a mode of 256 reads as 0 here and not as
    // 4.
    t.push_back({ptRmauer, [] { return WriteRmauerProps(kRopFile, "", 1, 2, 0.5f, 30, 3, 8); },
                 "RMAUER \"leer\" 8 3 30 0.5 1 2",
                 [](i32 n) {
                     std::string name;
                     f32 brick, base, angle, row;
                     TCombineMode m;
                     u8 end;
                     ReadRmauerProps(n, name, brick, m, end, base, angle, row);
                     return PropVals{PropS(name), PropN(brick), PropN(row), PropN(angle), PropN(base), PropN(end), PropN(m)};
                 },
                 "\"#Rad004.000\" 5 2 0 0 0 4", {{"\"w\" 5 2 0 0 256 256", "\"w\" 5 2 0 0 0 0"}}});
    // The two counts are 16-bit values with a narrower accepted range: 32767 and -40000 read as 0,
    // and -32766 is kept. A stored 2.5 reads as 2, whereas 2.6 in other entries reads as 3.
    t.push_back({ptSurfas, [] { return WriteSurfasProps(kRopFile, 12, -3, 1, 0, 2.5f); }, "SURFAS 2.5 12 -3 0 1",
                 [](i32 n) {
                     f32 base;
                     i16 nx, ny;
                     u8 interp;
                     TCombineMode m;
                     ReadSurfasProps(n, base, nx, ny, interp, m);
                     return PropVals{PropN(base), PropN(nx), PropN(ny), PropN(interp), PropN(m)};
                 },
                 "0 1 1 1 4", {{"0 32767 -40000 1 4", "0 0 0 1 4"}, {"0 -32766 2.5 1 4", "0 -32766 2 1 4"}}});
    // The short line "1" reads as 1 0 0 0: values missing from a present line are zero and do not
    // take the default column 0 0.2 3 4. That column applies only when there is no SAND line for
    // the object.
    t.push_back({ptSand, [] { return WriteSandProps(kRopFile, 4, 0, 0.2f, 3); }, "SAND__ 0 0.2 3 4",
                 [](i32 n) {
                     f32 base, scatter, density;
                     TCombineMode m;
                     ReadSandProps(n, base, scatter, density, m);
                     return PropVals{PropN(base), PropN(scatter), PropN(density), PropN(m)};
                 },
                 "0 0.2 3 4", {{"1 2 5 7", "1 2 5 7"}, {"1 2 5 256", "1 2 5 0"}, {"1", "1 0 0 0"}}});
    // A form of -2 reads as 0, and a mode of 300 also reads as 0, while the absent line gives 1
    // and 4 for them.
    t.push_back({ptOrnpkt, [] { return WriteOrnpktProps(kRopFile, 2, 5, 1.5f, "o.pli", -0.5f); },
                 "ORNPKT 1.5 2 5 \"o.pli\" -0.5",
                 [](i32 n) {
                     f32 size, base;
                     i16 form;
                     TCombineMode m;
                     std::string name;
                     ReadOrnpktProps(n, size, form, m, name, base);
                     return PropVals{PropN(size), PropN(form), PropN(m), PropS(name), PropN(base)};
                 },
                 "2 1 4 \"\" 0", {{"1 -2 300 \"o\" 1", "1 0 0 \"o\" 1"}}});
    // The writer takes the base before fill and mode, while the line puts the mode before the
    // base. A mode of 256 reads as 0; the fill value 2 behind it is unaffected.
    t.push_back({ptStreka, [] { return WriteStrekaProps(kRopFile, "c.pli", 0, 0.75f, 1, 6); },
                 "STREKA \"c.pli\" 0 6 0.75 1",
                 [](i32 n) {
                     std::string name;
                     u8 reserved, fill;
                     f32 base;
                     TCombineMode m;
                     ReadStrekaProps(n, name, reserved, base, fill, m);
                     return PropVals{PropS(name), PropN(reserved), PropN(m), PropN(base), PropN(fill)};
                 },
                 "\"\" 1 4 0 0", {{"\"c\" 1 256 0 2", "\"c\" 1 0 0 2"}}});
    // Here missing values read as the defaults, so an empty value text and an absent line give the
    // same result. Values outside their limits also fall back to the default: a level of 20 reads
    // as 1, type 9 as 5, radius 0.001 as 0.5 and frame 3 as 0. The last pair shows values that
    // must pass unchanged, such as level 0.1 and radius 0.01.
    t.push_back({ptRsskal, [] { return WriteRsskalProps(kRopFile, 3, 0, 2, 1.5f, 0, 2, 0.5f); },
                 "RSSKAL 2 3 1.5 0 2 0.5 0",
                 [](i32 n) {
                     f32 level, radius, runOut;
                     u8 type, frame, band;
                     TCombineMode m;
                     ReadRsskalProps(n, level, type, radius, frame, m, runOut, band);
                     return PropVals{PropN(level), PropN(type), PropN(radius), PropN(frame), PropN(m), PropN(runOut), PropN(band)};
                 },
                 "1 5 0.5 0 0 0 1",
                 {{"20 9 0.001 3 2 1.5 1", "1 5 0.5 0 2 1.5 1"},
                  {"", "1 5 0.5 0 0 0 1"},
                  {"2 300", "2 5 0.5 0 0 0 1"},
                  {"0.1 5 0.01 0 7 -2 0", "0.1 5 0.01 0 7 -2 0"}}});
    // A corner of 256 and a side of -1 read as 0, while 255 is still a valid mode for this type
    // and is kept.
    t.push_back({ptKontur, [] { return WriteKonturProps(kRopFile, "kontur.pli", 0, 1.5f, 5, 2); },
                 "KONTUR \"kontur.pli\" 0 2 5 1.5",
                 [](i32 n) {
                     std::string name;
                     u8 corner, side;
                     f32 base;
                     TCombineMode m;
                     ReadKonturProps(n, name, corner, base, m, side);
                     // The side moves from last in the reader to third in the line, and the mode
                     // goes in front of the base.
                     return PropVals{PropS(name), PropN(corner), PropN(side), PropN(m), PropN(base)};
                 },
                 "\"\" 1 1 4 0", {{"\"k\" 256 -1 255 2", "\"k\" 0 0 255 2"}}});
    // The default layer follows the current layer, 3 in this table.
    t.push_back({ptEinfueg, [] { return WriteEinfugProps(kRopFile, 7, 2); }, "EINF\xDCG 7 2",
                 [](i32 n) {
                     i16 layer;
                     TCombineMode m;
                     ReadEinfugProps(n, layer, m);
                     // A layer of 40000 does not fit 16 bits and a mode of 300 does not fit a
                     // byte, so both read as 0. A line that holds just the layer leaves the mode
                     // at 0, not at the default 4.
                     return PropVals{PropN(layer), PropN(m)};
                 },
                 "2 4", {{"40000 300", "0 0"}, {"5", "5 0"}}});
    // Wall height, turn and tilt as the tool sets them: halves and negative angles.
    t.push_back({ptFlae3d, [] { return WriteFlae3dProps(kRopFile, 3, 1, 2, 37.5f, -20, 6.5f, -1.25f, 0.25f); },
                 "FLAE3D 0.25 -1.25 3 6.5 -20 37.5 1 2",
                 [](i32 n) {
                     f32 scale, base, wall, turn, tilt;
                     TCombineMode m;
                     // Although an i16 could hold 256, a stored form of 256 reads as 0. The level
                     // beside it keeps its 2.
                     i16 form, level;
                     ReadFlae3dProps(n, scale, base, m, wall, turn, tilt, form, level);
                     return PropVals{PropN(scale), PropN(base), PropN(m), PropN(wall), PropN(turn), PropN(tilt), PropN(form), PropN(level)};
                 },
                 "0.1 -0.5 0 6 10 35 0 0", {{"1 1 1 300 7.6 -3 256 2", "1 1 1 300 7.6 -3 0 2"}, {"1 1 300", "1 1 0 0 0 0 0 0"}}});
    // The mode is 0 both without a line and for a stored 999, and a target missing from the line
    // reads as 0.
    t.push_back({ptPolyra, [] { return WritePolyraProps(kRopFile, "r.pli", 6, 0.5f, 2.5f); },
                 "POLYRA \"r.pli\" 0.5 6 2.5",
                 [](i32 n) {
                     std::string name;
                     f32 base, target;
                     TCombineMode m;
                     ReadPolyraProps(n, name, base, m, target);
                     return PropVals{PropS(name), PropN(base), PropN(m), PropN(target)};
                 },
                 "\"\" 0 0 0", {{"\"r\" 1 999", "\"r\" 1 0 0"}}});
    // The empty second name is stored as a star, so the line keeps its number of values. Without a
    // line the name is empty as well, which the built text again shows as a star.
    t.push_back({ptSurfar, [] { return WriteSurfarProps(kRopFile, "a.pli", "", 1, 2, 5, 0.75f, 30); },
                 "SURFAR 30 0.75 \"a.pli\" \"*\" 5 2 1",
                 [](i32 n) {
                     f32 angle, base;
                     std::string name, name2;
                     TCombineMode m;
                     u8 smooth, side;
                     ReadSurfarProps(n, angle, base, name, name2, m, smooth, side);
                     return PropVals{PropN(angle), PropN(base), PropS(name), PropS(name2), PropN(m), PropN(smooth), PropN(side)};
                 },
                 "0 0 \"\" \"*\" 4 0 0", {{"1 2 \"p\" \"q.pli\" 4 0 0", "1 2 \"p\" \"q.pli\" 4 0 0"}}});
    // The first argument, 99, has no place in the stored line, which starts with the base 1.5. The
    // step cannot read as 0: both a stored 0 and a missing step give 1, while the missing values
    // after it read as 0.
    t.push_back({ptPolyla, [] { return WritePolylaProps(kRopFile, 99, 5, 1.5f, 3, 4, 1, 0); }, "POLYLA 1.5 5 3 4 1 0",
                 [](i32 n) {
                     f32 base;
                     TCombineMode m;
                     i16 rule;
                     u8 step, smooth, curve;
                     ReadPolylaProps(n, base, m, rule, step, smooth, curve);
                     return PropVals{PropN(base), PropN(m), PropN(rule), PropN(step), PropN(smooth), PropN(curve)};
                 },
                 "0 4 0 2 0 1", {{"0 4 0 0 0 1", "0 4 0 1 0 1"}, {"0 4 256", "0 4 0 1 0 0"}}});
    // The mode comes right after the name in the writer but last in the line. A mode of -1 reads
    // as 0, not as the default 4.
    t.push_back({ptKordel, [] { return WriteKordelProps(kRopFile, "c.pli", 2, 35, -20, 45, 0.5f); },
                 "KORDEL \"c.pli\" 35 -20 45 0.5 2",
                 [](i32 n) {
                     std::string name;
                     f32 share, gap, angle, base;
                     TCombineMode m;
                     ReadKordelProps(n, name, share, gap, angle, base, m);
                     return PropVals{PropS(name), PropN(share), PropN(gap), PropN(angle), PropN(base), PropN(m)};
                 },
                 "\"\" 30 -25 0 0 4", {{"\"c\" 1 2 3 4 -1", "\"c\" 1 2 3 4 0"}}});
    // Type 300 and mode 256 read as 0, although the absent line gives 2 and 4. The writer takes
    // its values in line order, so only the reader's mode, which comes last, needs no special
    // care.
    t.push_back({ptBallfl, [] { return WriteBallflProps(kRopFile, 2.5f, 3, 0, 1.5f, -1, 10, 20, 5, 6, 7); },
                 "BALLFL 2.5 3 0 1.5 -1 10 20 5 6 7",
                 [](i32 n) {
                     f32 h, w, base, cx, cy, rx, ry;
                     u8 type, flag;
                     TCombineMode m;
                     ReadBallflProps(n, h, type, flag, w, base, cx, cy, rx, ry, m);
                     return PropVals{PropN(h), PropN(type), PropN(flag), PropN(w), PropN(base), PropN(cx), PropN(cy), PropN(rx), PropN(ry), PropN(m)};
                 },
                 "1 2 1 1 0 0 0 0 0 4", {{"1 300 2 1 0 0 0 0 0 256", "1 0 2 1 0 0 0 0 0 0"}}});
    // For the last value, missing and invalid differ: a line that stops before it reads as 1, and
    // 40000 reads as 0. A fraction is rounded, 2.6 to 3.
    t.push_back({ptLine3d, [] { return WriteLine3dProps(kRopFile, "", 0, 2, 3.5f, 1, 2); },
                 "LINE3D \"leer\" 2 3.5 0 1 2",
                 [](i32 n) {
                     std::string name;
                     f32 z0, z1;
                     u8 end;
                     TCombineMode m;
                     i16 variant;
                     ReadLine3dProps(n, name, z0, z1, end, m, variant);
                     return PropVals{PropS(name), PropN(z0), PropN(z1), PropN(end), PropN(m), PropN(variant)};
                 },
                 "\"leer\" 1 1 1 4 1",
                 {{"\"l\" 1 1 1 4", "\"l\" 1 1 1 4 1"}, {"\"l\" 1 1 1 4 40000", "\"l\" 1 1 1 4 0"}, {"\"l\" 1 1 1 4 2.6", "\"l\" 1 1 1 4 3"}}});
    // A shape of -40000 reads as 0. The profile missing from a present line is 0 as well, where
    // the absent line would give 3.
    t.push_back({ptRkette, [] { return WriteRketteProps(kRopFile, 4, 3, 0.75f, 0.25f, 1, 0, 2, 5, 2); },
                 "RKETTE 4 3 0.75 0.25 1 0 2 5 2",
                 [](i32 n) {
                     f32 r, s, w, bar, base;
                     i16 shape, eq, profile;
                     TCombineMode m;
                     ReadRketteProps(n, r, s, w, bar, shape, eq, base, m, profile);
                     return PropVals{PropN(r), PropN(s), PropN(w), PropN(bar), PropN(shape), PropN(eq), PropN(base), PropN(m), PropN(profile)};
                 },
                 "3 2 0.5 0.5 2 1 0 1 3", {{"1 1 1 1 -40000 1 1 1", "1 1 1 1 0 1 1 1 0"}}});
    // The braces fill the struct by position, and its members stand in the same order as the line.
    // Reordering the members would silently move these values, which the golden line would then
    // catch.
    t.push_back({ptMustfl,
                 [] {
                     return WriteMustflProps(kRopFile, {3, 12, 14, 1.5f, 2, 42, 30, 1, 2, 3, "m.qrl", 0.5f, 4, 1, 1.25f, -1.25f, 1});
                 },
                 "MUSTFL 3 12 14 1.5 2 42 30 1 2 3 \"m.qrl\" 0.5 4 1 1.25 -1.25 1",
                 [](i32 n) {
                     TPatternFillProps p{};
                     ReadMustflProps(n, p);
                     return PropVals{PropN(p.form), PropN(p.spacingX), PropN(p.spacingY), PropN(p.stepX), PropN(p.stepY), PropN(p.seed),
                                     PropN(p.rotation), PropN(p.scaleX), PropN(p.scaleY), PropN(p.scaleZ), PropS(p.name),
                                     PropN(p.baseHeight), PropN(p.mode), PropN(p.invert), PropN(p.offsetX), PropN(p.offsetY),
                                     PropN(p.turnCopies)};
                 },
                 "0 10 10 1 1 0 0 1 1 1 \"\" 0 1 0 0 0 0",
                 {{"3 12 14 1.5 2 42 30 1 2 3 \"m\" 0.5 4 1 1.25 -1.25", "3 12 14 1.5 2 42 30 1 2 3 \"m\" 0.5 4 1 1.25 -1.25 0"}}});
    // The point is one member of the struct but two values in the line, 12.5 and 7.5; its z is not
    // stored. A token that is no number, abc, reads as 0, and so do the values missing after it.
    t.push_back({ptRweave,
                 [] {
                     return WriteRweaveProps(kRopFile, {"w.pli", -1, 129, 3, MakeRecord(10, 12.5f, 7.5f), 2, 30, 2.5f, 10, 129, 0, 1, 2});
                 },
                 "RWEAVE \"w.pli\" -1 129 3 12.5 7.5 2 30 2.5 10 129 0 1 2",
                 [](i32 n) {
                     TWeaveProps p{};
                     ReadRweaveProps(n, p);
                     return PropVals{PropS(p.name), PropN(p.crossForm), PropN(p.crossShape), PropN(p.crossOrder),
                                     PropN(p.crossPoint.x), PropN(p.crossPoint.y), PropN(p.heightFactor), PropN(p.crossWidth),
                                     PropN(p.innerWidth), PropN(p.runOutLength), PropN(p.runOutShape), PropN(p.runOutEnds),
                                     PropN(p.baseHeight), PropN(p.mode)};
                 },
                 "\"\" 2 5 1 0 0 1.7 20 1 15 5 3 0 1", {{"\"w\" 1 1 1 abc", "\"w\" 1 1 1 0 0 0 0 0 0 0 0 0 0"}}});
    // After the centre the writer takes its values in the reverse order of the line, from the mode
    // 2 back to the first radius 20. A longer token gives its first character, so yes reads as y,
    // and a missing letter reads as N.
    t.push_back({ptRschne, [] { return WriteRschneProps(kRopFile, "s.pli", MakeRecord(10, 5, 6), 2, 0.5f, 'Y', 3, 0.5f, 5, 90, 2, 1, 20); },
                 "RSCHNE \"s.pli\" 5 6 20 1 2 90 5 0.5 3 Y 0.5 2",
                 [](i32 n) {
                     std::string name;
                     TVectorRecord centre{};
                     f32 r0, r1, pitch, a0, step, z0, z1, base;
                     char letter;
                     TCombineMode m;
                     ReadRschneProps(n, name, centre, r0, r1, pitch, a0, step, z0, z1, letter, base, m);
                     return PropVals{PropS(name), PropN(centre.x), PropN(centre.y), PropN(r0), PropN(r1), PropN(pitch), PropN(a0),
                                     PropN(step), PropN(z0), PropN(z1), PropS(std::string(1, letter)), PropN(base), PropN(m)};
                 },
                 "\"\" 0 0 10 0 1 0 2 0.1 4 N 0 1",
                 {{"\"s\" 1 2 3 4 5 6 7 8 9", "\"s\" 1 2 3 4 5 6 7 8 9 N 0 0"}, {"\"s\" 1 2 3 4 5 6 7 8 9 yes 1 2", "\"s\" 1 2 3 4 5 6 7 8 9 y 1 2"}}});
    // A seed of 32767 is outside the accepted 16-bit range and reads as 0. A line that ends after
    // the mode gives 0 for the gradient type, not the 5 of the absent line.
    t.push_back({ptHammer, [] { return WriteHammerProps(kRopFile, {2, 0.5f, 1, 12, 8, 1.5f, 0.5f, 7, 10, 11, 5, 3, 1}); },
                 "HAMMER 2 0.5 1 12 8 1.5 0.5 7 10 11 5 3 1",
                 [](i32 n) {
                     THammerProps p{};
                     ReadHammerProps(n, p);
                     return PropVals{PropN(p.blowHeight), PropN(p.plateau), PropN(p.baseHeight), PropN(p.radiusX), PropN(p.radiusY),
                                     PropN(p.variationX), PropN(p.variationY), PropN(p.seed), PropN(p.spacingX), PropN(p.spacingY),
                                     PropN(p.mode), PropN(p.gradientType), PropN(p.invert)};
                 },
                 "1 0 0 10 10 1 1 0 9 9 4 5 0", {{"1 0 0 10 10 1 1 32767 9 9 4", "1 0 0 10 10 1 1 0 9 9 4 0 0"}}});
    // The struct is filled in line order. A mode of 256 reads as 0, while an object without a line
    // gets 1.
    t.push_back({ptRweas1, [] { return WriteRweas1Props(kRopFile, {"v.pli", 6, 0.25f, 1.5f, 0.75f, 3, 0.4f, 0.5f, -0.5f, 4}); },
                 "RWEAS1 \"v.pli\" 6 0.25 1.5 0.75 3 0.4 0.5 -0.5 4",
                 [](i32 n) {
                     TWaveProps p{};
                     ReadRweas1Props(n, p);
                     return PropVals{PropS(p.name), PropN(p.middleLength), PropN(p.startTransition), PropN(p.startHeight),
                                     PropN(p.middlePosition), PropN(p.middleHeight), PropN(p.endTransition), PropN(p.endHeight),
                                     PropN(p.baseHeight), PropN(p.mode)};
                 },
                 "\"\" 5 0.5 1 0.5 2 0.5 1 0 1", {{"\"v\" 1 1 1 1 1 1 1 1 256", "\"v\" 1 1 1 1 1 1 1 1 0"}}});
    // An empty quoted letter reads as N, so the reader always gives a character that can be stored
    // again for this pair.
    t.push_back({ptMustli, [] { return WriteMustliProps(kRopFile, {7, "f.pli", 12.5f, 0, 1, 2, 3, 1, 0.5f, 'J', 0.25f, 5}); },
                 "MUSTLI 7 \"f.pli\" 12.5 0 1 2 3 1 0.5 J 0.25 5",
                 [](i32 n) {
                     TPatternLineProps p{};
                     ReadMustliProps(n, p);
                     return PropVals{PropN(p.form), PropS(p.name), PropN(p.distance), PropN(p.stepEqualisation), PropN(p.scaleX),
                                     PropN(p.scaleY), PropN(p.scaleZ), PropN(p.sizeMode), PropN(p.sizeFactor),
                                     PropS(std::string(1, p.turn)), PropN(p.baseHeight), PropN(p.mode)};
                 },
                 "1 \"\" 10 1 1 1 1 0 1 N 0 1", {{"1 \"f\" 10 1 1 1 1 0 1 \"\" 0 1", "1 \"f\" 10 1 1 1 1 0 1 N 0 1"}}});
    // The name is the last value, so a line cut before it reads as an empty name, and the numbers
    // in front are unaffected.
    t.push_back({ptLeitku, [] { return WriteLeitkuProps(kRopFile, {3, 2.5f, 0.5f, 0, 6, "g.pli"}); },
                 "LEITKU 3 2.5 0.5 0 6 \"g.pli\"",
                 [](i32 n) {
                     TGuideCurveProps p{};
                     ReadLeitkuProps(n, p);
                     return PropVals{PropN(p.resolution), PropN(p.targetHeight), PropN(p.baseHeight), PropN(p.scaleHeights),
                                     PropN(p.mode), PropS(p.name)};
                 },
                 "0 0 0 1 1 \"\"", {{"1 1 1 1 1", "1 1 1 1 1 \"\""}}});
    // After the name the writer's values run against the line order, from the mode 4 back to the
    // smoothing 1.5. In the short pair, 1,5 with a comma is not accepted as a number and the first
    // value reads as 0, while the name after it is still found.
    t.push_back({ptSculpt, [] { return WriteSculptProps(kRopFile, 2, "s.qrl", 4, 0.5f, 20, 10, 0, 0, 45, 0.25f, 2, 4, 6, 1, 1.5f); },
                 "SCULPT 2 \"s.qrl\" 1.5 1 6 4 2 0.25 45 0 0 10 20 0.5 4",
                 [](i32 n) {
                     i16 proc, heightMode, rotate, gradient;
                     std::string name;
                     f32 smooth, ex, ey, h, flat, angle, px, py, base;
                     TCombineMode m;
                     ReadSculptProps(n, proc, name, smooth, heightMode, ex, ey, h, flat, angle, rotate, gradient, px, py, base, m);
                     return PropVals{PropN(proc), PropS(name), PropN(smooth), PropN(heightMode), PropN(ex), PropN(ey), PropN(h),
                                     PropN(flat), PropN(angle), PropN(rotate), PropN(gradient), PropN(px), PropN(py), PropN(base), PropN(m)};
                 },
                 // A present line's missing values read as the defaults.
                 "0 \"\" 1 0 5 3 1 0 0 1 1 0 0 0 1", {{"1,5 \"s\"", "0 \"s\" 1 0 5 3 1 0 0 1 1 0 0 0 1"}}});
    // Form 17 and mode 7 pass unchanged, so the reader does not limit them to the defaults' range.
    // The missing target height reads as 0.
    t.push_back({ptDrehba, [] { return WriteDrehbaProps(kRopFile, {5, 1.5f, 0.5f, 20, 0.2f, -0.5f, 1, 3}); },
                 "DREHBA 5 1.5 0.5 20 0.2 -0.5 1 3",
                 [](i32 n) {
                     TTwistedBandProps p{};
                     ReadDrehbaProps(n, p);
                     return PropVals{PropN(p.form), PropN(p.factorX), PropN(p.factorY), PropN(p.twistAngle), PropN(p.resolution),
                                     PropN(p.baseHeight), PropN(p.mode), PropN(p.targetHeight)};
                 },
                 "0 1 1 18 1 0 4 0", {{"17 1 1 18 1 0 7", "17 1 1 18 1 0 7 0"}}});
    return t;
}

// Gives the tests a run directory with a contour file and a property store, and two ways into the
// store: the real writers, or PutLine, which places a value text there without the writers'
// checks.
class ReliefObjectPropsTest : public test::RunDirTest {
protected:
    // Writes the records as raw bytes with no header, so the file has exactly the memory layout of
    // TVectorRecord. Any earlier contours in the file are replaced.
    void PutContours(const std::vector<TVectorRecord>& r) const {
        WriteAll(RunPath(kRopFile), std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
    }
    // Returns the whole store as bytes, so comparisons also cover block headers, line ends and
    // blocks that should not be there.
    std::string Store() const { return ReadAll(RunPath(kPropertyStoreFile)); }
    // The values read back, written again as a value text.
    static std::string AsText(i16 type, const PropVals& v) {
        std::string text;
        // The schema lookup is dereferenced unchecked, so the type must have a schema. An EXPECT
        // is needed because gtest's ASSERT macros cannot be used in a function that returns a
        // value. The values must be in field order.
        EXPECT_EQ(BuildPropValueText(*FindPropSchema(type), v, text), prNone);
        return text;
    }
    // Stores one line under object n directly, replacing the block if it exists. This lets a test
    // store values that a writer would clamp or refuse. An empty value still leaves the code and a
    // blank, which counts as a present line.
    static void PutLine(i32 n, i16 type, const std::string& value) {
        TPropertyLines lines;
        lines[0] = std::string(PropertyTypeCode(type)) + " " + value;
        ASSERT_TRUE(WritePropertyBlock(n, lines));
    }
};

// Runs every table entry through the same steps: write and compare the store byte for byte, follow
// the contour's link back to the object, read it, then check absent and damaged lines.
TEST_F(ReliefObjectPropsTest, EveryTypeWritesItsGoldenLineReadsItBackAndKeepsItsDefaultsAndClamps) {
    const std::vector<PropTypeCase> cases = PropTypeCases();
    // Fails as soon as a schema is added without a case, so that no type goes untested unnoticed.
    ASSERT_EQ(cases.size(), PropSchemas().size());
    const u8 layerBefore = CurrentLayer;
    // The layer insert's default depends on this global, and its absent text "2 4" holds for layer
    // 3. The old value is put back after the loop.
    CurrentLayer = 3;
    for (const PropTypeCase& c : cases) {
        const std::string code(PropertyTypeCode(c.type));
        SCOPED_TRACE(code);
        // A new store and new contours for every type, so the object number starts at 1 again and
        // the header #000001 below fits each case.
        CreatePropertyStore();
        PutContours(PropClosedSquare(0));
        ASSERT_TRUE(c.write());
        EXPECT_EQ(Store(), "#000001\r\n" + c.golden + "\r\n");
        const TContourKinds kinds = ScanContourKinds(kRopFile, 0);
        ASSERT_EQ(kinds.link, 1);
        // Cuts the type code and one blank: for "SAND__ 0 0.2 3 4" that is seven characters, which
        // leaves "0 0.2 3 4".
        EXPECT_EQ(AsText(c.type, c.read(kinds.link)), c.golden.substr(code.size() + 1));

        // Absent: no object, no block, an empty block, a block of another type.
        EXPECT_EQ(AsText(c.type, c.read(0)), c.absent);
        // Object 77 was not written in this round, so the store has no block for it.
        EXPECT_EQ(AsText(c.type, c.read(77)), c.absent);
        TPropertyLines empty;
        ASSERT_TRUE(WritePropertyBlock(2, empty));
        EXPECT_EQ(AsText(c.type, c.read(2)), c.absent);
        // The foreign line must differ from the type under test, so SAND gets an RSSKAL line and
        // the others a SAND line. The nines would show in the result if a reader took values
        // without checking the code.
        PutLine(3, c.type == ptSand ? ptRsskal : ptSand, "9 9 9 9");
        EXPECT_EQ(AsText(c.type, c.read(3)), c.absent);

        for (const auto& [stored, reads] : c.clamps) {
            // Every pair overwrites the same block 50, so each read sees only the text just
            // stored.
            PutLine(50, c.type, stored);
            EXPECT_EQ(AsText(c.type, c.read(50)), reads) << stored;
        }
    }
    CurrentLayer = layerBefore;
}

TEST_F(ReliefObjectPropsTest, DefaultsThatDependOnTheProgramAndTheMarkersOfEmptyValues) {
    // The layer insert without a line takes the layer below the current one.
    const u8 layerBefore = CurrentLayer;
    // Starts at values that are not expected below, so a reader that left them untouched would be
    // noticed.
    i16 layer = -5;
    TCombineMode mode = 0;
    // Layer 0 has none below it and gives 1, so the default is not simply the current layer minus
    // one.
    for (const auto& [current, expected] : std::vector<std::pair<u8, i16>>{{3, 2}, {1, 0}, {0, 1}, {50, 49}}) {
        CurrentLayer = current;
        ReadEinfugProps(0, layer, mode);
        EXPECT_EQ(layer, expected) << int(current);
        EXPECT_EQ(mode, cmAdd);
    }
    CurrentLayer = layerBefore;

    // SURFAR: "*" stands for an empty second name both ways.
    PutLine(4, ptSurfar, "10 0 \"p.pli\" \"*\" 2 0 1");
    // name2 begins as x because the reader has to clear it; an empty start value would hide a
    // reader that skips the star.
    f32 angle, base;
    std::string name, name2 = "x";
    u8 smooth, side;
    ReadSurfarProps(4, angle, base, name, name2, mode, smooth, side);
    EXPECT_EQ(name, "p.pli");
    EXPECT_EQ(name2, "");
    EXPECT_EQ(mode, cmMin);

    // Point records: kind 10 with z 0 from a line, cleared without one.
    TWeaveProps weave{};
    // Kind 7 and nonzero coordinates make the clearing visible, since a zeroed record would pass
    // even if the reader did nothing.
    weave.crossPoint = MakeRecord(7, 3, 4, 5);
    ReadRweaveProps(0, weave);
    EXPECT_EQ(weave.crossPoint.kind, 0);
    EXPECT_EQ(f32(weave.crossPoint.x), 0.0f);
    EXPECT_EQ(f32(weave.crossPoint.y), 0.0f);
    EXPECT_EQ(f32(weave.crossPoint.value), 0.0f);
    PutLine(5, ptRweave, "\"w\" 2 5 1 12.5 -7 1.7 20 1 15 5 3 0 1");
    ReadRweaveProps(5, weave);
    EXPECT_EQ(weave.crossPoint.kind, 10);
    EXPECT_EQ(f32(weave.crossPoint.x), 12.5f);
    EXPECT_EQ(f32(weave.crossPoint.y), -7.0f);
    EXPECT_EQ(f32(weave.crossPoint.value), 0.0f);

    // Filled with values for the same reason: without a line this reader clears the whole centre,
    // unlike the RELIEF position, which keeps its coordinates.
    TVectorRecord centre = MakeRecord(10, 1, 2, 3);
    f32 r0, r1, pitch, a0, step, z0, z1;
    char letter = 'Y';
    ReadRschneProps(0, name, centre, r0, r1, pitch, a0, step, z0, z1, letter, base, mode);
    EXPECT_EQ(centre.kind, 0);
    EXPECT_EQ(f32(centre.x), 0.0f);
    EXPECT_EQ(f32(centre.value), 0.0f);
    EXPECT_EQ(letter, 'N');
    // An end-circle letter that could not be stored again reads as N.
    PutLine(6, ptRschne, "\"s\" 1 2 10 0 1 0 2 0.1 4 \" Y\" 0 1");
    ReadRschneProps(6, name, centre, r0, r1, pitch, a0, step, z0, z1, letter, base, mode);
    EXPECT_EQ(centre.kind, 10);
    EXPECT_EQ(f32(centre.y), 2.0f);
    EXPECT_EQ(letter, 'N');
}

// Checks the record kinds, which the table cannot see because the value texts carry coordinates
// only.
TEST_F(ReliefObjectPropsTest, PointsComeAsTheToolsExpectThem) {
    // SCHRÄG: kind-10 records with the line, four zero records of kind 0 without.
    TSlopePoints p;
    // Nines in every member show that all four records are really reset.
    p.fill(MakeRecord(5, 9, 9, 9));
    TCombineMode mode = 0;
    char letter = 'r';
    ReadSchragProps(0, p, mode, letter);
    for (const TVectorRecord& r : p) {
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(f32(r.x), 0.0f);
        EXPECT_EQ(f32(r.value), 0.0f);
    }
    EXPECT_EQ(mode, cmAdd);
    EXPECT_EQ(letter, 'r');
    // The letter b is not among those accepted and must read as a, while the points around it are
    // read normally.
    PutLine(4, ptSchraeg, "1 2 3 4 5 6 7 8 9 1 b 10 11 12");
    ReadSchragProps(4, p, mode, letter);
    for (const TVectorRecord& r : p) EXPECT_EQ(r.kind, 10);
    EXPECT_EQ(f32(p[3].value), 12.0f);
    EXPECT_EQ(letter, 'a');

    // LINIEA: the first guide point gets kind 10, the second keeps its kind;
    // without a line both get kind 0 and keep their coordinates.
    TGuidePoints g{TQ2RRecord{3, 1, 2}, TQ2RRecord{3, 3, 4}};
    u8 step;
    i16 type;
    f32 level;
    PutLine(5, ptLiniea, "2 10 20 30 40 1 0 2");
    ReadLinieaProps(5, mode, g, step, type, level);
    EXPECT_EQ(g[0].kind, 10);
    EXPECT_EQ(g[1].kind, 3);
    EXPECT_EQ(f32(g[1].y), 40.0f);
    // Object 6 has no block. g still holds the coordinates from object 5, so the checks below
    // prove that the kinds are reset and the coordinates are kept.
    ReadLinieaProps(6, mode, g, step, type, level);
    EXPECT_EQ(g[0].kind, 0);
    EXPECT_EQ(g[1].kind, 0);
    EXPECT_EQ(f32(g[0].x), 10.0f);
    EXPECT_EQ(f32(g[1].y), 40.0f);

    // RELIEF: 90 in the line is pi / 2; P and S kind 10 with the line.
    std::string name;
    u8 flags;
    f32 angle;
    TVectorRecord scale{}, pos{};
    // The blank inside the quoted name must not split it; otherwise every number behind it would
    // move by one place.
    PutLine(7, ptRelief, "\"a b.qrl\" 1 2 3 4 5 6 90 0 7");
    ReadReliefProps(7, name, flags, mode, angle, scale, pos);
    EXPECT_EQ(name, "a b.qrl");
    // Compared with a tolerance because the angle passes from degrees to radians in f32.
    EXPECT_NEAR(angle, kPi / 2, 1e-6);
    EXPECT_EQ(pos.kind, 10);
    EXPECT_EQ(scale.kind, 10);
    EXPECT_EQ(f32(scale.value), 6.0f);
    EXPECT_EQ(flags, 7);
    // No block 8 exists, so position and scale still hold the values of object 7 going in. The
    // position keeps them and loses its kind, while the scale is reset to 1.
    ReadReliefProps(8, name, flags, mode, angle, scale, pos);
    EXPECT_EQ(pos.kind, 0);
    EXPECT_EQ(f32(pos.x), 1.0f);  // kept
    EXPECT_EQ(scale.kind, 0);
    EXPECT_EQ(f32(scale.y), 1.0f);
}

// One writer call serves a file of several contours: each gets its own object with the same line,
// and the relief layer file becomes the file of object 1.
TEST_F(ReliefObjectPropsTest, ThreeContoursGetTheObjectAndTheFirstTakesTheReliefLayer) {
    WriteAll(RunPath(kReliefLayerFile), "height layer");
    PutContours([] {
        std::vector<TVectorRecord> all;
        // Squares of side 10 at distance 20 do not touch, so the file holds three separate closed
        // contours.
        for (f32 x : {0.0f, 20.0f, 40.0f}) {
            const auto c = PropClosedSquare(x);
            all.insert(all.end(), c.begin(), c.end());
        }
        return all;
    }());
    CreatePropertyStore();
    ASSERT_TRUE(WriteSandProps(kRopFile, 2, 0.5f, 0.25f, 4));
    const TContourKinds kinds = ScanContourKinds(kRopFile, 0);
    EXPECT_EQ(kinds.flags, kContourClosed);
    // The fresh store numbers the contours' objects 1, 2 and 3, and the scan reports the 3.
    // Objects 1 and 2 are checked by type at the end of the test.
    ASSERT_EQ(kinds.link, 3);
    f32 base, scatter, density;
    TCombineMode mode;
    ReadSandProps(kinds.link, base, scatter, density, mode);
    EXPECT_EQ(base, 0.5f);
    EXPECT_EQ(scatter, 0.25f);
    EXPECT_EQ(density, 4.0f);
    EXPECT_EQ(mode, cmMin);
    EXPECT_EQ(ReadAll(RunPath("RO000001.TMR")), "height layer");
    // The layer is moved and not copied, so a later write cannot pick it up for another object.
    EXPECT_FALSE(Exists(RunPath(kReliefLayerFile)));
    EXPECT_EQ(PropertyTypeOf(1), ptSand);
    EXPECT_EQ(PropertyTypeOf(2), ptSand);
}

TEST_F(ReliefObjectPropsTest, ValuesThatWouldNotReadBackAreRefusedAndNothingChanges) {
    // "RELIEF " (7), the quoted name, " 0 0 0 1 1 1 0 4 0" (18): 255 in all.
    const std::string fits(255 - 7 - 2 - 18, 'n');
    // One call that must fail, with a label for the trace output and the error code it must leave
    // in CamError.
    struct Refusal {
        const char* what;
        std::function<bool()> write;
        i32 camError;
    };
    // Covers three reasons for refusal: too long, text that would break the line, and numbers that
    // are not finite. The angle 1e37 is finite in radians, but times about 57.3 it passes the f32
    // limit of about 3.4e38, so the check has to apply to the converted value. The first case is
    // one character longer than the name that just fits.
    const std::vector<Refusal> refusals = {
        {"a relief file name past the line", [&] { return WriteReliefProps(kRopFile, fits + "x", PropPoint3(0, 0, 0), 0, 4, 0, PropPoint3(1, 1, 1)); },
         cePropertyLineTooLong},
        {"a long point-pattern file", [] { return WriteOrnpktProps(kRopFile, 1, 4, 2, std::string(250, 'f'), 0); },
         cePropertyLineTooLong},
        {"a long pattern file name", [] {
             TPatternFillProps p{};
             // With its quotes, the blank and the code this name takes 249 characters. The sixteen
             // other values need at least a blank and a digit each, which makes 281 and passes the
             // limit of 255.
             p.name = std::string(240, 'p');
             return WriteMustflProps(kRopFile, p);
         },
         cePropertyLineTooLong},
        {"a quote in a sculpting relief name",
         [] { return WriteSculptProps(kRopFile, 1, "re\"lief.qrl", 1, 0, 0, 0, 1, 1, 0, 0, 1, 3, 5, 0, 1); }, cePropertyBadText},
        {"a line feed as the end-circle letter",
         [] { return WriteRschneProps(kRopFile, "s.pli", MakeRecord(10, 0, 0), 1, 0, '\n', 4, 0.1f, 2, 0, 1, 0, 10); },
         cePropertyBadText},
        {"an infinite twist", [] {
             TTwistedBandProps p{};
             p.twistAngle = std::numeric_limits<f32>::infinity();
             return WriteDrehbaProps(kRopFile, p);
         },
         cePropertyNotFinite},
        {"a quote in a name", [] { return WriteLingraProps(kRopFile, "a\"b", 1, 4, 0, 3); }, cePropertyBadText},
        {"a line break in a name", [] { return WriteLinverProps(kRopFile, "a", "b\r\nc", 0, 4); }, cePropertyBadText},
        {"a blank as the letter", [] { return WriteSchragProps(kRopFile, {}, 4, ' '); }, cePropertyBadText},
        {"not a number", [] { return WriteSandProps(kRopFile, 4, std::numeric_limits<f32>::quiet_NaN(), 0.2f, 3); },
         cePropertyNotFinite},
        {"an infinite angle", [] { return WriteReliefProps(kRopFile, "r", PropPoint3(0, 0, 0), 0, 4, std::numeric_limits<f32>::infinity(), PropPoint3(1, 1, 1)); },
         cePropertyNotFinite},
        {"an angle past the float range in degrees", [] { return WriteReliefProps(kRopFile, "r", PropPoint3(0, 0, 0), 0, 4, 1e37f, PropPoint3(1, 1, 1)); },
         cePropertyNotFinite},
    };
    // An unrelated object already in the store. Comparing the whole text later shows that a
    // refused write neither adds a block nor touches this one.
    const std::string store = "#000001\r\nTASCHE \r\n";
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // Store and contours are set up again for every case, so a failure in one does not change
        // the outcome of the next.
        WriteAll(RunPath(kPropertyStoreFile), store);
        const std::vector<TVectorRecord> before = PropClosedSquare(0);
        PutContours(before);
        // Cleared first, so that the code checked below comes from this call and not from the case
        // before.
        CamError = 0;
        EXPECT_FALSE(r.write());
        EXPECT_EQ(CamError, r.camError);
        EXPECT_EQ(Store(), store);
        // The contour file must be the same byte for byte: a refusal has to come before any
        // contour is linked, or a contour would point to an object with no line.
        EXPECT_EQ(ReadAll(RunPath(kRopFile)),
                  std::string(reinterpret_cast<const char*>(before.data()), before.size() * sizeof(TVectorRecord)));
        // Each of these errors must also have a message box assigned, so that a refusal can be
        // shown to the user.
        EXPECT_NE(CamErrorMessage(r.camError).box, TCamErrorBox::None);
    }
    CamError = 0;

    // A line of exactly 255 characters is kept whole and reads back.
    WriteAll(RunPath(kPropertyStoreFile), "");
    PutContours(PropClosedSquare(0));
    // The counterpart to the first refusal: 228 characters of name, 2 quotes and 25 for the rest
    // make exactly 255, which is still accepted.
    ASSERT_TRUE(WriteReliefProps(kRopFile, fits, PropPoint3(0, 0, 0), 0, 4, 0, PropPoint3(1, 1, 1)));
    const TPropertyLines line = ReadPropertyBlock(1);
    EXPECT_EQ(line[0].size(), 255u);
    std::string name;
    u8 flags;
    TCombineMode mode;
    f32 angle;
    TVectorRecord scale{}, pos{};
    ReadReliefProps(1, name, flags, mode, angle, scale, pos);
    EXPECT_EQ(name, fits);
    EXPECT_EQ(mode, cmAdd);
    EXPECT_EQ(f32(scale.value), 1.0f);
}

}  // namespace
}  // namespace quor
