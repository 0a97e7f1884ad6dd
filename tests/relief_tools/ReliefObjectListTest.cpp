// The object list's file work and rows without a session: the order
// operations on a layer of five objects and two plain contours against a
// Python model of the file, the tag rule (-1000 is no object), a stale list
// index, contour replacement that keeps the object's place and drops its
// cached layer, a write that fails leaving the layer as it was, and the row
// data of the object types.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/LayerFiles.h"
#include "relief_tools/ReliefObjectBrowserCommands.h"
#include "relief_tools/ReliefObjectList.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "../exchange/ExchangeArgv.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"

namespace quor {
namespace {

using test::Rec;

// Each test writes a small layer file and a property store into the run directory, calls one of
// the list's file operations by record position, and reads the file back to compare it. The tag
// links the two files: a move record's value -1000 - n belongs to block #n of the store, so -1003
// goes with #000003. A record position counts records of both kinds, while a contour index counts
// move records only, and the tests convert between them.
class ReliefObjectOrder : public test::HeadlessTest {
protected:
    void SetUp() override {
        // The base sets up first and is torn down last, so the global layer name is changed and
        // put back inside the base's lifetime.
        test::HeadlessTest::SetUp();
        saved_ = ReliefObjectLayerFile;
        ReliefObjectLayerFile = LayerTmpName(3);
        std::string store;
        // Five equal blocks #000001 to #000005, one for each tag of the fixture. The five fixed
        // zeros give a six-digit number only while n has one digit.
        for (int n = 1; n <= 5; ++n) store += "#00000" + std::to_string(n) + "\r\nKOZYLI \"\" 2 0 0 0 0 4\r\n";
        WriteAll(RunPath("EIGENSCH.TMP"), store);
    }
    void TearDown() override {
        ReliefObjectLayerFile = saved_;
        test::HeadlessTest::TearDown();
    }
    // Contour c: a move record at x = 10 c (its tag, 0 for a plain one) and
    // c + 1 draw records.
    static std::vector<TVectorRecord> Contour(int c, f32 tag) {
        std::vector<TVectorRecord> r = {Rec(11, f32(10 * c), 0, tag)};
        // The number of draw records is c % 3 + 1, so neighbouring contours differ in length:
        // contours 0 to 6 have 2, 3, 4, 2, 3, 4 and 2 records with their moves. The x values run
        // from 10 c to at most 10 c + 3, so no two contours share one and a list of x values alone
        // shows the order.
        for (int k = 0; k <= c % 3; ++k) r.push_back(Rec(10, f32(10 * c + k + 1), 1));
        return r;
    }
    // Five objects (tags -1001 .. -1005) and two plain contours: O1 P O2 O3 P O4 O5.
    std::vector<TVectorRecord> Fixture() {
        // With the lengths above, the moves stand at record positions 0, 2, 5, 9, 11, 14 and 18 of
        // 20 records.
        const f32 tags[7] = {-1001, 0, -1002, -1003, 0, -1004, -1005};
        std::vector<TVectorRecord> all;
        for (int c = 0; c < 7; ++c)
            for (const TVectorRecord& r : Contour(c, tags[c])) all.push_back(r);
        WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(all));
        return all;
    }
    std::vector<TVectorRecord> Layer() { return test::RecordsOf(ReadAll(RunPath("Layer3.TMP"))); }
    // Gives the record position of the first move with this tag, or -1. Tag 0 finds the first
    // plain contour. Comparing floats exactly works because the tags are small whole numbers.
    static i32 PositionOf(const std::vector<TVectorRecord>& all, f32 tag) {
        for (std::size_t k = 0; k < all.size(); ++k)
            if (all[k].kind == 11 && all[k].value == tag) return i32(k);
        return -1;
    }
    std::string saved_;
};

// The model: the file as contours (lists of records), each operation on the
// list; prints the x of every record in order.
constexpr const char* kOrderModel = R"(
import sys
recs = [tuple(map(float, r.split(','))) for r in sys.argv[3].split(';')]
contours = []
for r in recs:
    if int(r[0]) == 11 or not contours:
        contours.append([])
    contours[-1].append(r)
op, args = sys.argv[1], [int(a) for a in sys.argv[2].split(',')]
k = args[0]
c = contours
if op == 'front':
    c = [c[k]] + c[:k] + c[k+1:]
elif op == 'end':
    c = c[:k] + c[k+1:] + [c[k]]
elif op == 'up':
    c = c[:k-1] + [c[k], c[k-1]] + c[k+1:] if k > 0 else c
elif op == 'down':
    c = c[:k] + [c[k+1], c[k]] + c[k+2:] if k + 1 < len(c) else c
elif op == 'number':
    obj = c[k]
    rest = c[:k] + c[k+1:]
    n = args[1]
    at = n - 1 if 1 <= n <= len(rest) else len(rest)
    c = rest[:at] + [obj] + rest[at:]
print(' '.join('%g' % r[1] for con in c for r in con))
)";

// Hands the records to the model as one argument, "kind,x,y,value" joined by semicolons. args is
// the contour index and the number, separated by a comma; the model reads the second only for
// "number".
std::string ModelOrder(const std::vector<TVectorRecord>& all, const std::string& op, const std::string& args) {
    std::string recs;
    for (const TVectorRecord& r : all) {
        const f32 x = r.x, y = r.y, z = r.value;
        recs += (recs.empty() ? "" : ";") + std::to_string(int(r.kind)) + "," + std::to_string(x) + "," +
                std::to_string(y) + "," + std::to_string(z);
    }
    const test::ArgvResult r = test::RunArgv({test::OraclePython(), "-c", kOrderModel, op, args, recs});
    // This has to be EXPECT: ASSERT returns without a value, which a function returning a string
    // does not allow.
    EXPECT_EQ(r.code, 0) << r.err;
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Prints the x values in the form of the model's '%g' with single spaces, so the two strings can
// be compared directly. The stream's default precision of six digits matches '%g'.
std::string Xs(const std::vector<TVectorRecord>& all) {
    std::ostringstream s;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const f32 x = all[k].x;
        s << (k ? " " : "") << x;
    }
    return s.str();
}

// Plain contours count as neighbours: "up" on -1002 (contour 2) swaps it with the plain contour 1,
// not with O1. Number 99 is beyond the six remaining contours and means the end. Moving the first
// one up or the last one down must return false and leave the order alone.
TEST_F(ReliefObjectOrder, OrderOperationsFollowTheModelOfTheFile) {
    // Contour indices: O1 0, P 1, O2 2, O3 3, P 4, O4 5, O5 6.
    const struct {
        const char* op;
        f32 tag;
        i32 number;   // for "number"
        bool changes;
    } cases[] = {
        {"number", -1004, 1, true},   {"number", -1002, 99, true}, {"front", -1003, 0, true},
        {"end", -1002, 0, true},      {"up", -1001, 0, false},     {"down", -1005, 0, false},
        {"up", -1002, 0, true},       {"down", -1003, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.tag));
        // The fixture is written anew for each case, so no case depends on the order left by the
        // one before.
        const std::vector<TVectorRecord> before = Fixture();
        const i32 p = PositionOf(before, c.tag);
        i32 contour = 0;
        // Turns the record position into the model's contour index by counting the moves before
        // it. For -1003 at position 9 these are the moves at 0, 2 and 5, which gives 3.
        for (i32 k = 0; k < p; ++k) contour += before[std::size_t(k)].kind == 11;
        const std::string op = c.op;
        bool done = false;
        if (op == "number") done = MoveObjectToNumber(LayerTmpName(3), p, c.number);
        else if (op == "front" || op == "end") done = MoveObjectToFrontOrEnd(LayerTmpName(3), p, op == "front");
        else done = SwapObjectWithNeighbour(LayerTmpName(3), p, op == "down");
        EXPECT_EQ(done, c.changes);
        const std::string args = std::to_string(contour) + "," + std::to_string(c.number);
        EXPECT_EQ(Xs(Layer()), ModelOrder(before, op, args));
        // Nothing is lost: the same records, only reordered.
        EXPECT_EQ(Layer().size(), before.size());
    }
}

TEST_F(ReliefObjectOrder, ObjectsAreTaggedBelowMinus1000AndAStaleIndexTakesTheNearestEnd) {
    std::vector<TVectorRecord> all = Fixture();
    // A move record at exactly -1000 is no object, for the list as for the rebuild.
    for (const TVectorRecord& r : Contour(8, -1000.0f)) all.push_back(r);
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(all));
    EXPECT_EQ(CountObjectStarts(LayerTmpName(3)), 5);
    EXPECT_EQ(CountObjectStarts(LayerTmpName(3)), CountObjectContours(LayerTmpName(3)));
    // Index 99 is drawn back to the last of the five objects, index 4. The window puts the chosen
    // object in its middle entry, so the other four fill the entries before it up to
    // kObjectWindowHalf - 4, and the entries next to both ends are marked kNoObjectEntry. Plain
    // contours take no entry.
    const TObjectWindow stale = LoadObjectWindow(LayerTmpName(3), 99);
    EXPECT_EQ(stale.count, 5);
    EXPECT_EQ(stale.index, 4);
    EXPECT_EQ(stale.position, PositionOf(all, -1005));
    const f32 middle = stale.entries[kObjectWindowHalf].value;
    EXPECT_EQ(middle, -1005.0f);
    EXPECT_EQ(stale.entries[kObjectWindowHalf + 1].kind, kNoObjectEntry);
    const f32 above = stale.entries[kObjectWindowHalf - 4].value;
    EXPECT_EQ(above, -1001.0f);
    EXPECT_EQ(stale.entries[kObjectWindowHalf - 5].kind, kNoObjectEntry);
    EXPECT_EQ(LoadObjectWindow(LayerTmpName(3), -3).index, 0);
    // The object index skips plain contours: -1003 is contour 3 but the third object, so index 2.
    EXPECT_EQ(ObjectIndexAt(LayerTmpName(3), PositionOf(all, -1003)), 2);
    EXPECT_EQ(ObjectIndexAt(LayerTmpName(3), PositionOf(all, -1000)), -1);
    // An empty layer: no object, no position.
    WriteAll(RunPath("Layer3.TMP"), "");
    EXPECT_EQ(LoadObjectWindow(LayerTmpName(3), 2).position, -1);
}

TEST_F(ReliefObjectOrder, ReplacedContoursKeepThePlaceAndTagAndDropTheCache) {
    const std::vector<TVectorRecord> before = Fixture();
    WriteAll(RunPath("RO000002.TMR"), "cached");
    // One contour of four records whose own tag is 0; the layer must keep -1002 instead. The value
    // -10000 is on a draw record, so it starts no object.
    const std::vector<TVectorRecord> fresh = {Rec(11, 500, 500, 0), Rec(10, 510, 500), Rec(10, 600, 500, -10000),
                                              Rec(10, 610, 505)};
    const i32 p = PositionOf(before, -1002);
    EXPECT_EQ(ReplaceObjectContourRecords(LayerTmpName(3), p, fresh), TReplaceContours::Done);
    const std::vector<TVectorRecord> after = Layer();
    EXPECT_EQ(PositionOf(after, -1002), p);
    // The value is copied out first because EXPECT_EQ takes its arguments by reference, and a
    // float behind the one-byte kind of a 13-byte record is not aligned.
    const f32 x = after[std::size_t(p)].x;
    EXPECT_EQ(x, 500.0f);
    EXPECT_EQ(ObjectIndexAt(LayerTmpName(3), p), 1);
    EXPECT_FALSE(std::filesystem::exists(RunPath("RO000002.TMR")));
    // Only the old contour's records go: 20 - 4 + 4 = 20.
    EXPECT_EQ(after.size(), before.size() - Contour(2, 0).size() + fresh.size());
    // The position of a plain contour or of a draw record: nothing changes.
    const std::string bytes = ReadAll(RunPath("Layer3.TMP"));
    // Three positions that must be refused: 2, the move of a plain contour; 6, a draw record
    // inside the object just replaced; and 23, past the end of the 20 records.
    for (const i32 q : {PositionOf(after, 0.0f), p + 1, i32(after.size()) + 3}) {
        EXPECT_EQ(ReplaceObjectContourRecords(LayerTmpName(3), q, fresh), TReplaceContours::NotAnObject) << q;
        EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), bytes);
    }
}

TEST_F(ReliefObjectOrder, AFailedWriteLeavesTheLayerAsItWas) {
    const std::vector<TVectorRecord> before = Fixture();
    const std::string bytes = ReadAll(RunPath("Layer3.TMP"));
    // The file written beside cannot be made.
    std::filesystem::create_directory(RunPath("Layer3.TMP.part"));
    // An object from the middle, with contours on both sides, so the swap and the move to the
    // front would change the file. False therefore comes from the write and not from an object
    // already at its end.
    const i32 p = PositionOf(before, -1003);
    EXPECT_FALSE(SwapObjectWithNeighbour(LayerTmpName(3), p, 1));
    EXPECT_FALSE(MoveObjectToFrontOrEnd(LayerTmpName(3), p, 1));
    EXPECT_FALSE(RemoveLayerObject(LayerTmpName(3), p));
    EXPECT_EQ(ReplaceObjectContourRecords(LayerTmpName(3), p, Contour(9, 0)), TReplaceContours::WriteFailed);
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), bytes);
}

TEST_F(ReliefObjectOrder, NearestContourAndCopyRemoveRoundTrip) {
    const std::vector<TVectorRecord> before = Fixture();
    // Near the segment of contour 3 (x 30..31, y 0..1), beyond its end.
    EXPECT_EQ(NearestObjectContour(LayerTmpName(3), 31.5f, 1.2f), PositionOf(before, -1003));
    const i32 p = PositionOf(before, -1004);
    ASSERT_TRUE(CopyLayerObjectToSelection(LayerTmpName(3), p));
    ASSERT_TRUE(RemoveLayerObject(LayerTmpName(3), p));
    EXPECT_EQ(test::RecordsOf(ReadAll(RunPath("VekAR1.TMP"))).size(), Contour(5, 0).size());
    // The 6 counts contours from 1, plain ones included. After O4 is removed the layer is O1 P O2
    // O3 P O5, so inserting at the sixth place puts O4 before O5 again. Equal bytes also show that
    // the tag survived the way through the selection file.
    ASSERT_TRUE(InsertSelectionAtObject(LayerTmpName(3), 6));
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), test::RecordBytes(before));
}

// Row data: a property line per type written through its schema, the
// numbers k1, k2, ... set to 0.0004 (stored as 0), 2, 3, ..., the first text "C:\\REL\\FACE.QRL".
TEST_F(ReliefObjectOrder, RowsDescribeEveryTypeByItsValues) {
    std::string store;
    i32 n = 0;
    std::vector<std::pair<i16, i32>> objects;
    for (i16 op = kFirstReliefOp; op <= kLastReliefOp; ++op) {
        const TPropSchema* schema = FindPropSchema(op);
        if (schema == nullptr) continue;
        TPropValues v;
        SetPropDefaults(*schema, v);
        // k numbers the fields that are neither text nor letter. A Real field gets its own
        // ordinal, the first one 0.0004; a field of another form uses up its ordinal but keeps its
        // default.
        i32 k = 0;
        for (std::size_t f = 0; f < schema->fields.size(); ++f) {
            const TPropForm form = schema->fields[f].form;
            if (form == TPropForm::Text) v[f].text = "C:\\REL\\FACE.QRL";
            else if (form == TPropForm::Real) v[f].number = ++k == 1 ? 0.0004f : f32(k);
            else if (form != TPropForm::Letter) ++k;
            else if (v[f].text.empty()) {
                // A letter field without a default takes the first letter its schema lists, or 'A'
                // when the list is null or empty.
                const char* letters = schema->fields[f].letters;
                v[f].text = std::string(1, letters && *letters ? *letters : 'A');
            }
        }
        std::string text;
        ASSERT_EQ(BuildPropValueText(*schema, v, text), prNone) << op;
        ++n;
        store += PropertyHeaderLine(n) + "\r\n" + std::string(PropertyTypeCode(op)) + " " + text + "\r\n";
        // Types without a schema are skipped, so the block number cannot be worked out from the op
        // and is kept beside it.
        objects.push_back({op, n});
    }
    WriteAll(RunPath("EIGENSCH.TMP"), store);
    for (const auto& [op, object] : objects) {
        SCOPED_TRACE(op);
        const TObjectRowData d = DescribeReliefObject(-f32(object + 1000));
        EXPECT_FALSE(d.typeIcon.empty());
        EXPECT_LE(d.text.size(), 50u);
        // These types show their text as it is stored, path included, so the check for a drive
        // path leaves them out.
        const bool asStored = op == -965 || op == -964 || op == -963 || op == -961 || op == -960 || op == -959;
        if (!asStored) {
            EXPECT_EQ(d.text.find("C:\\"), std::string::npos) << d.text;
        }
        if (op == -990 || op == -992) {
            EXPECT_EQ(d.text, "FACE");
        }
        if (op == -965) {
            EXPECT_EQ(d.text, "C:\\REL\\FACE.QRL");
        }
        if (op == -988) {
            EXPECT_EQ(d.text.substr(0, 3), " 0 ");
        }
    }
    // Small values are cut off, not rounded: -0.0009 to three decimals would be -0.001, yet the
    // row shows 0. Other values get three decimals, and a leading space even before a minus sign.
    EXPECT_EQ(FormatObjectValue(0.0005f), " 0");
    EXPECT_EQ(FormatObjectValue(-0.0009f), " 0");
    EXPECT_EQ(FormatObjectValue(1.5f), " 1.500");
    EXPECT_EQ(FormatObjectValue(-2.0f), " -2.000");
    // Unknown: no block, or a block of a type outside the table.
    EXPECT_EQ(DescribeReliefObject(-1999.0f).typeIcon, "");
    WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\nBOHRUN 1 2 3\r\n");
    EXPECT_EQ(DescribeReliefObject(-1001.0f).typeIcon, "");
}

// The last number of a line selects the mode icon: 4 gives RelADD, 132 _RELINACTIV, 20 _RelANDClr,
// and 3 none. The text is the file's name without folder and extension, empty when no file is
// stored; the last case shows its first number as "#3". In its type code the escape \xDC ends
// before G, which is no hex digit.
TEST_F(ReliefObjectOrder, CombineModeAndSubIconsByValue) {
    const struct {
        const char* line;
        const char* type;
        const char* mode;
        const char* sub;
        const char* text;
    } cases[] = {
        {"KOZYLI \"D:\\X\\RING.PRF\" 2 0 0 0 0 4", "RelKontZyl", "RelADD", "", "RING"},
        {"KOZYLI \"\" 2 0 0 0 0 132", "RelKontZyl", "_RELINACTIV", "", ""},
        {"KOZYLI \"\" 2 0 0 0 0 20", "RelKontZyl", "_RelANDClr", "", ""},
        {"KOZYLI \"\" 2 0 0 0 0 3", "RelKontZyl", "", "", ""},
        {"EINF\xDCG 3 4", "RelLayerEinf", "RelADD", "", "#3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The store is replaced by a single block #000001 each time, so tag -1001 reads the line
        // of the current case.
        WriteAll(RunPath("EIGENSCH.TMP"), std::string("#000001\r\n") + c.line + "\r\n");
        const TObjectRowData d = DescribeReliefObject(-1001.0f);
        EXPECT_EQ(d.typeIcon, c.type);
        EXPECT_EQ(d.modeIcon, c.mode);
        EXPECT_EQ(d.subIcon, c.sub);
        EXPECT_EQ(d.text, c.text);
    }
}

}  // namespace
}  // namespace quor
