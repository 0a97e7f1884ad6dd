// The layer preparation before a command: the selection merged back, the
// questions on path-block records, 3D points and property links answered
// on screen, the clean-ups they run, and the record scans and shape tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/DataCheckDialog.h"
#include "drawing/DataCleanup.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/SystemBoxes.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::Contour;
using test::Pack;
using test::Unpack;

using test::Records;
using test::operator+;

// A path block: extent, tool values (150-157) and its end record.
Records FullPathBlock() {
    Records v = {MakeRecord(1, 0, 0), MakeRecord(5, 9, 9), MakeRecord(6, 0, 0), MakeRecord(7, 0, 0)};
    for (u8 k = 150; k <= 157; ++k) v.push_back(MakeRecord(k, 0, 0, 1));
    v.push_back(MakeRecord(11, 1, 1));
    v.push_back(MakeRecord(10, 2, 2));
    v.push_back(MakeRecord(9, 0, 0));
    return v;
}

std::string Text(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

class DataCheckTest : public test::HeadlessTest {
protected:
    void Layer(int n, const Records& r) {
        WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), Pack(r));
        CountLayerRecordsOf(n);
    }
    Records LayerRecords(int n) { return Unpack(ReadAll(RunPath("Layer" + std::to_string(n) + ".TMP"))); }

    // A click on button k (0 left .. 2 right) of the data-check box that
    // names what was found, where the box lays it out.
    static std::string ClickCheckButton(u16 found, std::size_t k) {
        BoxSpec spec;
        spec.caption = Text(kMsgCheckCaption).substr(0, 29);
        spec.text = Text(found) + "\n" + Text(kMsgStripQuestion);
        spec.warningIcon = false;
        spec.buttons = {1, 2, 3};
        i32 widest = 0;
        for (u16 n : {kMsgCheckCancel, kMsgCheckKeep, kMsgCheckStrip}) {
            spec.labels.push_back(Text(n).substr(0, 16));
            widest = std::max(widest, TextWidthSmall(spec.labels.back()) + 16);
        }
        spec.buttonWidth = 8 * ((widest + 16 + 7) / 8);
        i32 l, t, r, b;
        BoxButtonRect(spec, k, l, t, r, b);
        const std::string at = "left " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\n";
        return "polls 20\ndown " + at + "polls 3\nup " + at;
    }
};

bool Equal(const Records& a, const Records& b) { return Pack(a) == Pack(b); }

// The three questions of a layer holding property links, path blocks and
// 3D points, answered on screen; the layer file after each answer.
TEST_F(DataCheckTest, QuestionsAnsweredOnScreenAndTheFileAfterEach) {
    const Records plain = {MakeRecord(11, 0, 0, -1005), MakeRecord(10, 5, 0), MakeRecord(11, 0, 3, -3),
                           MakeRecord(12, 4, 3, -2.5f)};
    const Records layer = plain + FullPathBlock();
    Records unlinked = layer;
    unlinked[0].value = 0.0f;
    unlinked[2].value = 0.0f;
    const Records cleaned = {MakeRecord(11, 0, 0, 0), MakeRecord(10, 5, 0), MakeRecord(11, 0, 3, 0),
                             MakeRecord(10, 4, 3, 0), MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
    struct Case {
        const char* name;
        std::string script;
        bool result;
        Records after;
    };
    const std::string yes = "answer yes\n";
    const std::vector<Case> cases = {
        {"no to the links", "answer no\n", false, layer},
        {"yes, then cancel", yes + ClickCheckButton(kMsgBothFound, 0), false, unlinked},
        {"yes, then go on unchanged", yes + ClickCheckButton(kMsgBothFound, 1), true, unlinked},
        {"yes, then remove", yes + ClickCheckButton(kMsgBothFound, 2), true, cleaned},
        {"yes, then Esc", yes + "polls 20\nkey Esc\n", false, unlinked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocUndoStacks();
        Layer(0, layer);
        ButtonCode = 0;
        Script(c.script);
        EXPECT_EQ(PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks), c.result);
        EXPECT_TRUE(Equal(LayerRecords(0), c.after));
        EXPECT_EQ(ButtonCode, c.result ? 0 : 4);
        // Removing pushed undo levels of the layer first: undo gives it back.
        if (&c == &cases[3]) {
            ASSERT_TRUE(RestoreUndoState(0));
            ASSERT_TRUE(RestoreUndoState(0));
            EXPECT_TRUE(Equal(LayerRecords(0), unlinked));
        }
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
}

// With both settings off nothing is asked about path blocks or 3D points;
// the plain link marks are cleared without a question.
TEST_F(DataCheckTest, SettingsOffAskNothingButLinksAreStillCleared) {
    CheckPathRecords = 0;
    Check3DRecords = 0;
    const Records layer = Records{MakeRecord(11, 0, 0, -10), MakeRecord(12, 1, 1, 4)} + FullPathBlock();
    Layer(0, layer);
    EXPECT_TRUE(PrepareCurrentLayer(kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks));
    Records after = layer;
    after[0].value = 0.0f;
    EXPECT_TRUE(Equal(LayerRecords(0), after));
    EXPECT_EQ(ConfirmStripPathRecords(CurrentLayerFile()), kCleanupNothing);
    EXPECT_EQ(ConfirmFlatten3D(CurrentLayerFile()), kCleanupDone);
    EXPECT_TRUE(Backend().ScriptEmpty());
}

// The single questions: only tool values 150, 151, 155-157 raise the path
// question, only 3D points the 3D question.
TEST_F(DataCheckTest, SingleQuestionsAskOnlyAboutTheirOwnRecords) {
    Records toolsOnly = {MakeRecord(11, 0, 0)};
    for (u8 k = 152; k <= 154; ++k) toolsOnly.push_back(MakeRecord(k, 0, 0));
    Layer(0, toolsOnly);
    EXPECT_EQ(ConfirmStripPathRecords(CurrentLayerFile()), kCleanupNothing);
    Layer(0, FullPathBlock());
    EXPECT_EQ(ConfirmFlatten3D(CurrentLayerFile()), kCleanupDone);
    EXPECT_TRUE(Equal(LayerRecords(0), FullPathBlock()));
    Script(ClickCheckButton(kMsgPathRecordsFound, 1));
    EXPECT_EQ(ConfirmStripPathRecords(CurrentLayerFile()), kCleanupKept);
    Script(ClickCheckButton(kMsgPathRecordsFound, 2));
    EXPECT_EQ(ConfirmStripPathRecords(CurrentLayerFile()), kCleanupDone);
    EXPECT_TRUE(Equal(LayerRecords(0), {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)}));
    Layer(0, {MakeRecord(11, 0, 0), MakeRecord(12, 1, 1, 3)});
    ButtonCode = 0;
    Script(ClickCheckButton(kMsg3DRecordsFound, 0));
    EXPECT_EQ(ConfirmFlatten3D(CurrentLayerFile()), kCleanupCancelled);
    EXPECT_EQ(ButtonCode, 4);
}

// The selected objects exist only in VekAR1.TMP: an append that fails keeps
// them there and leaves the layer as it was; the next one brings them in.
TEST_F(DataCheckTest, AFailingAppendKeepsTheSelection) {
    const Records layer = Contour(3, 0);
    Records selection;
    for (int i = 0; i < 6000; ++i) selection.push_back(MakeRecord(i % 4 ? 10 : 11, f32(i), 1));
    Layer(0, layer);
    WriteAll(RunPath("VekAR1.TMP"), Pack(selection));
    SelectionPresent = 1;
    test::BoxRecorder boxes;
    faults::FailOperation("Layer0.TMP", 2, ENOSPC, faults::Op::Write, 1);
    EXPECT_FALSE(PrepareCurrentLayer(0));
    faults::ClearFaults();
    EXPECT_EQ(SelectionPresent, 1);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), Pack(selection));
    EXPECT_TRUE(Equal(LayerRecords(0), layer));
    EXPECT_EQ(CamError, 1011);
    ASSERT_EQ(boxes.Boxes().size(), 1u);

    CamError = 0;
    EXPECT_TRUE(PrepareCurrentLayer(0));
    EXPECT_EQ(SelectionPresent, 0);
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), "");
    EXPECT_TRUE(Equal(LayerRecords(0), layer + selection));
    EXPECT_EQ(LayerRecordCounts[0], 6003);

    // An empty layer is refused with message 42.
    Layer(0, {});
    EXPECT_FALSE(PrepareCurrentLayer(0));
    EXPECT_EQ(boxes.Texts().back(), Text(kMsgNoData));
}

TEST_F(DataCheckTest, CommandWorkFileIsTheSelectionOrALayerOfTwoRecords) {
    test::BoxRecorder boxes;
    std::string name;
    Layer(0, Contour(2, 0));
    WriteAll(RunPath("VekAR1.TMP"), Pack(Contour(1, 0)));
    SelectionPresent = 1;
    CommandWorkFile(name);
    EXPECT_EQ(name, "VekAR1.TMP");
    SelectionPresent = 0;
    CommandWorkFile(name);
    EXPECT_EQ(name, CurrentLayerFile());
    Layer(0, Contour(1, 0));
    CommandWorkFile(name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Text(kMsgNoData)});
}

// Flattening turns 3D points into lines and keeps the values of the lines:
// pen-up links and construction marks stay. Cleaning the current layer
// pushes an undo level first, cleaning another file does not.
TEST_F(DataCheckTest, FlatteningKeepsPenUpLinks) {
    const Records file = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0, -10001), MakeRecord(10, 2, 0, -905),
                          MakeRecord(12, 3, 0, -2.5f), MakeRecord(10, 4, 0, 1.5f), MakeRecord(12, 5, 0, 3)};
    Records flat = file;
    flat[3] = MakeRecord(10, 3, 0, 0);
    flat[5] = MakeRecord(10, 5, 0, 0);
    WriteAll(RunPath("VekAR1.TMP"), Pack(file));
    EXPECT_TRUE(Flatten3DRecords("VekAR1.TMP"));
    EXPECT_TRUE(Equal(Unpack(ReadAll(RunPath("VekAR1.TMP"))), flat));
    EXPECT_TRUE(UndoLevelEmpty(UndoStack[0]));

    Layer(0, file);
    EXPECT_TRUE(Flatten3DRecords(CurrentLayerFile()));
    EXPECT_TRUE(Equal(LayerRecords(0), flat));
    ASSERT_TRUE(RestoreUndoState(0));
    EXPECT_TRUE(Equal(LayerRecords(0), file));

    // The plain form clears the values of every line as well; moves and
    // other kinds keep theirs.
    Records plain = flat;
    plain[1] = MakeRecord(10, 1, 0, 0);
    plain[2] = MakeRecord(10, 2, 0, 0);
    plain[4] = MakeRecord(10, 4, 0, 0);
    Records withArc = file;
    withArc.push_back(MakeRecord(13, 6, 0, 2.0f));
    plain.push_back(MakeRecord(13, 6, 0, 2.0f));
    WriteAll(RunPath("VekAR1.TMP"), Pack(withArc));
    EXPECT_TRUE(FlattenLineRecords("VekAR1.TMP"));
    EXPECT_TRUE(Equal(Unpack(ReadAll(RunPath("VekAR1.TMP"))), plain));
    EXPECT_TRUE(UndoLevelEmpty(UndoStack[0]));
    Layer(0, withArc);
    EXPECT_TRUE(FlattenLineRecords(CurrentLayerFile()));
    EXPECT_TRUE(Equal(LayerRecords(0), plain));
    ASSERT_TRUE(RestoreUndoState(0));
    EXPECT_TRUE(Equal(LayerRecords(0), withArc));

    // Stripping across blocks keeps the order of what stays.
    Records many;
    for (int i = 0; i < 2500; ++i) many.push_back(i % 2 ? MakeRecord(11, f32(i), 0) : MakeRecord(155, 0, 0));
    WriteAll(RunPath("VekAR1.TMP"), Pack(many));
    EXPECT_TRUE(StripPathRecords("VekAR1.TMP"));
    Records kept;
    std::copy_if(many.begin(), many.end(), std::back_inserter(kept), [](const TVectorRecord& r) { return r.kind != 155; });
    EXPECT_TRUE(Equal(Unpack(ReadAll(RunPath("VekAR1.TMP"))), kept));
    EXPECT_TRUE(UndoLevelEmpty(UndoStack[0]));

    // A read that fails on the way leaves the file uncut: no record is lost.
    WriteAll(RunPath("VekAR1.TMP"), Pack(many));
    faults::FailOperation("VekAR1.TMP", 2, EIO, faults::Op::Read, 1);
    EXPECT_FALSE(StripPathRecords("VekAR1.TMP"));
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")).size(), many.size() * 13);
    CamError = 0;
}

TEST_F(DataCheckTest, RecordScans) {
    Records late(500, MakeRecord(10, 0, 0));
    late.push_back(MakeRecord(150, 0, 0));
    struct Case {
        const char* name;
        Records file;
        std::function<bool(const std::string&)> holds;
    };
    const std::vector<Case> cases = {
        {"tool values 152-154 are no special records",
         {MakeRecord(152, 0, 0), MakeRecord(153, 0, 0), MakeRecord(154, 0, 0)},
         [](const std::string& f) { return !HasSpecialRecords(f); }},
        {"a tool value at record 500 is found", Records(late.begin() + 1, late.end()),
         [](const std::string& f) { return HasSpecialRecords(f); }},
        {"a tool value at record 501 is not", late, [](const std::string& f) { return !HasSpecialRecords(f); }},
        {"path frame records with mask 8", {MakeRecord(11, 0, 0), MakeRecord(9, 0, 0)},
         [](const std::string& f) { return ScanRecordKinds(f, 8) == 8 && ScanRecordKinds(f, 3) == 0; }},
        {"the first enabled kind decides", {MakeRecord(12, 0, 0), MakeRecord(150, 0, 0)},
         [](const std::string& f) { return ScanRecordKinds(f, 11) == 2 && ScanRecordKinds(f, 9) == 1; }},
        {"property links below -1000", {MakeRecord(11, 0, 0, -1000), MakeRecord(11, 0, 0, -1001)},
         [](const std::string& f) { return HasPropertyLinks(f); }},
        {"a link of -1000 is none", {MakeRecord(11, 0, 0, -1000)},
         [](const std::string& f) { return !HasPropertyLinks(f); }},
        {"path and point kinds", {MakeRecord(27, 0, 0), MakeRecord(155, 0, 3)},
         [](const std::string& f) { return PathAndPointKinds(f) == 3 && CountPositiveKind155(f) == 1; }},
        {"kind 131", {MakeRecord(131, 0, 0)}, [](const std::string& f) { return HasKind131Records(f); }},
        {"deepest cut and tool count",
         {MakeRecord(156, 0, 2.5f), MakeRecord(10, 0, 0), MakeRecord(157, 0, 0), MakeRecord(12, 0, 0, 4),
          MakeRecord(156, 0, 9), MakeRecord(157, 0, 0)},
         [](const std::string& f) {
             f32 depth = -1;
             return MaxPathDepth(f, depth) == 2 && depth == 4.0f;
         }},
        {"lowest point less the offset", {MakeRecord(12, 0, 0, 3), MakeRecord(12, 0, 0, -2), MakeRecord(10, 0, 0, -9)},
         [](const std::string& f) {
             f32 z = 0;
             LowestPointZ(f, z, 1);
             return z == -3.0f;
         }},
        {"pen-up draws become moves", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0, -10000), MakeRecord(10, 2, 0, -9999)},
         [](const std::string& f) {
             const bool found = ConvertPenUpDraws(f, 2);
             const Records after = Unpack(ReadAll(f));
             return found && after[1].kind == 11 && after[1].value == 0.0f && after[2].kind == 10 &&
                    !ConvertPenUpDraws(f, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("Scan.TMP"), Pack(c.file));
        EXPECT_TRUE(c.holds("Scan.TMP"));
    }
    EXPECT_FALSE(HasSpecialRecords("Missing.TMP"));
    EXPECT_EQ(CamError, 0);
}

using std::numbers::pi;

TRecordBuffer Buffer(Records& r) {
    TRecordBuffer b;
    b.records = r.data();
    b.count = i32(r.size());
    b.capacity = b.count;
    return b;
}

Records Polygon(int n, f64 rx, f64 ry, f64 turn = 0) {
    Records v;
    for (int i = 0; i <= n; ++i) {
        const f64 a = turn + 2 * pi * (i % n) / n;
        v.push_back(MakeRecord(i ? 10 : 11, f32(rx * std::cos(a)), f32(ry * std::sin(a))));
    }
    return v;
}

TEST_F(DataCheckTest, ContoursClosed) {
    struct Case {
        const char* name;
        Records records;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"three point records back to the start", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 0, 0)}, true},
        {"two point records", {MakeRecord(11, 0, 0), MakeRecord(10, 0, 0)}, false},
        {"an open contour", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1)}, false},
        {"an end within 0.001", {MakeRecord(11, 0, 0), MakeRecord(12, 5, 0), MakeRecord(10, 0.0005f, 0)}, true},
        {"two closed contours", Polygon(4, 1, 1) + Polygon(3, 5, 5), true},
        {"a closed and an open one", Polygon(4, 1, 1) + Contour(3, 9), false},
        {"no point records", {MakeRecord(128, 1, 0), MakeRecord(151, 0, 0)}, true},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContoursClosed(Buffer(c.records)), c.closed);
    }
    WriteAll(RunPath("Open.TMP"), Pack(Contour(3, 0)));
    EXPECT_FALSE(AllContoursClosed("Open.TMP"));
}

TEST_F(DataCheckTest, ShapeTests) {
    struct Case {
        const char* name;
        Records records;
        int circle;  // IsCircleOrEllipse
        bool rectangle;
    };
    const Records box = {MakeRecord(11, 0, 0), MakeRecord(10, 4, 0), MakeRecord(10, 4, 2), MakeRecord(10, 0, 2),
                         MakeRecord(10, 0, 0)};
    const std::vector<Case> cases = {
        {"an axis-parallel rectangle", box, 0, true},
        {"the rectangle turned by 30 degrees", Polygon(4, 3, 3, pi / 6), 0, false},
        {"a rectangle of four records", Records(box.begin(), box.end() - 1), 0, false},
        {"the four corners in two contours",
         Records(box.begin(), box.begin() + 3) + Records{MakeRecord(11, 0, 2), MakeRecord(10, 0, 0)}, 0, false},
        {"a circle", Polygon(36, 10, 10), 1, false},
        {"an ellipse", Polygon(36, 20, 10), 2, false},
        {"a rectangle of seven points",
         {MakeRecord(11, 0, 0), MakeRecord(10, 2, 0), MakeRecord(10, 4, 0), MakeRecord(10, 4, 2), MakeRecord(10, 2, 2),
          MakeRecord(10, 0, 2), MakeRecord(10, 0, 0)},
         0,
         false},
        {"two circles", Polygon(36, 10, 10) + Polygon(36, 10, 10), 0, false},
        {"five points on a circle", Polygon(4, 10, 10), 0, false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCircleOrEllipse(Buffer(c.records)), c.circle);
        EXPECT_EQ(IsRectangle(Buffer(c.records)), c.rectangle);
    }
}

TEST_F(DataCheckTest, PointFiles) {
    Records longFile;
    for (int i = 0; i < 500; ++i) longFile = longFile + Records{MakeRecord(11, f32(i), 0), MakeRecord(10, f32(i), 0)};
    longFile.push_back(MakeRecord(10, 7, 7));  // record 1001
    struct Case {
        const char* name;
        Records records;
        bool points;
    };
    const std::vector<Case> cases = {
        {"an empty file", {}, true},
        {"moves alone", {MakeRecord(11, 0, 0), MakeRecord(11, 5, 5)}, true},
        {"a move and a line to the same point", {MakeRecord(11, 1, 1), MakeRecord(10, 1.0005f, 1)}, true},
        {"a line away from its move", {MakeRecord(11, 1, 1), MakeRecord(10, 2, 1)}, false},
        {"a line after a line", {MakeRecord(11, 1, 1), MakeRecord(10, 1, 1), MakeRecord(10, 1, 1)}, false},
        {"a 3D point", {MakeRecord(12, 1, 1)}, false},
        {"only the first 1000 records count", longFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("Points.TMP"), Pack(c.records));
        EXPECT_EQ(IsPointFile("Points.TMP"), c.points);
    }
}

}  // namespace
}  // namespace quor
