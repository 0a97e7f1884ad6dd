// The relief-tool objects: the op table, the object list of a layer file,
// the common tool pattern driven through its side menu (new object,
// re-edit, cancel, unfit contours), the rebuild against the numpy model of
// the merges (cached and computed objects, inactive ones, Esc, a short
// disk, objects without their tool, damaged caches), the re-edit dispatch
// by type and the two height helpers against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief_tools/ReliefHeightHelpers.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PropertyContours.h"

namespace quor {
namespace {

using test::Rec;
using test::RecordBytes;
using test::Square;

// ---- The table -------------------------------------------------------------------

// The type names come from the message file (English by default).
class ReliefOpCaptions : public test::RunDirTest {};

TEST_F(ReliefOpCaptions, CaptionsOfEveryOpArePaddedTo20AndTwoAreNotInUse) {
    const char* want[] = {"Slope 3 pt./4 pt.", "Profile gradient", "Border + plane", "Line / cylinder",
                          "Line equalise", "Insert relief", "Ellipse", "Gradient", "Cylinder in contour",
                          "Line gradient", "Mirror - section", "Lattice", "LINE - Grav", "Mirror - vertex", "Wall",
                          "Surface", "Sand", "Ornament point", "Char. projection", "scale / smooth",
                          "Contour gradient", "Insert obj. layer", "n.u.", "Polyradius", "Direction surface",
                          "Poly equalise", "Cord", "Ball surface", "3D line(s)", "Chain", "Pattern in contour",
                          "Weave", "Spiral", "Hammer effect", "Weave 1 Line", "Pattern along line",
                          "Guide curve surface", "n.u.", "Twisted band"};
    ASSERT_EQ(std::size(want), std::size_t(kReliefOpCount));
    for (i16 op = kFirstReliefOp; op <= kLastReliefOp; ++op) {
        SCOPED_TRACE(op);
        std::string w = want[op - kFirstReliefOp];
        w.resize(20, ' ');
        EXPECT_EQ(ReliefObjectCaption(op), w);
        ASSERT_NE(ReliefOpRowOf(op), nullptr);
        EXPECT_EQ(ReliefOpRowOf(op)->op, op);
    }
    for (const i16 op : {-999, -996, 0, -956, -1000})
        EXPECT_EQ(ReliefOpRowOf(op), nullptr) << op;
    EXPECT_EQ(ReliefObjectCaption(-996), "n.u.                ");
}

// The field the table names for the combine mode is a number of the type's
// line: a mode written there is the mode read back.
class ReliefOpModes : public test::RunDirTest {};

TEST_F(ReliefOpModes, EachTypesModeFieldCarriesTheCombineMode) {
    CreatePropertyStore();
    for (const TReliefOpRow& row : ReliefOpRows()) {
        SCOPED_TRACE(row.op);
        const TPropSchema* schema = FindPropSchema(row.op);
        ASSERT_NE(schema, nullptr);
        ASSERT_LT(std::size_t(row.modeField), schema->fields.size());
        TPropValues v;
        SetPropDefaults(*schema, v);
        // A letter holds a writable one.
        for (std::size_t k = 0; k < schema->fields.size(); ++k)
            if (schema->fields[k].form == TPropForm::Letter && v[k].text.empty())
                v[k].text = *schema->fields[k].letters ? std::string(1, schema->fields[k].letters[0]) : "N";
        v[std::size_t(row.modeField)].number = f32(cmSub | kCombineInactive);
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(1, 1, 2)));
        ASSERT_TRUE(WritePropRecord("VekAR1.TMP", *schema, v));
        const i32 n = PropertyBlockOfZ(test::RecordsOf(ReadAll(RunPath("VekAR1.TMP")))[0].value);
        EXPECT_EQ(StoredCombineMode(n, row.op), cmSub | kCombineInactive);
    }
}

TEST(ReliefOpTable, KindsTestsOverTheContourKinds) {
    // flags: none, closed, point, closed + point, open, closed + open
    const i32 flags[] = {0, 1, 2, 3, 4, 5};
    const struct {
        TKindsTest test;
        bool fits[6];
    } cases[] = {
        {TKindsTest::Closed, {false, true, false, false, false, false}},
        {TKindsTest::Point, {false, false, true, false, false, false}},
        {TKindsTest::Open, {false, false, false, false, true, false}},
        {TKindsTest::Any, {true, true, true, true, true, true}},
        {TKindsTest::Some, {false, true, true, true, true, true}},
        {TKindsTest::No, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(KindsFit(c.test, flags[k]), c.fits[k]) << int(c.test) << " " << flags[k];
}

// ---- The object list of a layer file ---------------------------------------------

class ReliefObjectList : public test::RunDirTest {};

TEST_F(ReliefObjectList, ObjectsAreRunsOfTaggedContoursWholeRecordsOnly) {
    std::vector<TVectorRecord> layer = Square(0, 0, 1);                         // untagged
    std::vector<TVectorRecord> one = Square(2, 2, 1, -1001);                     // object 1 ...
    for (const TVectorRecord& r : Square(5, 5, 1)) one.push_back(r);
    one[5] = Rec(10, 5, 5, -10000);                                              // ... joined by a pen-up line
    std::vector<TVectorRecord> two = Square(8, 8, 1, -1002);                     // object 2 of two contours
    for (const TVectorRecord& r : Square(9, 9, 1, -1002)) two.push_back(r);
    two.push_back(Rec(12, 9.5f, 9.5f, 3));                                       // a point with z
    layer.insert(layer.end(), one.begin(), one.end());
    layer.push_back(Rec(128, 0, 0, 3));                                          // a layer switch is skipped
    for (const TVectorRecord& r : Square(0, 4, 1)) layer.push_back(r);           // untagged between
    layer.insert(layer.end(), two.begin(), two.end());
    for (const TVectorRecord& r : Square(0, 8, 1, -50000)) layer.push_back(r);   // a tag of no valid block
    std::string bytes = RecordBytes(layer) + std::string(5, '\x0B');             // a cut record
    WriteAll(RunPath("Layer3.TMP"), bytes);
    const std::string file = WorkDir + "Layer3.TMP";

    EXPECT_EQ(CountObjectContours(file), 3);
    i32 pos = 0, n = -1;
    std::vector<TVectorRecord> got;
    ReadObjectRecords(file, pos, n, got);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(RecordBytes(got), RecordBytes(one));
    EXPECT_EQ(pos, 16);  // the untagged square, object 1 and the switch; the next move stays
    ReadObjectRecords(file, pos, n, got);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(RecordBytes(got), RecordBytes(two));
    ReadObjectRecords(file, pos, n, got);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(pos, i32(layer.size()));
}

// ---- The pattern through its side menu ------------------------------------------------

class ReliefToolPatternRun : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        preselect_ = ToolInputFromPool;
        ToolInputFromPool = 1;
        objects_ = ReliefObjectLayerFile;
        ReliefObjectLayerFile = LayerTmpName(3);
        CreatePropertyStore();
        CreateEmptyFile(ReliefObjectLayerFile);
        ClearReliefObjectTypes();
        test::RegisterDiscTool();
        test::DiscComputes = 0;
        test::DiscEscAt = 0;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 0)));
    }
    void TearDown() override {
        ToolInputFromPool = preselect_;
        ReliefObjectLayerFile = objects_;
        ClearReliefObjectTypes();
        faults::SetFakeDiskFree(-1);
        CamError = 0;
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    static std::string Entry(int n) {
        std::string s = "move 10 600\nwait 50\n";
        for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 200\n";
    }
    static std::string RightClick() { return "move 10 600\nwait 50\nclick right 10 600\nwait 200\n"; }
    void Tool(u8 flag, const std::string& script) {
        Script(script);
        test::DiscTool(flag);
        test::Drain(Backend());
    }
    // The disc layer of the squares at a height, as the tool computes it.
    std::string DiscLayer(const std::vector<TVectorRecord>& contours, f32 height) {
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(contours));
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        TReliefToolValues v;
        v.numbers = {height};
        test::DiscCompute(v, layer, row);
        WriteReliefRecord(layer, WorkDir + "want.TMR", false);
        return ReadAll(RunPath("want.TMR"));
    }
    std::string Objects() { return ReadAll(RunPath("Layer3.TMP")); }
    std::string Store() { return ReadAll(RunPath(kPropertyStoreFile)); }

private:
    i16 preselect_ = 0;
    std::string objects_;
};

TEST_F(ReliefToolPatternRun, ANewObjectTagsItsContourStoresItsLineAndCachesItsLayer) {
    // The layer as the tool computes it on the relief as it stands.
    const std::string layer = DiscLayer(Square(4, 4, 6), 2.0f);
    WriteAll(RunPath("VekArZw.TMP"), RecordBytes(Square(4, 4, 6)));
    Tool(1, Entry(test::kDiscApply));
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[0].kind, 11);
    EXPECT_EQ(f32(stored[0].value), -1001.0f);
    EXPECT_EQ(Store(), "#000001\r\nKOZYLI \"\" 2 0 0 0 0 4\r\n");
    EXPECT_EQ(ReadAll(RunPath("RO000001.TMR")), layer);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), "");
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    // The relief got the disc added: 2 mm inside the square.
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    EXPECT_EQ(h.zmax, 200);
}

TEST_F(ReliefToolPatternRun, ReEditRewritesTheBlockInPlaceAndCachesOnlyAPreviewOfTheValuesWritten) {
    WriteAll(RunPath("VekArZw.TMP"), RecordBytes(Square(4, 4, 6)));
    Tool(1, Entry(test::kDiscApply));
    const auto reEdit = [&](const std::string& script) {
        i32 pos = 0, n = 0;
        ReadNextLayerObject(pos, n);
        ASSERT_EQ(n, 1);
        Tool(0, script);
    };
    // Raised to 3 without a preview: the block in place, the cache gone.
    reEdit(Entry(test::kDiscHeight) + Entry(test::kDiscApply));
    EXPECT_EQ(Store(), "#000001\r\nKOZYLI \"\" 3 0 0 0 0 4\r\n");
    EXPECT_FALSE(Exists(RunPath("RO000001.TMR")));
    // Raised to 4 and previewed: the preview's layer becomes the cache.
    reEdit(Entry(test::kDiscHeight) + Entry(test::kDiscPreview) + "png reedit-preview.png\n" +
           Entry(test::kDiscApply));
    EXPECT_EQ(Store(), "#000001\r\nKOZYLI \"\" 4 0 0 0 0 4\r\n");
    EXPECT_EQ(ReadAll(RunPath("RO000001.TMR")), DiscLayer(Square(4, 4, 6), 4.0f));
    // Previewed at 4, then raised to 5 and applied: the preview's layer is
    // not that of the values written, so no cache.
    reEdit(Entry(test::kDiscPreview) + Entry(test::kDiscHeight) + Entry(test::kDiscApply));
    EXPECT_EQ(Store(), "#000001\r\nKOZYLI \"\" 5 0 0 0 0 4\r\n");
    EXPECT_FALSE(Exists(RunPath("RO000001.TMR")));
    EXPECT_EQ(test::RecordsOf(Objects()).size(), 5u);
}

TEST_F(ReliefToolPatternRun, RightClickGivesTheContoursBackAndLeavesTheReliefAsItWas) {
    std::vector<i16> h(1600);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 37);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), h));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    const std::string other = RecordBytes(Square(20, 20, 1));
    WriteAll(RunPath("VekArZw.TMP"), RecordBytes(Square(4, 4, 6)));
    Tool(1, Entry(test::kDiscPreview) + "png cancel-preview.png\n" + RightClick());
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), RecordBytes(Square(4, 4, 6)));
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(Store(), "");
    // The preview's layer does not stay behind for the next object.
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    (void)other;
}

TEST_F(ReliefToolPatternRun, ContoursOfTheWrongKindShow1289AndGoBackToThePool) {
    const std::vector<TVectorRecord> open = {Rec(11, 2, 2), Rec(10, 8, 2), Rec(10, 8, 8)};
    WriteAll(RunPath("VekArZw.TMP"), RecordBytes(open));
    test::BoxRecorder boxes;
    Tool(1, "");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(1289, -39)), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), RecordBytes(open));
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(test::DiscComputes, 0);
}

// ---- The rebuild ----------------------------------------------------------------------

class ReliefRebuild : public ReliefToolPatternRun {
protected:
    // An object of a square with the disc tool's line, appended to the
    // object layer; its number.
    i32 AddDisc(f32 x, f32 side, f32 height, TCombineMode mode) {
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(x, x, side)));
        TReliefToolValues v;
        v.numbers = {height};
        v.mode = mode;
        EXPECT_TRUE(test::DiscWrite("VekAR1.TMP", v));
        const std::string contour = ReadAll(RunPath("VekAR1.TMP"));
        WriteAll(RunPath("Layer3.TMP"), Objects() + contour);
        return PropertyBlockOfZ(test::RecordsOf(contour)[0].value);
    }
    // The numpy model: a flat relief, then each object's layer (its cache)
    // merged with its mode.
    std::vector<i16> Model(const std::vector<std::pair<i32, TCombineMode>>& objects) {
        std::string relief = test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 0));
        WriteAll(RunPath("model.TMR"), relief);
        for (const auto& [n, mode] : objects) {
            const std::string cache = ReadAll(RunPath("RO" + FormatObjectNumber(n) + ".TMR"));
            EXPECT_GT(cache.size(), 128u) << n;
            WriteAll(RunPath("layer.raw"), cache.substr(128));
            EXPECT_TRUE(test::RunReliefOracle("combine_modes.py", "'" + RunPath("model.TMR") + "' '" +
                                                                      RunPath("layer.raw") + "' 40 40 " +
                                                                      std::to_string(mode) + " '" +
                                                                      RunPath("model.TMR") + "'"));
        }
        return test::ReliefHeights(ReadAll(RunPath("model.TMR")));
    }
    std::vector<i16> Heights() { return test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))); }
};

TEST_F(ReliefRebuild, CopyAddAndOrGiveTheModelOfTheirMergesAndCachesSpareTheComputing) {
    const i32 a = AddDisc(2, 10, 3, cmCopy), b = AddDisc(6, 10, 2, cmAdd), c = AddDisc(9, 8, 4, cmMax);
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::DiscComputes, 3);
    const std::vector<i16> first = Heights();
    EXPECT_EQ(first, Model({{a, cmCopy}, {b, cmAdd}, {c, cmMax}}));
    // All cached: nothing computed, the same relief.
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::DiscComputes, 3);
    EXPECT_EQ(Heights(), first);
    // A transformed object has lost its cache: only it is computed.
    EraseIfExists(RunPath("RO" + FormatObjectNumber(b) + ".TMR"));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::DiscComputes, 4);
    EXPECT_EQ(Heights(), first);
    // A cache of another grid is computed anew.
    WriteAll(RunPath("RO" + FormatObjectNumber(c) + ".TMR"), test::ReliefFileBytes(test::ReliefSpec{.rows = 3, .columns = 3}, std::vector<i16>(9, 7)));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::DiscComputes, 5);
    EXPECT_EQ(Heights(), first);
    EXPECT_TRUE(boxes.Texts().empty());
    // 1702 takes the rebuild back.
    const std::string rebuilt = ReadAll(RunPath("RELAR0.TMR"));
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 9)));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), rebuilt);
    ReliefUndo();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

TEST_F(ReliefRebuild, AnInactiveObjectIsSkippedAndKeepsItsCache) {
    const i32 a = AddDisc(2, 10, 3, cmAdd), b = AddDisc(6, 10, 2, cmAdd);
    RebuildReliefFromObjects(1);
    const std::string cacheB = ReadAll(RunPath("RO" + FormatObjectNumber(b) + ".TMR"));
    WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(6, 6, 10, -f32(b + 1000))));
    TReliefToolValues v;
    v.numbers = {2};
    v.mode = cmAdd | kCombineInactive;
    ASSERT_TRUE(test::DiscWrite("VekAR1.TMP", v));
    WriteAll(RunPath("RO" + FormatObjectNumber(b) + ".TMR"), cacheB);  // the write dropped it (no ROSICH.TMR)
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Heights(), Model({{a, cmAdd}}));
    EXPECT_EQ(ReadAll(RunPath("RO" + FormatObjectNumber(b) + ".TMR")), cacheB);
}

TEST_F(ReliefRebuild, EscAtObjectTwoLeavesTheReliefOfBeforeAndSaysWhere) {
    AddDisc(2, 10, 3, cmAdd);
    AddDisc(6, 10, 2, cmAdd);
    AddDisc(9, 8, 4, cmMax);
    std::vector<i16> h(1600);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 91);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), h));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    test::DiscEscAt = 2;
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(1);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(test::DiscComputes, 2);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgRebuildStopped, -39) + " 2/3"), std::string::npos)
        << boxes.Texts()[0];
}

// A layer without objects: every object layer erased; the relief becomes
// its base where one fits, else flat, but heights it holds go only on the
// user's yes (no keeps them, as the base of the next rebuilds). The flat
// relief's header holds the range it has (the info panel's z).
TEST_F(ReliefRebuild, ALayerWithoutObjectsErasesTheObjectLayersAndFlattensNoHeightsUnasked) {
    const auto level = [](i16 v) {
        test::ReliefSpec spec = test::ObjectReliefSpec();
        spec.zmin = spec.zmax = v;
        return test::ReliefFileBytes(spec, std::vector<i16>(1600, v));
    };
    const std::string held = level(5), base = level(7), zero = level(0);
    const struct {
        const char* name;
        std::string relief, base;
        i32 answer;
        std::size_t asked;
        i16 after;
    } cases[] = {
        {"held, yes", held, "", kIdYes, 1, 0},
        {"held, no", held, "", kIdNo, 1, 5},
        {"a base fits", held, base, kIdYes, 0, 7},
        {"nothing held", zero, "", kIdYes, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("Layer3.TMP"), RecordBytes({Rec(11, 1, 1, -1001)}));
        WriteAll(RunPath("RO000005.TMR"), "x");
        WriteAll(RunPath("ROSICH.TMR"), "x");
        WriteAll(RunPath("RELAR0.TMR"), c.relief);
        if (c.base.empty()) EraseIfExists(kReliefBaseFile);
        else WriteAll(RunPath(kReliefBaseFile), c.base);
        test::BoxRecorder boxes(c.answer);
        RebuildReliefFromObjects(1);
        EXPECT_FALSE(Exists(RunPath("RO000005.TMR")));
        EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
        EXPECT_EQ(Heights(), std::vector<i16>(1600, c.after));
        EXPECT_EQ(boxes.Texts().size(), c.asked);
        const TReliefHeader h = test::ReliefHeaderOf(ReadAll(RunPath("RELAR0.TMR")));
        EXPECT_EQ(h.zmin, c.after);
        EXPECT_EQ(h.zmax, c.after);
        // Kept heights are the base now: the next rebuild asks nothing.
        boxes.Clear();
        RebuildReliefFromObjects(1);
        EXPECT_EQ(Heights(), std::vector<i16>(1600, c.after));
        EXPECT_TRUE(boxes.Texts().empty());
    }
    // The quiet rebuild (a layer's own heights on a flat relief the caller
    // made) leaves the relief as prepared: no base under it.
    WriteAll(RunPath(kReliefBaseFile), base);
    WriteAll(RunPath("RELAR0.TMR"), zero);
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(0);
    EXPECT_EQ(Heights(), std::vector<i16>(1600, 0));
    EXPECT_TRUE(boxes.Texts().empty());
}

// A base that a change of the grid left behind (its grid no longer the
// relief's) holds heights a flat relief would lose: the rebuild, and a
// switch to another object layer, ask first. No leaves the relief, its
// undo stack, its base and the layer as they were; yes builds the objects
// on a flat relief and drops the base. A relief without a height, or a
// base that fits, asks nothing.
TEST_F(ReliefRebuild, ABaseLeftBehindByAChangeOfTheGridGoesOnlyOnTheUsersWord) {
    const i32 disc = AddDisc(2, 10, 3, cmAdd);
    const std::string held = test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 9)),
                      zero = test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 0)),
                      behind = test::ReliefFileBytes(test::ReliefSpec{.rows = 30, .columns = 30},
                                                     std::vector<i16>(900, 4));
    const struct {
        const char* name;
        std::string relief;
        i32 answer;
        std::size_t asked;
        bool rebuilt;
    } cases[] = {
        {"held, no", held, kIdNo, 1, false},
        {"held, yes", held, kIdYes, 1, true},
        {"nothing held", zero, kIdNo, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReliefUndo();
        WriteAll(RunPath("RELAR0.TMR"), c.relief);
        WriteAll(RunPath(kReliefBaseFile), behind);
        test::BoxRecorder boxes(c.answer);
        RebuildReliefFromObjects(1);
        ASSERT_EQ(boxes.Texts().size(), c.asked);
        if (c.asked != 0) {
            EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgRebuildBaseLeft + 2, -39)), std::string::npos);
        }
        if (c.rebuilt) {
            EXPECT_EQ(Heights(), Model({{disc, cmAdd}}));
            EXPECT_FALSE(Exists(RunPath(kReliefBaseFile)));
            EXPECT_TRUE(Exists(RunPath(ReliefUndoSlotName(0))));
        } else {
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), c.relief);
            EXPECT_EQ(ReadAll(RunPath(kReliefBaseFile)), behind);
            EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(0))));
            EXPECT_EQ(test::DiscComputes, 0);
        }
    }
    // A fitting base asks nothing.
    WriteAll(RunPath("RELAR0.TMR"), held);
    WriteAll(RunPath(kReliefBaseFile), zero);
    test::BoxRecorder fits(kIdNo);
    RebuildReliefFromObjects(1);
    EXPECT_TRUE(fits.Texts().empty());
    EXPECT_EQ(Heights(), Model({{disc, cmAdd}}));
    // The switch to another object layer: no keeps the layer and the relief.
    WriteAll(RunPath("RELAR0.TMR"), held);
    WriteAll(RunPath(kReliefBaseFile), behind);
    const u8 layer = CurrentLayer;
    test::BoxRecorder boxes(kIdNo);
    SwitchReliefModelLayer(5);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(CurrentLayer, layer);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), held);
}

TEST_F(ReliefRebuild, AShortDiskAsksNoCancelsYesRebuildsWithoutCaching) {
    const i32 a = AddDisc(2, 10, 3, cmAdd), b = AddDisc(6, 10, 2, cmAdd);
    const i64 size = FileSizeOf(CurrentReliefFile);
    // Room for less than one relief beyond the reserve.
    faults::SetFakeDiskFree(524288000 + size - 1);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), std::vector<i16>(1600, 9)));
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    {
        test::BoxRecorder boxes(kIdNo);
        RebuildReliefFromObjects(1);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgRebuildNeed, -39)), std::string::npos);
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
        EXPECT_EQ(test::DiscComputes, 0);
    }
    {
        test::BoxRecorder boxes(kIdYes);
        RebuildReliefFromObjects(1);
        EXPECT_EQ(ReliefBackupSizeLimit, i32(size));
        EXPECT_EQ(test::DiscComputes, 2);
        EXPECT_FALSE(Exists(RunPath("RO" + FormatObjectNumber(a) + ".TMR")));
        EXPECT_FALSE(Exists(RunPath("RO" + FormatObjectNumber(b) + ".TMR")));
    }
    // With room again the caches are written and equal the model.
    faults::SetFakeDiskFree(-1);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(ReliefBackupSizeLimit, 0);
    EXPECT_EQ(Heights(), Model({{a, cmAdd}, {b, cmAdd}}));
}

TEST_F(ReliefRebuild, ObjectsWithoutTheirToolMergeTheirCacheOrAreCounted) {
    const i32 a = AddDisc(2, 10, 3, cmAdd);
    // Two "GITTER" objects, whose tool is not built: one with a cache.
    const auto addLattice = [&](f32 x) {
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(x, x, 5)));
        TPropValues v;
        SetPropDefaults(*FindPropSchema(ptGitter), v);
        v[8].number = cmMax;
        EXPECT_TRUE(WritePropRecord("VekAR1.TMP", *FindPropSchema(ptGitter), v));
        const std::string contour = ReadAll(RunPath("VekAR1.TMP"));
        WriteAll(RunPath("Layer3.TMP"), Objects() + contour);
        return PropertyBlockOfZ(test::RecordsOf(contour)[0].value);
    };
    const i32 cached = addLattice(12), bare = addLattice(14);
    WriteAll(RunPath("RO" + FormatObjectNumber(cached) + ".TMR"), DiscLayer(Square(12, 12, 5), 6.0f));
    ASSERT_FALSE(Exists(RunPath("RO" + FormatObjectNumber(bare) + ".TMR")));
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Heights(), Model({{a, cmAdd}, {cached, cmMax}}));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgObjectsWithoutTool, -39) + " 1"), std::string::npos);
}

TEST_F(ReliefRebuild, DamagedStoresReadAsDefaultsOrCountTheObject) {
    AddDisc(2, 10, 3, cmAdd);
    // Object 1's line cut short after its text: its values read as the
    // schema's missing tokens (height 0); block 2 without a line, object 3
    // without a block and object 4 of a machining property have no relief
    // type and are counted.
    WriteAll(RunPath(kPropertyStoreFile), "#000001\r\nKOZYLI \"\"\r\n#000002\r\n#000004\r\nBOHRUN 1 2 3\r\n");
    WriteAll(RunPath("Layer3.TMP"), Objects() + RecordBytes(Square(20, 20, 4, -1002)) +
                                        RecordBytes(Square(26, 26, 4, -1003)) + RecordBytes(Square(30, 30, 4, -1004)));
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::DiscComputes, 1);
    EXPECT_EQ(Heights(), std::vector<i16>(1600, 0));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgObjectsWithoutTool, -39) + " 3"), std::string::npos);
}

// After a tool command the automatic rebuild starts from a flat relief: an
// ADD object is in the relief once, however often it runs; the quiet
// rebuild merges onto the relief as it stands (its callers flatten).
TEST_F(ReliefRebuild, TheAutomaticRebuildFlattensTheQuietOneDoesNot) {
    AddDisc(2, 10, 3, cmAdd);
    RebuildReliefFromObjects(1);
    const std::vector<i16> once = Heights();
    RegisterReliefRebuild(RebuildReliefQuiet, RebuildReliefFull);
    const u8 automatic = AutoRebuildObjects;
    AutoRebuildObjects = 1;
    ReliefAutoRebuildHook = RebuildReliefFull;  // as the loop installs it at entry
    RebuildIfAuto();
    RebuildIfAuto();
    EXPECT_EQ(Heights(), once);
    RebuildReliefQuiet();
    std::vector<i16> twice = once;
    for (i16& v : twice) v = i16(v * 2);
    EXPECT_EQ(Heights(), twice);
    AutoRebuildObjects = automatic;
    ReliefAutoRebuildHook = nullptr;
}

// 1715: the new relief dialog, then the rebuild from the objects; a
// cancelled dialog leaves the relief and computes nothing.
TEST_F(ReliefRebuild, ANewReliefIsRebuiltFromTheObjectsUnlessTheDialogIsCancelled) {
    AddDisc(2, 10, 3, cmAdd);
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    Script("wait 500\nmove 10 1000\nwait 50\nkey Esc\nwait 300\n");
    NewReliefThenRebuildCommand();
    test::Drain(Backend());
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_EQ(test::DiscComputes, 0);
    CamError = 0;
    Script("wait 500\nmove 739 461\nwait 30\nclick left 739 461\nwait 300\n");
    NewReliefThenRebuildCommand();
    test::Drain(Backend());
    EXPECT_EQ(test::DiscComputes, 1);
    const std::vector<i16> h = Heights();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(*std::max_element(h.begin(), h.end()), i16(std::lround(3.0 / f64(test::ReliefHeaderOf(ReadAll(RunPath("RELAR0.TMR"))).dz))));
}

// 1742: the replay's new relief drops the base of the relief it replaces,
// and the replay still builds on it where the new grid is the base's.
TEST_F(ReliefRebuild, TheReplayBuildsOnTheBaseItsNewReliefWouldDrop) {
    AddDisc(2, 10, 3, cmAdd);
    // The new relief dialog taken as it stands (its OK button); the display
    // settings after the replay left with Esc.
    const std::string replay = "wait 800\nmove 739 461\nwait 30\nclick left 739 461\nwait 15000\nmove 10 1000\n"
                               "wait 50\nkey Esc\nwait 300\n";
    Script(replay);
    ReplayReliefCommand();
    test::Drain(Backend());
    const std::string first = ReadAll(RunPath("RELAR0.TMR"));
    const std::vector<i16> onFlat = Heights();
    ASSERT_FALSE(onFlat.empty());
    ASSERT_GT(*std::max_element(onFlat.begin(), onFlat.end()), 0);
    // A base on the grid the dialog makes: 5 everywhere.
    TReliefHeader h = test::ReliefHeaderOf(first);
    h.zmin = h.zmax = 5;
    std::string base(reinterpret_cast<const char*>(&h), 128);
    for (std::size_t k = 0; k < onFlat.size(); ++k) base += std::string("\x05\x00", 2);
    WriteAll(RunPath(kReliefBaseFile), base);
    CamError = 0;
    Script(replay);
    ReplayReliefCommand();
    test::Drain(Backend());
    ASSERT_EQ(test::ReliefHeaderOf(ReadAll(RunPath("RELAR0.TMR"))).columns, h.columns);
    std::vector<i16> want = onFlat;
    for (i16& v : want) v = i16(v + 5);
    EXPECT_EQ(Heights(), want);
    EXPECT_EQ(ReadAll(RunPath(kReliefBaseFile)), base);
    // A base of another grid than the new relief's: the user chose the new
    // grid, the replay goes on a flat relief without asking.
    WriteAll(RunPath(kReliefBaseFile), test::ReliefFileBytes(test::ReliefSpec{.rows = 3, .columns = 3}, std::vector<i16>(9, 5)));
    CamError = 0;
    test::BoxRecorder boxes(kIdNo);
    Script(replay);
    ReplayReliefCommand();
    test::Drain(Backend());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Heights(), onFlat);
    EXPECT_FALSE(Exists(RunPath(kReliefBaseFile)));
}

// ---- Re-edit by type -----------------------------------------------------------------------

u8 ProbeFlag = 255;
int ProbeCalls = 0;

TEST_F(ReliefRebuild, ReEditOpensTheToolOfTheTypeWhenTheContoursFit) {
    RegisterReliefObjectType(ptKozyli, {.tool = [](u8 f) {
                                            ++ProbeCalls;
                                            ProbeFlag = f;
                                        },
                                        .reEdit = nullptr, .reapply = nullptr});
    ProbeCalls = 0;
    AddDisc(2, 10, 3, cmAdd);
    i32 pos = 0, n = 0;
    ReadNextLayerObject(pos, n);
    OpenReliefToolByOp();
    EXPECT_EQ(ProbeCalls, 1);
    EXPECT_EQ(ProbeFlag, 0);
    // An open contour of the same type does not fit: the copy stays.
    const std::string open = RecordBytes({Rec(11, 1, 1, -1001), Rec(10, 5, 1)});
    WriteAll(RunPath("VekAR1.TMP"), open);
    OpenReliefToolByOp();
    EXPECT_EQ(ProbeCalls, 1);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), open);
    // A type whose tool is not built says so.
    WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(1, 1, 2)));
    TPropValues v;
    SetPropDefaults(*FindPropSchema(ptGitter), v);
    ASSERT_TRUE(WritePropRecord("VekAR1.TMP", *FindPropSchema(ptGitter), v));
    CurrentCommand = 1730;
    OpenReliefToolByOp();
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find(NotAvailableText(1730)), std::string::npos);
    // A contour without a relief type: drawn and dropped.
    WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(1, 1, 2)));
    SelectionPresent = 1;
    OpenReliefToolByOp();
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    EXPECT_EQ(SelectionPresent, 0);
}

TEST_F(ReliefRebuild, TransformKindsFollowTheType) {
    // KOZYLI refuses every transform; STRECK takes anything; ELLIPS points.
    const auto fits = [&](i16 type, const std::vector<TVectorRecord>& contour) {
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(contour));
        TPropValues v;
        SetPropDefaults(*FindPropSchema(type), v);
        EXPECT_TRUE(WritePropRecord("VekAR1.TMP", *FindPropSchema(type), v));
        i32 n = 0;
        const bool fit = ObjectKindsFitType(n);
        EXPECT_GT(n, 0);
        return fit;
    };
    const std::vector<TVectorRecord> point = {Rec(11, 3, 3), Rec(10, 3, 3)};
    EXPECT_FALSE(fits(ptKozyli, Square(1, 1, 2)));
    EXPECT_TRUE(fits(ptStreck, Square(1, 1, 2)));
    EXPECT_FALSE(fits(ptEllips, Square(1, 1, 2)));
    EXPECT_TRUE(fits(ptEllips, point));
    WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(1, 1, 2)));
    i32 n = 0;
    EXPECT_FALSE(ObjectKindsFitType(n));
}

// ---- Height helpers ---------------------------------------------------------------------------

class ReliefHeightHelpers : public test::RunDirTest {};

TEST_F(ReliefHeightHelpers, ScaleLayerToHeightEdgeCases) {
    const i16 U = kReliefUnset;
    const struct {
        const char* name;
        std::vector<i16> in;
        f32 height;
        std::vector<i16> want;
    } cases[] = {
        {"2.5 mm scaled to 10: x4", {250, 100, U, 0}, 10.0f, {1000, 400, U, 0}},
        {"no set point: unchanged", {U, U, U, U}, 10.0f, {U, U, U, U}},
        {"all negative: the signs flip", {-200, -100, U, -400}, 3.0f, {600, 300, U, 1200}},
        {"highest 0: unchanged", {0, -5, U, -7}, 3.0f, {0, -5, U, -7}},
        {"beyond 16 bits: clamped, never unset", {-30000, 10, U, 5}, 1.0f, {-32766, 100, U, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefRaster layer;
        ASSERT_TRUE(test::MakeLayer(layer, 2, 2, c.in));
        ScaleLayerToHeight(layer, c.height);
        EXPECT_EQ(test::LayerValues(layer), c.want);
    }
}

TEST_F(ReliefHeightHelpers, BuiltInProfilesFollowNumpyInterpolationOfTheirPoints) {
    const struct {
        i16 type;
        f32 plateau;
    } cases[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0.5f}, {5, 0}, {6, 0}, {9, 0}, {-3, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " plateau " + std::to_string(c.plateau));
        std::vector<f32> samples(2000);
        f32 length = 0, end = 0, step = 0;
        BuiltInProfileCurve(c.type, samples.data(), length, 2.0f, 3.0f, end, step, c.plateau);
        const f32 baseLength = c.plateau > 0 ? 1.0f + c.plateau : 1.0f;
        EXPECT_FLOAT_EQ(length, baseLength * 3.0f);
        EXPECT_FLOAT_EQ(step, baseLength / 1999.0f * 3.0f);
        EXPECT_FLOAT_EQ(end, 2.0f);
        const i16 modelType = c.type >= 0 ? c.type : 1;
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/builtin_profiles.py",
                                          std::to_string(modelType) + " " + std::to_string(c.plateau) + " '" +
                                              RunPath("want.raw") + "'"));
        const std::string want = ReadAll(RunPath("want.raw"));
        ASSERT_EQ(want.size(), 8000u);
        for (int k = 0; k < 2000; ++k) {
            f32 w = 0;
            std::memcpy(&w, want.data() + 4 * k, 4);
            ASSERT_NEAR(samples[std::size_t(k)], 2.0f * w, 2e-4f) << "sample " << k;
        }
    }
    // Type 0 rises at once; type 1 with plateau 1 ramps over the first half.
    std::vector<f32> s(2000);
    f32 length = 0, end = 0, step = 0;
    BuiltInProfileCurve(0, s.data(), length, 1, 1, end, step, 0);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    BuiltInProfileCurve(1, s.data(), length, 1, 1, end, step, 1);
    EXPECT_NEAR(s[500], 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(s[1500], 1.0f);
}

}  // namespace
}  // namespace quor
