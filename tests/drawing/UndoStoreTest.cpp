// The undo and redo store: the bytes of a level, the stacks' limits, the
// parts that come back, the capacity check, and a level whose store met a
// failing read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/DrawingServices.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::BytesOf;
using test::Contour;
using test::Extent;
using test::Hex;
using test::LevelBytes;
using test::Pack;

// What the screen was asked to show.
std::vector<std::tuple<int, std::string, int, int>> gStripLines;
// Holds the raw bytes of each extent passed to setViewWindow, so a test can compare the calls with
// a plain string equality.
std::vector<std::string> gViewWindows;
std::vector<i16> gLayerButtons;

// The text arrives as a view, so it is copied into a string of its own; the tests compare it long
// after the call has returned.
void RecordStripLine(int n, std::string_view text, int background, int colour) {
    gStripLines.emplace_back(n, std::string(text), background, colour);
}

// The recorders are globals that outlive a test, so SetUp empties them before it hooks them into
// the two service tables. Tests write the layer, selection and text store files directly, push or
// restore a level, and then compare whole files byte for byte.
class UndoStoreTest : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        gStripLines.clear();
        gViewWindows.clear();
        gLayerButtons.clear();
        KernelSignals.infoLine = RecordStripLine;
        DrawingServices.setViewWindow = [](const TExtent2D& w) { gViewWindows.push_back(BytesOf(w)); };
        DrawingServices.drawLayerButton = [](i16 layer) { gLayerButtons.push_back(layer); };
    }

    static std::string LayerName(int n) { return "Layer" + std::to_string(n) + ".TMP"; }
    // Replaces layer n's file and counts its records again. The two steps belong together: the
    // capacity check goes by LayerRecordCounts and not by the file, so a file written without the
    // recount would leave a stale number behind.
    void Layer(int n, const std::vector<TVectorRecord>& records) {
        WriteAll(RunPath(LayerName(n)), Pack(records));
        CountLayerRecordsOf(n);
    }
    std::string LayerBytes(int n) { return ReadAll(RunPath(LayerName(n))); }
    std::string File(const std::string& name) { return ReadAll(RunPath(name)); }

    // A text store of n lines; each line's extra block is filled with extra.
    static std::string TextStore(int n, char extra) {
        // The fields get nonzero values so that a header lost or cleared on the way shows up in a
        // comparison. lineCount has to agree with the number of lines appended below.
        TTextBlockHeader h{};
        h.limitMax = TQ2RRecord{5, 300, 200};
        h.optionBits = 7;
        h.lineCount = i16(n);
        h.Gr = 150;
        h.Nr = 1;
        h.FileNote[0] = "a note";
        std::string s(reinterpret_cast<const char*>(&h), sizeof h);
        for (int i = 0; i < n; ++i) {
            std::string line(kTextLineSize, '\0');
            // The letters start 7 further on with each line, at A, H and O for the first three, so
            // lines that are swapped or repeated do not compare equal.
            for (int b = 0; b < kTextLineSize; ++b) line[std::size_t(b)] = char('A' + (i * 7 + b) % 26);
            s += line + std::string(kTextExtraSize, extra);
        }
        return s;
    }
    // The header in memory, as opposed to the one in HS01.TMP. A restore has to renew both, so
    // tests compare this as well as the file.
    static std::string LiveHeader() {
        return std::string(reinterpret_cast<const char*>(&TextBlockHeader), sizeof TextBlockHeader);
    }

    test::BoxRecorder boxes_;
};

// Flags 0x109 with a selection: the head marker, a section per part (y the
// bytes that follow, value the part's flag with 0x80), and 18 limit bytes.
TEST_F(UndoStoreTest, LevelBytesOfLayerTextStoreAndLimitsWithASelection) {
    CurrentLayer = 2;
    const std::vector<TVectorRecord> layer = {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)};
    Layer(2, layer);
    const std::string header = TextStore(0, 'x');
    WriteAll(RunPath("HS01.TMP"), header);
    const TExtent2D limits = Extent(10, 20, 300, 200);
    LayoutLimits = limits;
    SelectionPresent = 1;
    const std::string selection = Pack(Contour(3, 50));
    WriteAll(RunPath("VekAR1.TMP"), selection);

    ASSERT_TRUE(SaveUndoState(0x109));
    // The first number of a section marker tells what the section holds: the layer's own number
    // for a layer (2.0 here), -2 for the text store and -4 for the limits. The head has -1 there.
    // The selection adds 0x80 to the flags, 0x109 becoming 0x189, but no section, since 0x109 does
    // not ask for its records.
    EXPECT_EQ(LevelBytes(UndoStack[0]),
              Hex("80 000080BF 01000000 0080C443") +                        // head: -1, 1, 0x189
                  Hex("80 00000040 1A000000 00000143") + Pack(layer) +      // layer 2: 26 bytes, 0x81
                  Hex("80 000000C0 7B010000 00000843") + header +           // text store: 379, 0x88
                  Hex("80 000080C0 12000000 0000C043") + BytesOf(limits));  // limits: 18, 0x180

    // Undo brings all three back, the limits into the view window too, and
    // the selection flag as it was at the push.
    Layer(2, Contour(5, 9));
    const std::string threeLines = TextStore(3, 'x');
    // The three-line store and the cleared selection flag are what the undo finds, so they become
    // the redo level that is checked further down.
    WriteAll(RunPath("HS01.TMP"), threeLines);
    LayoutLimits = Extent(0, 0, 1, 1);
    SelectionPresent = 0;
    ASSERT_TRUE(RestoreUndoState(0));
    EXPECT_EQ(LayerBytes(2), Pack(layer));
    EXPECT_EQ(File("HS01.TMP"), header);
    EXPECT_EQ(LiveHeader(), header);
    EXPECT_EQ(BytesOf(LayoutLimits), BytesOf(limits));
    EXPECT_EQ(gViewWindows, std::vector<std::string>{BytesOf(limits)});
    EXPECT_EQ(SelectionPresent, 1);
    // Nothing was restored here: the level has no selection section and the test did not touch the
    // file after the push. Only the flag had to come back.
    EXPECT_EQ(File("VekAR1.TMP"), selection);
    EXPECT_EQ(CurrentCommand, 2);

    // Redo gives the change back; the text lines come without their extra blocks.
    ASSERT_TRUE(RestoreUndoState(1));
    // The redo level was filled by the undo itself, just before it overwrote the layer, the text
    // store and the limits.
    EXPECT_EQ(LayerBytes(2), Pack(Contour(5, 9)));
    EXPECT_EQ(File("HS01.TMP"), TextStore(3, '\0'));
    EXPECT_EQ(BytesOf(LayoutLimits), BytesOf(Extent(0, 0, 1, 1)));
    // The flag was 0 when the undo built the redo level, so redo takes it back from 1 to 0.
    EXPECT_EQ(SelectionPresent, 0);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// The text store keeps the header and each line's 160-byte record; a
// restore writes each line with a cleared extra block.
TEST_F(UndoStoreTest, TextStoreOfNoLineAndOfThreeLines) {
    struct Case {
        int lines;
        const char* marker;  // the section's marker
    };
    // The length in the marker is the header's 379 bytes plus 160 for each line: 0x17B is 379 with
    // no line, and 0x35B is 379 + 3 * 160 = 859 with three.
    for (const Case& c : {Case{0, "80 000000C0 7B010000 00000041"}, Case{3, "80 000000C0 5B030000 00000041"}}) {
        SCOPED_TRACE(c.lines);
        AllocUndoStacks();
        const std::string store = TextStore(c.lines, 'x');
        WriteAll(RunPath("HS01.TMP"), store);
        ASSERT_TRUE(SaveUndoState(kUndoTextStore));
        std::string lines;
        // Steps through the store by whole slots but takes only the line record from each, because
        // the extra block of a slot is not kept in the level.
        for (int i = 0; i < c.lines; ++i)
            lines += store.substr(std::size_t(kTextHeaderSize + i * kTextSlotSize), std::size_t(kTextLineSize));
        EXPECT_EQ(LevelBytes(UndoStack[0]), Hex("80 000080BF 01000000 00000041") + Hex(c.marker) +
                                                store.substr(0, kTextHeaderSize) + lines);

        // Spoils both the file and the header in memory. The wrong count of 77 must not steer the
        // restore, which has to take the number of lines from the level.
        WriteAll(RunPath("HS01.TMP"), "no store");
        TextBlockHeader = TTextBlockHeader{};
        TextBlockHeader.lineCount = 77;
        ASSERT_TRUE(RestoreUndoState(0));
        EXPECT_EQ(File("HS01.TMP"), TextStore(c.lines, '\0'));
        EXPECT_EQ(LiveHeader(), store.substr(0, kTextHeaderSize));
    }
}

// The cases run one after another in a single fixture, and the loop at the end resets the state
// they share before each of them.
TEST_F(UndoStoreTest, EdgeCases) {
    const std::string nothing = MessageText(kMsgNothingToUndo, -kMessageTextLength);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"eighteen pushes, then undo: 17 undos, the 18th says there is nothing",
         [&] {
             // Push i keeps a contour of i + 2 points, 2 up to 19. The eighteenth push drops the
             // oldest level, the one with 2 points, so the undos below run from i = 17 down to 1.
             for (int i = 0; i < 18; ++i) {
                 Layer(0, Contour(i + 2, 0));
                 EXPECT_TRUE(SaveUndoState(kUndoCurrentLayer));
             }
             Layer(0, Contour(40, 0));
             for (int i = 17; i >= 1; --i) {
                 ASSERT_TRUE(RestoreUndoState(0)) << i;
                 EXPECT_EQ(LayerBytes(0), Pack(Contour(i + 2, 0))) << i;
             }
             EXPECT_TRUE(boxes_.Boxes().empty());
             EXPECT_FALSE(RestoreUndoState(0));
             EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{nothing});
             // The refused undo leaves the layer as the last good one made it, with 3 points.
             EXPECT_EQ(LayerBytes(0), Pack(Contour(3, 0)));
         }},
        {"levels above a marked one dropped: the marked level is newest; a mark pushed off drops every level",
         [&] {
             Layer(0, Contour(2, 0));
             SaveUndoState(kUndoCurrentLayer);
             Layer(0, Contour(3, 0));
             SaveUndoState(kUndoCurrentLayer);
             // The mark names the level that keeps 3 points. It is never 0 for an existing level,
             // because 0 is the answer for an empty stack, as checked further down.
             const u64 mark = NewestUndoLevelMark();
             ASSERT_NE(mark, 0u);
             for (int i = 4; i < 7; ++i) {
                 Layer(0, Contour(i, 0));
                 SaveUndoState(kUndoCurrentLayer);
             }
             Layer(0, Contour(9, 0));
             // Drops the three levels pushed after the mark, those of 4, 5 and 6 points, but not
             // the marked one, so the next undo gives 3 points and the one after it 2.
             DropUndoLevelsAbove(mark);
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(LayerBytes(0), Pack(Contour(3, 0)));
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(LayerBytes(0), Pack(Contour(2, 0)));
             EXPECT_EQ(NewestUndoLevelMark(), 0u);
             SaveUndoState(kUndoCurrentLayer);
             const u64 gone = NewestUndoLevelMark();
             // As many pushes as the stack has levels shift the marked one out. A mark that is no
             // longer found then empties the stack instead of leaving it as it was.
             for (int i = 0; i < kUndoLevels; ++i) SaveUndoState(kUndoCurrentLayer);
             DropUndoLevelsAbove(gone);
             EXPECT_EQ(NewestUndoLevelMark(), 0u);
             EXPECT_FALSE(RestoreUndoState(0));
         }},
        {"undo, a new push, then redo: the redo stack is empty",
         [&] {
             Layer(0, Contour(2, 0));
             SaveUndoState(kUndoCurrentLayer);
             Layer(0, Contour(3, 0));
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_FALSE(UndoLevelEmpty(RedoStack[0]));
             // A new push makes the undone change unreachable, so it empties the redo stack; the
             // redo that follows is refused and leaves the layer alone.
             SaveUndoState(kUndoCurrentLayer);
             EXPECT_FALSE(RestoreUndoState(1));
             EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{nothing});
             EXPECT_EQ(LayerBytes(0), Pack(Contour(2, 0)));
         }},
        {"flags 3 without a selection keep only the layer; undo clears the selection flag",
         [&] {
             Layer(0, Contour(2, 0));
             WriteAll(RunPath("VekAR1.TMP"), Pack(Contour(4, 7)));
             SaveUndoState(kUndoCurrentLayer | kUndoSelection);
             // Head marker, section marker and two records of 13 bytes each. With SelectionPresent
             // at 0 the selection part is skipped, even though the flags ask for it and the file
             // has records.
             EXPECT_EQ(UndoStack[0].size, 13 + 13 + 26);
             Layer(0, Contour(3, 0));
             SelectionPresent = 1;
             WriteAll(RunPath("VekAR1.TMP"), Pack(Contour(5, 7)));
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(LayerBytes(0), Pack(Contour(2, 0)));
             // Without a selection section the file stays as the undo found it, and only the flag
             // goes back to its value at the push.
             EXPECT_EQ(File("VekAR1.TMP"), Pack(Contour(5, 7)));
             EXPECT_EQ(SelectionPresent, 0);
             // A level without any section leaves the flag alone.
             SaveUndoState(kUndoSelection);
             EXPECT_EQ(UndoStack[0].size, 13);
             SelectionPresent = 1;
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(SelectionPresent, 1);
         }},
        {"a selection comes back with its layer made current",
         [&] {
             CurrentLayer = 3;
             SelectionPresent = 1;
             Layer(3, Contour(2, 0));
             WriteAll(RunPath("VekAR1.TMP"), Pack(Contour(4, 7)));
             SaveUndoState(kUndoCurrentLayer | kUndoSelection);
             // Moves away from layer 3 before the undo, which therefore has to write to the layer
             // named in the section and not to the one that is current at that moment.
             CurrentLayer = 0;
             SelectionPresent = 0;
             Layer(3, Contour(6, 0));
             WriteAll(RunPath("VekAR1.TMP"), "");
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(LayerBytes(3), Pack(Contour(2, 0)));
             EXPECT_EQ(File("VekAR1.TMP"), Pack(Contour(4, 7)));
             EXPECT_EQ(SelectionPresent, 1);
             EXPECT_EQ(CurrentLayer, 3);
             EXPECT_EQ(gLayerButtons, std::vector<i16>{3});
         }},
        {"a push at the capacity limit is refused with two red strip lines and the error sound",
         [&] {
             Layer(0, Contour(2, 0));
             SaveUndoState(kUndoCurrentLayer);
             SaveUndoState(kUndoCurrentLayer);
             ASSERT_TRUE(RestoreUndoState(0));
             // Two pushes and one undo leave one level on each stack, so the refused push can be
             // checked against both.
             const i32 undoSize = UndoStack[0].size, redoSize = RedoStack[0].size;
             const std::size_t beeps = Backend().Beeps().size();
             // 20,164,922 records and a marker stay below 262,144,000 bytes.
             LayerRecordCounts[0] = 20164922;
             EXPECT_TRUE(CheckUndoCapacity(kUndoCurrentLayer));
             LayerRecordCounts[0] = 20164923;
             EXPECT_FALSE(SaveUndoState(kUndoCurrentLayer));
             // The refusal has to come before either stack is touched: no level moves down to make
             // room, and the redo level is not dropped as it would be by a push that succeeds.
             EXPECT_EQ(UndoStack[0].size, undoSize);
             EXPECT_FALSE(UndoLevelEmpty(UndoStack[0]));
             EXPECT_TRUE(UndoLevelEmpty(UndoStack[1]));
             EXPECT_EQ(RedoStack[0].size, redoSize);
             using Line = std::tuple<int, std::string, int, int>;
             EXPECT_EQ(gStripLines, (std::vector<Line>{{0, "Too little storage capacity for data back-up.", 261, 12},
                                                       {1, "UnDo is not available!", 261, 12}}));
             EXPECT_EQ(Backend().Beeps().size(), beeps + 1);
         }},
        {"an empty layer is a section of size 0 and comes back empty",
         [&] {
             Layer(0, {});
             SaveUndoState(kUndoCurrentLayer);
             // No selection is present, so the head's flags are a plain 1.0 without 0x80. The
             // section's first zero is the layer number, the second its length.
             EXPECT_EQ(LevelBytes(UndoStack[0]),
                       Hex("80 000080BF 01000000 0000803F") + Hex("80 00000000 00000000 0000803F"));
             Layer(0, Contour(3, 0));
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_TRUE(Exists(RunPath("Layer0.TMP")));
             EXPECT_EQ(LayerBytes(0), "");
         }},
        {"undo of the relief object layer erases the relief object copies",
         [&] {
             NewParamBlock();
             const i16 reliefLayer = 5;
             // The relief object layer is not fixed: the store reads its number as 16 bits from
             // the parameter block, so the push below keeps layer 5 although layer 0 is current.
             std::memcpy(ParamBlock + ParamRecordOffset(3) + 88, &reliefLayer, 2);
             Layer(5, Contour(2, 0));
             SaveUndoState(kUndoReliefObjects);
             Layer(5, Contour(4, 0));
             for (const char* f : {"RO12.TMR", "ROSICH.TMR", "RELAR0.TMR"}) WriteAll(RunPath(f), "relief");
             ASSERT_TRUE(RestoreUndoState(0));
             EXPECT_EQ(LayerBytes(5), Pack(Contour(2, 0)));
             EXPECT_FALSE(Exists(RunPath("RO12.TMR")));
             EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
             // RELAR0.TMR has the same extension but is not one of the object copies, so the undo
             // must leave it in place.
             EXPECT_TRUE(Exists(RunPath("RELAR0.TMR")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh stacks for each case; levels left by the one before would otherwise answer an undo
        // that is expected to find nothing.
        AllocUndoStacks();
        boxes_.Clear();
        gStripLines.clear();
        gLayerButtons.clear();
        SelectionPresent = 0;
        CurrentLayer = 0;
        // Layer numbers run from 0 to LayerCount inclusive, hence the <= here and in the test
        // below.
        for (int n = 0; n <= LayerCount; ++n) Layer(n, {});
        WriteAll(RunPath("VekAR1.TMP"), "");
        c.run();
    }
}

// A read of the current layer fails inside its section: the section keeps
// what was read and says so, and every later part of the level comes back
// whole (the layer too, from the all-layers part).
TEST_F(UndoStoreTest, AFailedReadInTheCurrentLayerLeavesTheOtherPartsIntact) {
    CurrentLayer = 1;
    // Each layer gets its own length and contour, so a section restored into the wrong layer is
    // noticed.
    for (int n = 0; n <= LayerCount; ++n) Layer(n, Contour(2 + n, f32(n)));
    Layer(1, Contour(6000, 1));  // 78,000 bytes: two chunks
    const std::string store = TextStore(3, '\0');
    WriteAll(RunPath("HS01.TMP"), store);
    const TExtent2D limits = Extent(5, 5, 95, 45);
    LayoutLimits = limits;
    std::vector<std::string> layers;
    for (int n = 0; n <= LayerCount; ++n) layers.push_back(LayerBytes(n));

    // The second read of Layer1.TMP fails, and only once. The first chunk of 65,000 bytes is
    // already in the level, the remaining 13,000 are lost, and the all-layers part can later read
    // the same file in full.
    faults::FailOperation("Layer1.TMP", 2, EIO, faults::Op::Read, 1);
    // The push still succeeds; the failure is reported through CamError alone.
    ASSERT_TRUE(SaveUndoState(kUndoCurrentLayer | kUndoAllLayers | kUndoTextStore | kUndoLayoutLimits));
    faults::ClearFaults();
    EXPECT_EQ(CamError, kErrBlock);
    TUndoMarker first;
    // Skips the 13-byte head to reach the marker of the first section, the current layer.
    UndoLevelSeek(UndoStack[0], 13);
    ASSERT_EQ(UndoLevelRead(UndoStack[0], &first, 13), 13);
    // The marker must give the 65,000 bytes really kept, not the planned 78,000. Otherwise a
    // restore would take the first 13,000 bytes of the following sections for layer data and lose
    // its place in the level.
    EXPECT_EQ(UndoMarkerBytes(first), 65000);
    // Cleared so that the check at the end speaks for the restore alone.
    CamError = 0;

    for (int n = 0; n <= LayerCount; ++n) Layer(n, Contour(1, 0));
    WriteAll(RunPath("HS01.TMP"), TextStore(1, '\0'));
    LayoutLimits = Extent(0, 0, 1, 1);
    ASSERT_TRUE(RestoreUndoState(0));
    // Layer 1 is written twice: first cut off at 65,000 bytes from its own section, then whole
    // from the all-layers part. That part has to come later in the level, or the short copy would
    // win.
    for (int n = 0; n <= LayerCount; ++n) EXPECT_EQ(LayerBytes(n), layers[std::size_t(n)]) << n;
    EXPECT_EQ(File("HS01.TMP"), store);
    EXPECT_EQ(BytesOf(LayoutLimits), BytesOf(limits));
    EXPECT_EQ(CamError, 0);
}

}  // namespace
}  // namespace quor
