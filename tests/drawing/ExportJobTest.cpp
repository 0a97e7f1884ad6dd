// The job file of the export preparation: what each kind of layer puts into
// it (read back by the path-block and NC readers), the tool box, the milling
// services and their arguments, serial numbers and the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Wiring.h"
#include "drawing/DrawingFixture.h"
#include "drawing/ExportJob.h"
#include "drawing/SelectionState.h"
#include "fonts/TextLayoutSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcContext.h"
#include "foundation/files/LayerColors.h"
#include "platform/HeadlessBackend.h"
#include "nc/NcOutput.h"
#include "support/Recorders.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

// What the fakes saw.
struct PassCall {
    // Owned copies, because the service is handed string views that need not outlive the call.
    std::string input, boundary, output;
    TPassParams p;
    // Counted during the call, since the input is a work file whose name is used again:
    // VekAR10.TMP is the input for one mark and the output for another.
    size_t inputRecords;
};
// The fakes capture nothing and record into these file-level variables. They outlive a test, so
// SetUp has to clear them.
std::vector<PassCall> passCalls;
std::vector<i16> boxAnswers;  // consumed front first; 0 when empty
std::vector<std::string> boxTexts;
// The station that the chooseTool fake writes into the tool slot.
i16 chosenStation = 0;
size_t thinnedRecords = 0;
struct HoleCall {
    int kind;
    // One shape for three services: a to d take the service's own arguments in order, r alone for
    // ptBohrun, r, turn and fin for ptSpirbo, and t, r, o and m for ptSenkun. Places without an
    // argument stay 0.
    f32 x, y, a, b, c, d, toolRadius;
};
std::vector<HoleCall> holeCalls;
// The answer of the readPropertyValues fake, whatever value it is asked about.
TDrillProperty property;
Records shownRecords;
// One entry for each call that brings records, not one for each record.
std::vector<i16> shownColours;
int shownFlushes = 0;

// Appends to the output file, so the passes of several contours add up there as long as the file
// is not emptied in between. The kind 12 record in second place is how a test tells passes from a
// raw contour, which goes on with kind 10.
void WritePassOutput(std::string_view output) {
    Records out = ReadRecords(std::string(output));
    out.push_back(MakeRecord(11, 1, 1, 0));
    out.push_back(MakeRecord(12, 2, 2, 0.5f));
    WriteRecords(std::string(output), out);
}

// Replaces VekAR2.TMP by a two-record hole. The value 2 of its second record is what the property
// test later looks for in the job.
void WriteHole() { WriteRecords("VekAR2.TMP", {MakeRecord(11, 7, 7, 0), MakeRecord(12, 7, 7, 2)}); }

// Replaces the services that PrepareExportJob calls by recording fakes and works on real files in
// the run folder. A test writes its layer files and text lines, adjusts tools with SetTool and
// then calls Run, which leaves the finished job in job_ for the checks. Whatever a test changes in
// the services has to be set before Run.
class ExportJob : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        passCalls.clear();
        boxAnswers.clear();
        boxTexts.clear();
        holeCalls.clear();
        chosenStation = 0;
        thinnedRecords = 0;
        property = {};
        // With an empty text store a job holds nothing but the layer's vectors, unless the test
        // writes lines of its own.
        WriteTextStore({});
        // The layout reaches from (0, 0) to (100, 50); tests place contours and text inside or
        // beyond it on purpose.
        LayoutLimits = {{1, 0, 0}, {5, 100, 50}};
        // The stored table is read first, so that SetTool changes a few fields and writes the
        // others back as they were.
        ReadParamRecord(kToolTableRecord, &tools_, sizeof tools_);
        // Slots go with layer numbers. Tools 1 and 3 share station 1 and have the same tip, which
        // is no conflict; tool 2 has station 0, which counts as having none.
        SetTool(1, 1, 0.5f);
        SetTool(2, 0, 0.5f);
        SetTool(3, 1, 0.5f);
        ExportJobServices.buildMachiningPasses = [](std::string_view in, std::string_view bound,
                                                    std::string_view out, const TPassParams& p) {
            passCalls.push_back({std::string(in), std::string(bound), std::string(out), p,
                                 ReadRecords(std::string(in)).size()});
            WritePassOutput(out);
        };
        // Copies the file unthinned and notes its length, so a test can see whether the whole
        // contour arrived.
        ExportJobServices.copyThinnedVectorFile = [](const std::string& s, const std::string& d, i16, f32, f32, f32,
                                                     f32) {
            const Records r = ReadRecords(s);
            thinnedRecords = r.size();
            WriteRecords(d, r);
        };
        ExportJobServices.toolBox = [](const std::string&, const std::string& text) {
            boxTexts.push_back(text);
            if (boxAnswers.empty()) return i16(0);
            const i16 a = boxAnswers.front();
            boxAnswers.erase(boxAnswers.begin());
            return a;
        };
        // Changes the caller's table at the index it was given and leaves the index alone;
        // returning true means a tool was chosen.
        ExportJobServices.chooseTool = [](const std::string&, TToolTable& t, i16& index) {
            t.slots[index].WSt = u16(chosenStation);
            return true;
        };
        ExportJobServices.readPropertyValues = [](f32) { return property; };
        ExportJobServices.holeForTool = [](f32 x, f32 y, const TToolRecord&, i16, f32 r, f32 w) {
            holeCalls.push_back({ptBohrun, x, y, r, 0, 0, 0, w});
            WriteHole();
            return true;
        };
        ExportJobServices.helicalBoreForTool = [](f32 x, f32 y, const TToolRecord&, i16, f32 r, f32 turn, u8 fin,
                                                  f32 w) {
            holeCalls.push_back({ptSpirbo, x, y, r, turn, f32(fin), 0, w});
            WriteHole();
            return true;
        };
        ExportJobServices.steppedHoleForTool = [](f32 x, f32 y, const TToolRecord&, i16, f32 t, f32 r, f32 o, f32 m,
                                                  f32 w) {
            holeCalls.push_back({ptSenkun, x, y, t, r, o, m, w});
            WriteHole();
            return true;
        };
        // An unset service makes the job fail with kJobServiceMissing, so even a service with no
        // result to check needs an empty body here.
        ExportJobServices.prepareHatchFile = [](const std::string&) {};
        ExportJobServices.showFailedContour = [](const std::string&) {};
        shownRecords.clear();
        shownColours.clear();
        shownFlushes = 0;
        ExportJobServices.showJobRecords = [](const TVectorRecord* r, i32 n, i16 colour) {
            // A null pointer is not an error but the request to draw what is still buffered, so it
            // is counted apart from the records.
            if (r == nullptr) {
                ++shownFlushes;
                return;
            }
            shownRecords.insert(shownRecords.end(), r, r + n);
            shownColours.push_back(colour);
        };
        // The width is the tip width (not the width at the depth).
        u8 param0[115] = {};
        // The record is read, changed in its last byte and written back, which keeps the other 114
        // bytes.
        ReadParamRecord(0, param0, 115);
        param0[114] = 0;
        WriteParamRecord(0, param0, 115);
        ExportJobServices.addHatchFill = [](const std::string&, i16, f32) {};
    }

    std::string LayerFile(int n) { return RunPath("Layer" + std::to_string(n) + ".TMP"); }
    // Stores the whole table at once, so the parameter file agrees with tools_ after the call. The
    // fixed depth 1.0 and step 0.5 come back in the milling test as passEndDepth and depthStep.
    void SetTool(int slot, u16 station, f32 tip) {
        TToolRecord& t = tools_.slots[slot];
        t.WSt = station;
        t.FrS = tip;
        t.FEt = 1.0f;
        t.Smx = 0.5f;
        t.Sof = 0.0f;
        WriteParamRecord(kToolTableRecord, &tools_, sizeof tools_);
    }
    void WriteTextStore(const std::vector<TTextLine>& lines) {
        TTextBlockHeader h = header_;
        WriteAll(RunPath("HS01.TMP"), StoreBytes(h, lines));
    }
    // The list is filled with end marks before the layers are copied in, so it ends right after
    // them, and with no layers it is an empty list. The job is read back after a failure too, so
    // job_ shows what this run left and not an earlier result.
    void Run(std::initializer_list<u8> layers, bool generate = true, bool askStations = true) {
        TLayerList list;
        list.fill(kLayerListEnd);
        std::copy(layers.begin(), layers.end(), list.begin());
        PrepareExportJob("HS01.TMP", "VekAR1.TMP", list, generate, false, askStations);
        job_ = ReadRecords("VekAR1.TMP");
    }
    // Every block: its kind-1 count equals its records up to its kind 9.
    void ExpectBlockCounts() {
        for (size_t i = 0; i < job_.size(); ++i) {
            if (job_[i].kind != 1) continue;
            size_t end = i;
            while (end < job_.size() && job_[end].kind != 9) ++end;
            ASSERT_LT(end, job_.size()) << "block at " << i << " has no end";
            // Both ends count: a block from record 0 to a kind 9 at record 15 has to state 16.
            EXPECT_EQ(RecordInt(job_[i]), i32(end - i + 1)) << "block at " << i;
        }
    }
    // The extent of the block at i: the union of the limits and its drawn points.
    void ExpectBlockExtent(size_t i) {
        TExtent2D e = LayoutLimits;
        bool move = false;
        TVectorRecord pending{};
        for (size_t k = i + kPathHeaderRecords; k < job_.size() && job_[k].kind != 9; ++k) {
            const TVectorRecord& r = job_[k];
            // A move is held back until something is drawn from it. One that is followed by
            // another move, or by nothing, must not widen the expected extent.
            if (r.kind == 11) move = true, pending = r;
            if (r.kind == 10 || r.kind == 12) {
                if (move) WidenExtent(e, pending.x, pending.y);
                move = false;
                WidenExtent(e, r.x, r.y);
            }
        }
        // Record i holds the minimum and record i + 1 the maximum. The header may reach further
        // than the points but not less far. The plus hands gtest a value instead of a reference
        // into the record, which a packed field would not allow.
        EXPECT_LE(+job_[i].x, +e.min.x);
        EXPECT_LE(+job_[i].y, +e.min.y);
        EXPECT_GE(+job_[i + 1].x, +e.max.x);
        EXPECT_GE(+job_[i + 1].y, +e.max.y);
    }
    // Reads the job back the way the NC output does. Each call starts a new context, so counts do
    // not add up over several scans, and a reference from an earlier call is no longer valid.
    TNcExportContext& Scan() {
        ctx_ = std::make_unique<TNcExportContext>();
        ctx_->JobFile = "VekAR1.TMP";
        ScanJobFile(*ctx_);
        return *ctx_;
    }
    int CountKind(u8 kind) const {
        int n = 0;
        for (const auto& r : job_) n += r.kind == kind;
        return n;
    }

    TToolTable tools_{};
    Records job_;
    std::unique_ptr<TNcExportContext> ctx_;
};

// Five records, a move and four draws that end where it began. The move alone carries the mark in
// its value; 0 means an unmarked contour.
Records MarkedSquare(f32 x, f32 y, f32 s, f32 mark) {
    return {MakeRecord(11, x, y, mark), MakeRecord(10, x + s, y), MakeRecord(10, x + s, y + s),
            MakeRecord(10, x, y + s), MakeRecord(10, x, y)};
}

// A finished header for station 4, while slot 1 of the table has station 1. Finding 4 in the
// scanned job therefore proves that the layer's own header was kept.
Records ToolHeader(f32 tip) {
    TPathHeader h;
    TToolRecord t{};
    t.FrS = tip;
    t.WSt = 4;
    BuildPathHeader(7, t, h, kPathKindMilling);
    h[3].y = 9.0f;  // a value the copy keeps
    return Records(h.rec, h.rec + kPathHeaderRecords);
}

TEST_F(ExportJob, ReadyPathBlockIsCopiedWithItsChanges) {
    Records layer = ToolHeader(0.3f);
    // Set to a value other than 0 so that the check after the run can see the copy clear it.
    layer[5].y = 4.0f;  // kind 151
    layer = layer + Records{MakeRecord(11, 10, 10), MakeRecord(10, 20, 10), MakeRecord(255, 1, 1),
                            MakeRecord(10, 30, 30, -10000), MakeRecord(10, 40, 30)};
    WriteRecords(LayerFile(1), layer);
    WriteTextStore({TestLine("AB")});
    Run({1});
    ASSERT_EQ(CamError, 0);
    EXPECT_TRUE(HasToolHeader("VekAR1.TMP"));
    ASSERT_EQ(job_.size(), layer.size() - 1 + 1) << "255 dropped, end record added";
    EXPECT_EQ(+job_[5].y, 0.0f);
    // With kind 255 gone, the 12 header records, the move and one draw come first, which puts the
    // link at index 14.
    EXPECT_EQ(job_[14].kind, 11) << "pen-up link becomes a move";
    EXPECT_EQ(+job_[14].value, 0.0f);
    EXPECT_EQ(CountKind(255), 0);
    EXPECT_EQ(job_.back().kind, 9);
    ExpectBlockCounts();
    ExpectBlockExtent(0);
    EXPECT_EQ(Scan().JobToolCount, 1);
    EXPECT_EQ(ctx_->JobTools[0].WSt, 4);
}

TEST_F(ExportJob, ContoursAndTextLinesShareTheLayerBlock) {
    // The second square reaches x = 125 while the limits end at 100, so the block has to grow
    // beyond them.
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 5, 0) + MarkedSquare(120, 10, 5, 0));
    const std::vector<TTextLine> lines = {TestLine("AB", 76, 0, 30), TestLine("VA", 76, 0, 40)};
    WriteTextStore(lines);
    Run({1});
    ASSERT_EQ(CamError, 0);
    ExpectBlockCounts();
    ExpectBlockExtent(0);
    EXPECT_GE(+job_[1].x, 125.0f) << "the contour outside the limits widens the block";
    // The text vectors follow the contours, equal to the line laid out alone.
    Records text = LaidOut(lines[0]) + LaidOut(lines[1]);
    ASSERT_GE(job_.size(), kPathHeaderRecords + 10 + text.size() + 1);
    // The text lies between the header with the two squares of five records each and the closing
    // kind 9 record.
    const Records got(job_.begin() + kPathHeaderRecords + 10, job_.end() - 1);
    EXPECT_EQ(Pack(got), Pack(text));
    TToolRecord scanned[kToolSlots];
    i32 positions[kToolSlots];
    int count = 0;
    i32 ch = 0;
    OpenChannel("VekAR1.TMP", 1, ch, 0);
    ReadPathFileTools(scanned, positions, count, ch);
    CloseChannel(ch);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(positions[0], 4);
    EXPECT_EQ(Scan().JobToolCount, 1);
}

// What goes into the job from the layer files is drawn in the layer's
// colour as it is written, and the buffered polygon once at the end.
TEST_F(ExportJob, JobIsDrawnWhileItIsBuilt) {
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 5, 0));
    Run({1});
    ASSERT_EQ(CamError, 0);
    // Just the layer's five records are shown; the header and the end record of the job are not
    // drawn. This check also makes sure the colour loop below has something to test.
    EXPECT_EQ(Pack(shownRecords), Pack(MarkedSquare(10, 10, 5, 0)));
    for (i16 c : shownColours) EXPECT_EQ(c, i16(LayerColor(1)));
    EXPECT_EQ(shownFlushes, 1);
}

TEST_F(ExportJob, TextOnlyLayerAndEmptyList) {
    WriteTextStore({TestLine("A", 76, 10, 10)});
    Run({1});
    ASSERT_EQ(CamError, 0);
    ASSERT_EQ(job_.front().kind, 1);
    // Even with text alone the header must cover the full limits, from (0, 0) to (100, 50),
    // although the line is placed at (10, 10).
    EXPECT_LE(+job_[0].x, 0.0f);
    EXPECT_GE(+job_[1].x, 100.0f);
    EXPECT_GE(+job_[1].y, 50.0f);
    ExpectBlockCounts();

    Run({});
    EXPECT_EQ(CamError, kJobEmpty);
    EXPECT_TRUE(job_.empty());
}

TEST_F(ExportJob, TextPokingOutOfTheLimitsIsReported) {
    BoxRecorder boxes;
    // Placed at (95, 45), the line begins inside the limits and runs past 100.
    WriteTextStore({TestLine("AB", 76, 95, 45)});
    Run({1});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find(MessageText(1973, -39)), std::string::npos);
    // Without this the box of the first run would still be listed, and the check for no box would
    // fail.
    boxes.Clear();
    WriteTextStore({TestLine("AB", 76, 10, 10)});
    Run({1});
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ExportJob, ToolWithoutStationAsksTheBox) {
    const Records contour = MarkedSquare(10, 10, 5, 0);
    WriteRecords(LayerFile(2), contour);
    // Esc and Cancel break off with error 1. Going on writes the bare paths without a header.
    // Choosing a tool takes station 5, stores it in the table and gives the job its header.
    struct Case {
        i16 answer;
        i32 camError;
        bool header;
    } cases[] = {{tbEsc, 1, false}, {tbCancel, 1, false}, {tbGoOn, 0, false}, {tbChooseTool, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Choosing a tool stores a station, so the slot is put back to 0 to keep the cases
        // independent of their order.
        SetTool(2, 0, 0.5f);
        boxAnswers = {c.answer};
        chosenStation = 5;
        boxTexts.clear();
        Run({2});
        EXPECT_EQ(CamError, c.camError);
        ASSERT_FALSE(boxTexts.empty());
        EXPECT_NE(boxTexts[0].find("2  " + MessageText(508, -39)), std::string::npos);
        EXPECT_EQ(HasToolHeader("VekAR1.TMP"), c.header);
        if (c.answer == tbGoOn) {
            EXPECT_EQ(Pack(job_), Pack(contour)) << "paths without a header";
        }
        // Read from the parameter file, because Run does not bring the fixture's tools_ up to
        // date.
        TToolTable stored;
        ReadParamRecord(kToolTableRecord, &stored, sizeof stored);
        EXPECT_EQ(+stored.slots[2].WSt, c.answer == tbChooseTool ? 5 : 0);
    }
}

// A printout of lines or areas has no use for stations: the layer goes in
// without a header as after "go on", and nobody is asked.
TEST_F(ExportJob, ToolWithoutStationUnaskedWhereNoStationMatters) {
    const Records contour = MarkedSquare(10, 10, 5, 0);
    WriteRecords(LayerFile(2), contour);
    SetTool(2, 0, 0.5f);
    boxAnswers.clear();
    boxTexts.clear();
    Run({2}, true, false);
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(boxTexts.empty());
    EXPECT_FALSE(HasToolHeader("VekAR1.TMP"));
    EXPECT_EQ(Pack(job_), Pack(contour));
}

TEST_F(ExportJob, TwoShapesOnOneStationBringTheConflictBox) {
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 5, 0));
    WriteRecords(LayerFile(3), MarkedSquare(20, 10, 5, 0));
    // Slots 1 and 3 now claim station 1 with different tips, 0.5 and 0.8. After going on, both
    // stay in the job as separate tools, so the scan counts two.
    SetTool(3, 1, 0.8f);
    boxAnswers = {tbGoOn};
    Run({1, 3});
    EXPECT_EQ(CamError, 0);
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_NE(boxTexts[0].find("1 + 3"), std::string::npos);
    EXPECT_EQ(Scan().JobToolCount, 2);

    SetTool(3, 1, 0.5f);
    boxTexts.clear();
    Run({1, 3});
    EXPECT_TRUE(boxTexts.empty()) << "same shape: no conflict";
}

// ---- Milling ------------------------------------------------------------------

// A tool without a depth step: the note sounds once per layer and the
// layer's end waits 500 ms (virtual time) so that it can be read.
TEST_F(ExportJob, MissingDepthStepBeepsOnceAndWaitsAtTheLayerEnd) {
    SoundMode = 1;
    for (const f32 step : {0.0f, 0.5f}) {
        SCOPED_TRACE(step);
        tools_.slots[1].Smx = step;
        WriteParamRecord(kToolTableRecord, &tools_, sizeof tools_);
        // Two marked contours on one layer, so that a note sounded for each contour would show as
        // two beeps instead of one.
        WriteRecords(LayerFile(1), MarkedSquare(10, 10, 20, -1) + MarkedSquare(40, 10, 5, -1));
        HeadlessBackend backend(640, 480);
        SetActiveBackend(&backend);
        const u32 before = backend.Ticks();
        Run({1});
        const u32 elapsed = backend.Ticks() - before;
        // The backend ends with this turn of the loop, so the global pointer to it has to be
        // cleared first.
        SetActiveBackend(nullptr);
        ASSERT_EQ(CamError, 0);
        EXPECT_GE(passCalls.size(), 2u);
        EXPECT_EQ(backend.Beeps().size(), step == 0.0f ? 1u : 0u);
        if (step == 0.0f) {
            EXPECT_GE(elapsed, 500u);
        } else {
            EXPECT_LT(elapsed, 500u);
        }
        // The calls of the first step would otherwise satisfy the count check of the second.
        passCalls.clear();
    }
}

TEST_F(ExportJob, MarkedContoursGoThroughThePassBuilder) {
    u8 cycle[88] = {};
    const f32 ramp = 15, tabAngle = 30, tabWidth = 2;
    const i16 tabs = 3;
    const i32 tabHeight = 1;
    // The record is packed, with values at odd offsets such as 45 and 47, so they are copied in
    // bytewise. The tab height goes in as an integer and is expected back as a float.
    std::memcpy(cycle + 32, &ramp, 4);
    std::memcpy(cycle + 45, &tabs, 2);
    std::memcpy(cycle + 47, &tabAngle, 4);
    std::memcpy(cycle + 51, &tabWidth, 4);
    std::memcpy(cycle + 55, &tabHeight, 4);
    WriteParamRecord(35, cycle, 88);
    // Mark -4 reads VekAR2.TMP and uses neither boundary nor tabs. Marks -1 and -2 take a boundary
    // from VekAR11.TMP and get tabs, and they differ from each other in leadSide alone.
    struct Case {
        f32 mark;
        const char* input;
        const char* boundary;
        const char* output;
        u8 leadSide, stayDown;
        bool tabs;
    } cases[] = {
        {-4, "VekAR2.TMP", "", "VekAR10.TMP", 1, 1, false},
        {-1, "VekAR10.TMP", "VekAR11.TMP", "VekAR2.TMP", 1, 1, true},
        {-2, "VekAR10.TMP", "VekAR11.TMP", "VekAR2.TMP", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        passCalls.clear();
        WriteRecords(LayerFile(1), MarkedSquare(10, 10, 20, c.mark));
        Run({1});
        ASSERT_EQ(CamError, 0);
        ASSERT_EQ(passCalls.size(), 1u);
        const PassCall& call = passCalls[0];
        EXPECT_EQ(call.input, c.input);
        EXPECT_EQ(call.boundary, c.boundary);
        EXPECT_EQ(call.output, c.output);
        EXPECT_EQ(call.p.startDepth, 0.0f);
        EXPECT_EQ(call.p.passEndDepth, 1.0f);
        EXPECT_EQ(call.p.boundaryDepth, 1.0f);
        EXPECT_EQ(call.p.depthStep, 0.5f);
        EXPECT_EQ(call.p.rampAngle, ramp);
        EXPECT_EQ(call.p.leadSize, 0.0f);
        EXPECT_EQ(call.p.mode, 'E');
        EXPECT_EQ(call.p.leadSide, c.leadSide);
        EXPECT_EQ(call.p.stayDown, c.stayDown);
        EXPECT_EQ(call.p.tabCount, c.tabs ? tabs : 0);
        // b' is the signed width -w while the tool has no finishing allowance.
        EXPECT_EQ(call.p.tabWidth, c.tabs ? 2 * -0.5f + tabWidth : 0.0f);
        EXPECT_EQ(call.p.tabAngle, c.tabs ? tabAngle : 0.0f);
        EXPECT_EQ(call.p.tabHeight, c.tabs ? f32(tabHeight) : 0.0f);
        EXPECT_GT(call.inputRecords, 2u);
        // The passes, not the raw contour, are in the job.
        EXPECT_EQ(job_[kPathHeaderRecords].kind, 11);
        EXPECT_EQ(job_[kPathHeaderRecords + 1].kind, 12);
        EXPECT_EQ(FailedContoursOfLastJob(), 0);
        ExpectBlockCounts();
    }
}

TEST_F(ExportJob, LongContourReachesTheCorrectionWhole) {
    Records circle;
    // The loop includes n, so the contour has 6001 records, the marked move and 6000 draws.
    const int n = 6000;
    for (int i = 0; i <= n; ++i) {
        const f64 a = 2 * M_PI * i / n;
        circle.push_back(MakeRecord(i == 0 ? 11 : 10, f32(50 + 20 * std::cos(a)), f32(25 + 20 * std::sin(a)),
                                    i == 0 ? -1.0f : 0.0f));
    }
    // The sine and cosine of a full turn are not exactly those of 0 in floating point, so the last
    // point is set to the first to close the contour exactly.
    circle.back().x = circle.front().x;
    circle.back().y = circle.front().y;
    WriteRecords(LayerFile(1), circle);
    Run({1});
    EXPECT_EQ(thinnedRecords, circle.size());
    ASSERT_EQ(passCalls.size(), 1u);
    EXPECT_EQ(passCalls[0].input, "VekAR10.TMP");
    for (const TVectorRecord& r : job_) EXPECT_NE(+r.value, -1.0f) << "the raw contour reached the job";
}

TEST_F(ExportJob, PropertyContoursCallTheirCycles) {
    const i32 block = 1;
    // A property mark is the block number plus 1000, negated: block 1 gives -1001.
    const f32 z = -f32(block + 1000);
    // Move and draw share one point, so the contour has no length and stands for a position to
    // drill.
    const Records point = {MakeRecord(11, 30, 20, z), MakeRecord(10, 30, 20)};
    struct Case {
        TDrillProperty prop;
        HoleCall want;
    } cases[] = {
        {{ptBohrun, {1.5f, 0, 0, 0}}, {ptBohrun, 30, 20, 1.5f, 0, 0, 0, 0.5f}},
        {{ptSpirbo, {2.0f, 0.3f, 4, 0}}, {ptSpirbo, 30, 20, 2.0f, 0.3f, 4, 0, 0.5f}},
        {{ptSenkun, {0.5f, 3.0f, 45, 1.0f}}, {ptSenkun, 30, 20, 0.5f, 3.0f, 45, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop.kind);
        holeCalls.clear();
        property = c.prop;
        WriteRecords(LayerFile(1), point);
        Run({1});
        ASSERT_EQ(CamError, 0);
        ASSERT_EQ(holeCalls.size(), 1u);
        const HoleCall& h = holeCalls[0];
        EXPECT_EQ(h.kind, c.want.kind);
        EXPECT_EQ(+h.x, +c.want.x);
        EXPECT_EQ(+h.y, +c.want.y);
        EXPECT_EQ(h.a, c.want.a);
        EXPECT_EQ(h.b, c.want.b);
        EXPECT_EQ(h.c, c.want.c);
        EXPECT_EQ(h.d, c.want.d);
        EXPECT_EQ(h.toolRadius, c.want.toolRadius);
        // These are the two records from WriteHole, with values 0 and 2. The marked point would
        // show -1001 in the first place.
        EXPECT_EQ(+job_[kPathHeaderRecords].value, 0.0f) << "the hole, not the marked point";
        EXPECT_EQ(+job_[kPathHeaderRecords + 1].value, 2.0f);
    }
    // A pocket: hatched and built with the pocket column.
    property = {ptTasche, {}};
    passCalls.clear();
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 20, z));
    Run({1});
    ASSERT_EQ(passCalls.size(), 1u);
    EXPECT_EQ(passCalls[0].input, "VekAR10.TMP");
    EXPECT_EQ(passCalls[0].output, "VekAR2.TMP");
    EXPECT_EQ(passCalls[0].p.leadSide, 1);
    EXPECT_EQ(passCalls[0].p.tabCount, 0);
}

TEST_F(ExportJob, MissingServiceMarksTheContourAndFails) {
    // A fresh table has none of the fakes from SetUp. The tool box gets its answer back below, so
    // the milling services are what this run lacks.
    ExportJobServices = TExportJobServices{};
    ClearStandInCalls();
    ExportJobServices.toolBox = [](const std::string&, const std::string&) { return i16(tbGoOn); };
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 20, -1) + MarkedSquare(40, 10, 5, 0));
    Run({1});
    EXPECT_EQ(CamError, kJobServiceMissing);
    EXPECT_EQ(FailedContoursOfLastJob(), 1);
    EXPECT_TRUE(StandInCalled("ExportJobServices.showFailedContour"));
    // A contour that could not be milled is counted and left out. Written raw, it would still
    // carry its mark of -1, while the unmarked square beside it still goes into the job.
    for (const TVectorRecord& r : job_) EXPECT_NE(+r.value, -1.0f) << "a marked contour was written raw";
    EXPECT_EQ(CountKind(11), 1) << "the unmarked contour is kept";
}

// The program's own kernels: a contour marked -1 comes out as passes and a
// BOHRUN point as a milled hole.
TEST_F(ExportJob, LandedKernelsMillTheMarkedContourAndTheHole) {
    // WireProgram comes first because it sets up the program's services; called later, it could
    // replace the two assigned below.
    WireProgram();
    ExportJobServices.readPropertyValues = ReadDrillProperty;
    ExportJobServices.showFailedContour = [](const std::string&) {};
    TPropertyLines lines;
    SetPropertyEntry(lines, "BOHRUN", DrillValue(3.0f));
    // Block 1 is the one the mark -1001 in the layer refers to, so the hole gets its radius of 3
    // from here.
    ASSERT_TRUE(WritePropertyBlock(1, lines));
    WriteRecords(LayerFile(1),
                 MarkedSquare(10, 10, 20, -1) + Records{MakeRecord(11, 60, 25, -1001), MakeRecord(10, 60, 25)});
    Run({1});
    ASSERT_LE(CamError, 0);
    EXPECT_EQ(FailedContoursOfLastJob(), 0);
    ExpectBlockCounts();
    bool deepInSquare = false, deepInHole = false;
    for (const TVectorRecord& r : job_) {
        EXPECT_NE(+r.value, -1.0f) << "the marked contour was written raw";
        EXPECT_NE(+r.value, -1001.0f) << "the drill point was written raw";
        // Only cutting moves below the surface count, kind 12 with a depth above 0. The square
        // ends at x = 30 and the hole begins at 57, so x < 35 separates the two even if a pass
        // runs slightly outside the square.
        if (r.kind != 12 || r.value <= 0.0f) continue;
        if (r.x < 35) deepInSquare = true;
        if (std::hypot(r.x - 60.0f, r.y - 25.0f) <= 3.0f) deepInHole = true;
    }
    EXPECT_TRUE(deepInSquare) << "passes of the square";
    EXPECT_TRUE(deepInHole) << "the milled hole";
}

// ---- Serial numbers ---------------------------------------------------------------

TEST_F(ExportJob, SerialNumbersAdvance) {
    const std::string m(1, kSerialMarker);
    // A number keeps its width through leading zeros, 0099 to 0100, and grows when it must, 9 to
    // 10. A marker without digits counts from 0, so step 5 inserts 5. Values pass the 32-bit limit
    // but not the 64-bit one. The text with 98 letters, marker and 9 already fills the 100 places,
    // so 10 does not fit. Whatever is refused keeps its text.
    struct Case {
        std::string text;
        i64 step;
        std::string want;
        TSerialResult result;
    } cases[] = {
        {"No " + m + "0099 end", 1, "No " + m + "0100 end", TSerialResult::Changed},
        {m + "9", 1, m + "10", TSerialResult::Changed},
        {"A" + m + "xyz", 5, "A" + m + "5xyz", TSerialResult::Changed},
        {m + "-5", 1, m + "-4", TSerialResult::Changed},
        {m + "2147483647", 1, m + "2147483648", TSerialResult::Changed},
        {"plain", 1, "plain", TSerialResult::NoMarker},
        {std::string(98, 'x') + m + "9", 1, std::string(98, 'x') + m + "9", TSerialResult::TooLarge},
        {m + "9223372036854775807", 1, m + "9223372036854775807", TSerialResult::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShortString<100> s(c.text);
        EXPECT_EQ(AdvanceSerialText(s, c.step), c.result);
        EXPECT_EQ(s.Str(), c.want);
    }
}

TEST_F(ExportJob, SerialNumbersAdvanceOnlyWithAFinishedJob) {
    const std::string m(1, kSerialMarker);
    WriteTextStore({TestLine("A" + m + "07", 76, 10, 10)});
    // Reads the line from the store at every call, so each check sees what the run has written to
    // disk.
    auto text = [] {
        TTextLine l;
        ReadStoredTextLine("HS01.TMP", 1, l);
        return l.text.Str();
    };
    Run({1});
    EXPECT_EQ(text(), "A" + m + "08");
    RestoreSerialNumbers();
    EXPECT_EQ(text(), "A" + m + "07") << "a failed output puts the number back";

    // Esc is reported as pressed at every query, which breaks the job off. The signal is cleared
    // right after the run so that the next one can finish.
    KernelSignals.escPressed = [] { return true; };
    Run({1});
    KernelSignals.escPressed = nullptr;
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(text(), "A" + m + "07") << "Esc leaves the store unchanged";

    BoxRecorder boxes;
    // Letters, marker and digit make exactly 100 characters, so the step from 9 to 10 has no room.
    WriteTextStore({TestLine(std::string(98, 'A') + m + "9", 76, 10, 10)});
    Run({1});
    EXPECT_EQ(text(), std::string(98, 'A') + m + "9");
    bool told = false;
    // Every box is searched, because a line this long may bring other messages as well, such as
    // the one about the limits.
    for (const RecordedBox& b : boxes.Boxes()) told = told || b.text.find(MessageText(9501, -39)) != std::string::npos;
    EXPECT_TRUE(told) << "a number that no longer fits is told";
}

TEST_F(ExportJob, PresentSelectionGoesIntoItsLayerAndTheJob) {
    WriteRecords(LayerFile(1), MarkedSquare(10, 10, 5, 0));
    // The selection waits in VekAR1.TMP, the very file the job is written to, so it has to go into
    // the current layer before the job is built or it would be overwritten.
    WriteRecords("VekAR1.TMP", MarkedSquare(30, 10, 5, 0));
    SelectionPresent = 1;
    CurrentLayer = 1;
    Run({1});
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(SelectionPresent, 0);
    // Two squares of five records each: the layer's own and the one from the selection.
    EXPECT_EQ(ReadRecords(LayerFile(1)).size(), 10u);
    EXPECT_EQ(CountKind(11), 2);
}

}  // namespace
}  // namespace quor::test
