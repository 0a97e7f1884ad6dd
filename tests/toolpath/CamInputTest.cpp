#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CamInput.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathParams.h"
#include "toolpath/ToolpathFixture.h"
#include "ui/ParamDialog.h"

using namespace quor;

namespace {

// What the installed services saw.
bool gSelection = false;
std::vector<std::string> gInfoLines;
std::vector<std::string> gLaidOut;
int gPickedLayer = -1;
int gButtonAnswer = 0;
int gButtonAsked = 0;
std::vector<int> gUndo;

// A work-layer file: a header for block n, the given points, maybe an end.
std::vector<TVectorRecord> WorkLayer(u16 n, std::vector<TVectorRecord> pts, bool withEnd) {
    TToolRecord tool{};
    tool.Nam = "T" + std::to_string(n);
    TPathHeader h;
    BuildPathHeader(n, tool, h, kPathKindEngraving);
    std::vector<TVectorRecord> r(h.rec, h.rec + kPathHeaderRecords);
    r.insert(r.end(), pts.begin(), pts.end());
    if (withEnd) r.push_back(h[12]);
    return r;
}

class CamInput : public fake::ToolpathTest {
protected:
    void SetUp() override {
        fake::ToolpathTest::SetUp();
        gSelection = false;
        gInfoLines.clear();
        gLaidOut.clear();
        gPickedLayer = -1;
        gButtonAnswer = 0;
        gButtonAsked = 0;
        gUndo.clear();
        TCamInputServices& s = CamInputServices;
        s.selectionPresent = [] { return gSelection; };
        s.setSelectionPresent = [](bool b) { gSelection = b; };
        s.showInfoLine = [](int, const std::string& t, i16, i16) { gInfoLines.push_back(t); };
        // One record per laid-out line: a point at x = its first character.
        s.textLineToVectors = [](const u8*, const u8* line, i32 ch, i16) {
            gLaidOut.emplace_back(reinterpret_cast<const char*>(line + 58), line[57]);
            const TVectorRecord r = MakeRecord(12, f32(line[58]), 0.0f, 1.0f);
            ChannelBlockWrite(ch, &r, 1);
        };
        s.pickLayer = [](int, int& layer) {
            layer = gPickedLayer;
            return gPickedLayer >= 0;
        };
        s.buttonMessageBox = [](const std::string&, const std::string&, const std::string*, const std::string*) {
            ++gButtonAsked;
            return gButtonAnswer;
        };
        s.saveUndoLayer = [](int layer) { gUndo.push_back(layer); };
    }

    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& recs) {
        std::string b(recs.size() * 13, '\0');
        if (!recs.empty()) std::memcpy(b.data(), recs.data(), b.size());
        WriteAll(RunPath(name), b);
    }
    std::vector<TVectorRecord> Records(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> r(b.size() / 13);
        if (!r.empty()) std::memcpy(r.data(), b.data(), r.size() * 13);
        return r;
    }
    // A text store of (layer, text) lines.
    void WriteTextStore(const std::vector<std::pair<u16, std::string>>& lines) {
        std::string b(379, '\0');
        const i16 count = i16(lines.size());
        std::memcpy(b.data() + 35, &count, 2);
        for (const auto& [layer, text] : lines) {
            std::string slot(219, '\0');
            slot[57] = char(text.size());
            std::memcpy(slot.data() + 58, text.data(), text.size());
            std::memcpy(slot.data() + 158, &layer, 2);
            b += slot;
        }
        WriteAll(RunPath(kTextStoreFile), b);
    }
    // Block numbers of the blocks of a gathered file, with their counts checked.
    std::vector<int> Blocks(const std::vector<TVectorRecord>& r) {
        std::vector<int> numbers;
        std::size_t i = 0;
        for (int guard = 0; i < r.size() && guard < 64; ++guard) {
            EXPECT_EQ(r[i].kind, kKindExtentMin);
            const i32 count = RecordInt(r[i]);
            EXPECT_GE(count, kPathBlockRecords);
            if (count < kPathBlockRecords || i + std::size_t(count) > r.size()) break;
            numbers.push_back(RecordInt(r[i + 3]));
            EXPECT_EQ(r[i + std::size_t(count) - 1].kind, kKindBlockEnd);
            i += std::size_t(count);
        }
        EXPECT_EQ(i, r.size());
        return numbers;
    }
};

TEST_F(CamInput, LayerWithTextsTurnsPenUpLinesIntoMovesAndAddsTexts) {
    WriteRecords("Layer2.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0, -10000.0f), MakeRecord(10, 2, 0, -9999.0f),
                                MakeRecord(10, 3, 0, -20000.0f), MakeRecord(12, 4, 0, 0.5f)});
    WriteTextStore({{2, "AB"}, {1, "X"}, {2, ""}, {2, "C"}});
    CamError = 1011;  // cleared at the start
    LayerWithTextsToFile(kCamInputFile, 2);
    EXPECT_EQ(CamError, 0);
    const std::vector<TVectorRecord> r = Records(kCamInputFile);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[1].kind, 11);
    EXPECT_EQ(+r[1].value, 0.0f);
    EXPECT_EQ(r[2].kind, 10);
    EXPECT_EQ(+r[2].value, -9999.0f);
    EXPECT_EQ(r[3].kind, 11);
    EXPECT_EQ(r[4].kind, 12);
    EXPECT_EQ(gLaidOut, (std::vector<std::string>{"AB", "C"}));
    EXPECT_EQ(+r[5].x, f32('A'));
    EXPECT_EQ(+r[6].x, f32('C'));
}

TEST_F(CamInput, LayerWithTextsCopiesLargeLayersInBlocks) {
    std::vector<TVectorRecord> big;
    for (int i = 0; i < 12345; ++i) big.push_back(MakeRecord(i % 2 ? 10 : 11, f32(i), 0, i % 3 ? 0.0f : -10000.0f));
    WriteRecords("Layer0.TMP", big);
    LayerWithTextsToFile(kCamInputFile, 0);
    const std::vector<TVectorRecord> r = Records(kCamInputFile);
    ASSERT_EQ(r.size(), big.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        const bool penUp = big[i].kind == 10 && big[i].value <= -10000.0f;
        ASSERT_EQ(r[i].kind, penUp ? 11 : big[i].kind) << i;
        ASSERT_EQ(+r[i].x, +big[i].x) << i;
    }
}

TEST_F(CamInput, PrepareCamInputChoosesSelectionOrLayer) {
    WriteRecords("Layer0.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1), MakeRecord(10, 2, 0)});
    // A selection of one record is not used.
    WriteRecords(kCamInputFile, {MakeRecord(11, 5, 5)});
    gSelection = true;
    EXPECT_EQ(PrepareCamInput(), 3);
    EXPECT_FALSE(gSelection);
    EXPECT_TRUE(gInfoLines.empty());
    EXPECT_EQ(CamError, 0);

    // A selection of two records is.
    WriteRecords(kCamInputFile, {MakeRecord(11, 5, 5), MakeRecord(10, 6, 6)});
    gSelection = true;
    EXPECT_EQ(PrepareCamInput(), 2);
    EXPECT_TRUE(gSelection);
    EXPECT_EQ(gInfoLines, (std::vector<std::string>{"Working on the selection"}));
    EXPECT_EQ(+Records(kCamInputFile)[0].x, 5.0f);
}

TEST_F(CamInput, PrepareCamInputOnTextsOnlyOrNothing) {
    WriteTextStore({{0, "Q"}});
    EXPECT_EQ(PrepareCamInput(), 1);  // a single text record is too little
    EXPECT_EQ(CamError, 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "QUOR");
    EXPECT_EQ(Boxes()[0].text, "No data to work on");

    Restart();
    WriteTextStore({{0, "Q"}, {0, "R"}});
    EXPECT_EQ(PrepareCamInput(), 2);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(+Records(kCamInputFile)[1].x, f32('R'));

    Restart();
    WriteTextStore({});
    EXPECT_EQ(PrepareCamInput(), 0);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(CamInput, WriteLayersOrderAndBlockCompletion) {
    for (u16 n = 0; n < 16; ++n)
        WriteRecords(fake::WLayerName(n), WorkLayer(n, {MakeRecord(11, f32(n), -1), MakeRecord(10, 2 * f32(n), 3)}, n % 2));
    WriteLayersToFile("OUT.TMP", 0x11);
    const std::vector<TVectorRecord> r = Records("OUT.TMP");
    EXPECT_EQ(Blocks(r), (std::vector<int>{15, 14, 13, 12, 11, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10}));
    // Each block is 12 + 2 + 1 records, whether or not its file had an end.
    EXPECT_EQ(r.size(), 16u * 15u);
    // The block of work layer 5 (sixth): extent over its points.
    const TVectorRecord* b = &r[5 * 15];
    EXPECT_EQ(RecordInt(b[3]), 9);
    EXPECT_EQ(+b[0].x, 9.0f);
    EXPECT_EQ(+b[0].y, -1.0f);
    EXPECT_EQ(+b[1].x, 18.0f);
    EXPECT_EQ(+b[1].y, 3.0f);
    EXPECT_EQ(+b[1].value, 9.0f);
    EXPECT_EQ(+b[3].y, -1.0f);

    // Ascending, family 2, no special place for layer 10.
    WriteRecords(fake::PLayerName(10), WorkLayer(10, {MakeRecord(12, 1, 1, 0.2f)}, false));
    WriteRecords(fake::PLayerName(3), WorkLayer(3, {MakeRecord(12, 1, 1, 0.2f)}, false));
    WriteLayersToFile("OUT2.TMP", 0x0A);
    EXPECT_EQ(Blocks(Records("OUT2.TMP")), (std::vector<int>{3, 10}));
    // A family that names no files writes nothing.
    WriteLayersToFile("OUT3.TMP", 0x03);
    EXPECT_TRUE(Records("OUT3.TMP").empty());
}

TEST_F(CamInput, WriteLayersSkipsBareHeadersAndKeepsOneEndRecord) {
    WriteRecords(fake::WLayerName(1), WorkLayer(1, {}, false));  // 12 records: left out
    WriteRecords(fake::WLayerName(2), WorkLayer(2, {}, true));   // header and end
    std::vector<TVectorRecord> earlier = WorkLayer(9, {MakeRecord(11, 0, 0)}, true);
    SetRecordInt(earlier[0], 14);
    WriteRecords("OUT.TMP", earlier);
    WriteLayersToFile("OUT.TMP", 0x81 | kLayersKeepView);
    const std::vector<TVectorRecord> r = Records("OUT.TMP");
    EXPECT_EQ(Blocks(r), (std::vector<int>{9, 2}));
    ASSERT_EQ(r.size(), 14u + 13u);
    const TVectorRecord* b = &r[14];
    EXPECT_EQ(RecordInt(b[0]), 13);
    EXPECT_EQ(+b[0].x, 10000.0f);
    EXPECT_EQ(+b[1].x, -10000.0f);
    EXPECT_EQ(b[12].kind, kKindBlockEnd);
}

TEST_F(CamInput, WriteLayersKeepsAPendingError) {
    WriteRecords(fake::WLayerName(4), WorkLayer(4, {MakeRecord(11, 0, 0)}, false));
    WriteRecords(fake::WLayerName(5), WorkLayer(5, {MakeRecord(11, 0, 0)}, false));

    CamError = 1011;  // an earlier write failed
    WriteLayersToFile("OUT.TMP", 0x01);
    EXPECT_EQ(CamError, 1011);
    EXPECT_EQ(Blocks(Records("OUT.TMP")), (std::vector<int>{5, 4}));

    CamError = 0;
    faults::SetFakeDiskFree(100 * 1024 * 1024);  // below the 500 MB margin
    WriteLayersToFile("OUT.TMP", 0x01);
    EXPECT_EQ(CamError, 1200);
    EXPECT_TRUE(Records("OUT.TMP").empty());
    // The space check's own box per layer.
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Disk space too small!", "Disk space too small!"}));
}

TEST_F(CamInput, WriteLayersLeavesAHalfWrittenBlockOutAndReportsIt) {
    for (u16 n = 3; n <= 5; ++n)
        WriteRecords(fake::WLayerName(n), WorkLayer(n, {MakeRecord(11, f32(n), 0), MakeRecord(10, 1, 1)}, false));
    // Writes to the output: block 5, its header, its end record; then the
    // block of work layer 4 fails on a full disk.
    faults::FailOperation("OUT.TMP", 4, ENOSPC, faults::Op::Write);
    WriteLayersToFile("OUT.TMP", 0x01 | kLayersKeepView);
    // The failure stays pending through the later layer that found room.
    EXPECT_EQ(CamError, 1011);
    // Layer 4 left nothing behind: the blocks that arrived walk cleanly.
    EXPECT_EQ(Blocks(Records("OUT.TMP")), (std::vector<int>{5, 3}));
    EXPECT_EQ(Records("OUT.TMP").size(), 2u * 15u);
    const std::vector<std::string> log = fake::LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "#0000 : IOResult 101");

    // The reporter then tells the user and clears the file code.
    ReportCamError();
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{" File-Error IOResult=1011"}));
    EXPECT_EQ(CamError, 0);
}

TEST_F(CamInput, TextLayerLastFlagFollowsRecord7) {
    TPathParams p{};
    p.AZ = 0;
    WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    EXPECT_EQ(TextLayerLastFlag(), 0x10);
    p.AZ = 1;
    WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p));
    EXPECT_EQ(TextLayerLastFlag(), 0);
}

TEST_F(CamInput, TakeOverAppendsOrReplacesByAnswer) {
    // Nothing to take over.
    TakeOverWorkLayers(1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "No data to work on");

    WriteRecords(fake::WLayerName(0), WorkLayer(0, {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)}, false));
    // Into an empty layer: no question, appended at once.
    gPickedLayer = 3;
    TakeOverWorkLayers(1);
    EXPECT_EQ(gButtonAsked, 0);
    EXPECT_EQ(Records("Layer3.TMP").size(), 15u);
    EXPECT_EQ(LayerRecordCounts[3], 15);
    EXPECT_EQ(gUndo, (std::vector<int>{3}));

    // Into a layer with data: the answer decides.
    gButtonAnswer = 1;
    TakeOverWorkLayers(1);
    EXPECT_EQ(Records("Layer3.TMP").size(), 30u);
    gButtonAnswer = 2;
    TakeOverWorkLayers(1);
    EXPECT_EQ(Records("Layer3.TMP").size(), 15u);
    gButtonAnswer = 3;
    TakeOverWorkLayers(1);
    EXPECT_EQ(Records("Layer3.TMP").size(), 15u);
    EXPECT_EQ(gButtonAsked, 3);
    // Cancelled pick: nothing happens.
    gPickedLayer = -1;
    TakeOverWorkLayers(1);
    EXPECT_EQ(gButtonAsked, 3);
}

// The program's wiring gives the take-over the toolkit's layer chooser and
// three-button box.
class CamInputWired : public test::HeadlessTest {
protected:
    std::size_t FileRecords(const std::string& name) const { return ReadAll(RunPath(name)).size() / 13; }
};

TEST_F(CamInputWired, TakeOverAsksThroughTheToolkit) {
    const std::vector<TVectorRecord> layer = WorkLayer(0, {MakeRecord(11, 0, 0), MakeRecord(10, 1, 1)}, false);
    std::string bytes(layer.size() * 13, '\0');
    std::memcpy(bytes.data(), layer.data(), bytes.size());
    WriteAll(RunPath(fake::WLayerName(0)), bytes);

    // The wired layer chooser: cancelled with the right button nothing is
    // written; layer 3 clicked takes the work layers over.
    const TLayerChoiceLayout chooser = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    const TButtonRec& entry = chooser.entries[3];
    const std::string at = std::to_string((entry.left + entry.right) / 2) + " " + std::to_string(entry.top + 10);
    Script("polls 20\ndown right 5 5\npolls 3\nup right 5 5\n");
    TakeOverWorkLayers(1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(FileRecords("Layer3.TMP"), 0u);

    Script("polls 20\ndown left " + at + "\npolls 3\nup left " + at + "\n");
    TakeOverWorkLayers(1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    ASSERT_EQ(FileRecords("Layer3.TMP"), 15u);
    // Layer 3 has data now: the box asks (and takes the Esc), which keeps
    // the layer as it is.
    Script("polls 20\nkey Esc\n");
    TakeOverWorkLayers(1);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(FileRecords("Layer3.TMP"), 15u);
}

}  // namespace
