// The export dispatcher, the format menus' rules and the layer range: every
// code of the two tables through recording fakes, the Q2R copy read back by
// Python, the favourites and captions, the range text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/ExportImportCommands.h"
#include "exchange/ExportLayers.h"
#include "exchange/ExportSettings.h"
#include "exchange/FormatMenus.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "shell/PictureStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/CamErrors.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

std::vector<std::string> gSteps;

void Note(const std::string& s) { gSteps.push_back(s); }

class DispatchTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        gSteps.clear();
        DispatchSteps.mergeSelection = [] { Note("merge"); };
        DispatchSteps.saveUndoState = [](u16 parts) {
            Note("undo " + std::to_string(parts));
            return true;
        };
        DispatchSteps.clearPromptArea = [] { Note("clear"); };
        DispatchSteps.showExportLine = [](const std::string& t) { Note("line " + t); };
        DispatchSteps.reportCamError = [] { Note("report"); };
    }
    // Every format registered as a recorder of its code, file and flag.
    static void RegisterRecorders() {
        ClearExchangeFormats();
        for (TCommandCode c = 3000; c <= 3250; ++c) {
            RegisterImportReader(c, [](const std::string& name) { Note("read " + std::to_string(CurrentCommand) + " " + name); });
            RegisterExportWriter(c, [](const std::string& name, bool direct) {
                Note("write " + std::to_string(CurrentCommand) + " " + name + (direct ? " direct" : ""));
                return true;
            });
        }
    }
    static std::vector<std::string> Run(TCommandCode code, bool direct, bool& known) {
        gSteps.clear();
        CurrentCommand = code;
        known = ExportImportDispatch("JOB.TMP", direct);
        return gSteps;
    }
};

using Steps = std::vector<std::string>;

TEST_F(DispatchTest, EveryCodeOfTheTablesRunsItsSteps) {
    RegisterRecorders();
    struct Row {
        TCommandCode code;
        Steps steps;  // with direct set
        bool known;
    };
    auto imp = [](TCommandCode c, int undo) {
        return Row{c, {"merge", "undo " + std::to_string(undo), "read " + std::to_string(c) + " JOB.TMP", "report"}, true};
    };
    auto exp = [](TCommandCode c, const char* name, bool direct = false) {
        Steps s{"clear"};
        if (name) s.push_back(std::string("line Export") + name);
        s.push_back("write " + std::to_string(c) + " JOB.TMP" + (direct ? " direct" : ""));
        s.push_back("report");
        return Row{c, s, true};
    };
    const std::vector<Row> rows = {
        imp(3002, 1), imp(3003, 1), imp(3006, 4), imp(3007, 1), imp(3008, 4), imp(3009, 4), imp(3014, 12),
        imp(3016, 1), imp(3017, 1), imp(3018, 1), imp(3019, 1), imp(3021, 4), imp(3022, 4), imp(3023, 4),
        imp(3024, 4), imp(3026, 12), imp(3027, 4), imp(3028, 1), imp(3029, 1), imp(3030, 1),
        exp(3101, " ZEI"), exp(3102, " EPS"), exp(3103, " HP-GL"), exp(3104, " DXF"), exp(3105, " ASCII"),
        exp(3106, " TM1"), exp(3107, nullptr, true), exp(3108, " isel-ADI"), exp(3109, nullptr, true),
        exp(3110, " Q2R"), exp(3111, " Q2R"), exp(3112, " DIN/ISO auto"), exp(3113, nullptr),
        exp(3115, nullptr, true), exp(3117, " DATRON"), exp(3118, " Kuhlmann SOR"), exp(3119, " Roland Printer"),
        exp(3122, " Baublys DIG"), exp(3124, " Generic CADD MCR"), exp(3125, " Mastercam NCI"),
        exp(3126, " Baublys TK3"), exp(3127, " ZEI"), exp(3128, " Baublys .3"), exp(3129, " Nill & Ritz LOG"),
        exp(3130, " TARM TDP"), exp(3131, " Tekvol SLD"), exp(3132, " Tekvol SLD"),
        exp(3133, " Bitmap BMP/GIF/JPG"), exp(3134, " via printer", true), exp(3200, nullptr),
        {3193, {"clear", "line " + MessageText(kMsgExportAids, -39), "write 3193 JOB.TMP", "report"}, true},
        // Accepted and nothing done.
        {3123, {"clear", "report"}, true},
        // No command of the tables: an export-range code clears the strip.
        {3004, {"report"}, false},
        {3150, {"clear", "report"}, false},
        {4000, {"report"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        bool known = false;
        EXPECT_EQ(Run(r.code, true, known), r.steps);
        EXPECT_EQ(known, r.known);
    }
    // The direct flag reaches no writer when the caller did not set it.
    bool known = false;
    EXPECT_EQ(Run(3107, false, known), (Steps{"clear", "write 3107 JOB.TMP", "report"}));
}

// A format not built says so through the shell's placeholder and touches
// nothing: no merge, no undo level, no writer.
// The layers an import reader of the next case fills, one record each, in
// the run directory.
std::vector<int> gImportFills;
std::string gImportDir;
std::string ImportLayerPath(int n) { return gImportDir + "Layer" + std::to_string(n) + ".TMP"; }

// An import that leaves the current layer as it was makes the first layer
// it filled current, so that the commands after it find what came in; one
// that filled the current layer, or nothing, keeps it.
TEST_F(DispatchTest, AnImportMakesTheFirstLayerItFilledCurrent) {
    gImportDir = RunDir();
    ClearExchangeFormats();
    RegisterImportReader(3026, [](const std::string&) {
        for (int n : gImportFills) {
            const TVectorRecord r = MakeRecord(11, 1.0f, 2.0f);
            std::string bytes = ReadAll(ImportLayerPath(n));
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
            WriteAll(ImportLayerPath(n), bytes);
        }
    });
    struct Case {
        u8 current;
        std::vector<int> fills;
        u8 after;
    };
    const Case cases[] = {
        {0, {2}, 2},     // a DXF layer "OUT" on layer 2 while layer 0 is current
        {0, {3, 1}, 1},  // the lowest of the layers filled
        {4, {2}, 2},
        {0, {0, 2}, 0},  // the current layer took some: it stays
        {3, {}, 3},      // nothing read
    };
    ASSERT_GE(int{LayerCount}, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        for (int n = 0; n <= LayerCount; ++n) WriteAll(ImportLayerPath(n), "");
        CurrentLayer = c.current;
        gImportFills = c.fills;
        CurrentCommand = 3026;
        ExportImportDispatch("JOB.TMP", false);
        EXPECT_EQ(int{CurrentLayer}, int{c.after});
    }
    gImportFills.clear();
}

TEST_F(DispatchTest, AnEmptyEntryShowsTheNotAvailableLine) {
    ClearExchangeFormats();
    for (TCommandCode code : {3026, 3104}) {
        SCOPED_TRACE(code);
        bool known = false;
        const Steps steps = Run(code, false, known);
        EXPECT_TRUE(known);
        EXPECT_EQ(steps.back(), "report");
        for (const std::string& s : steps) EXPECT_TRUE(s == "clear" || s == "report") << s;
        EXPECT_FALSE(FormatBuilt(code));
    }
}

// An error a writer leaves is shown once and cleared before the caller goes on.
TEST_F(DispatchTest, AWritersErrorIsReportedOnceAndCleared) {
    DispatchSteps = TDispatchSteps{[] {}, [](u16) { return true; }, [] {}, [](const std::string&) {}, ReportCamError};
    ClearExchangeFormats();
    RegisterExportWriter(3104, [](const std::string&, bool) {
        CamError = 1008;
        return true;
    });
    test::BoxRecorder boxes;
    CurrentCommand = 3104;
    ClearExportDone();
    EXPECT_TRUE(ExportImportDispatch("JOB.TMP", false));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(ExportDone());
}

// The Q2R copy, read by an independent reader: 9-byte records, the path
// headers dropped, kind 157 written as 128, the points as in the job.
TEST_F(DispatchTest, Q2RExportReadBackByPython) {
    // A path header record, a contour, a tool-station record (157, station 3).
    std::vector<TVectorRecord> job = {MakeRecord(150, 0, 0), MakeRecord(11, 1.5f, 2.25f), MakeRecord(10, 10, 2.25f),
                                      MakeRecord(157, 0, 0, 3.0f), MakeRecord(10, -7.5f, 8)};
    std::string bytes(reinterpret_cast<const char*>(job.data()), job.size() * sizeof(TVectorRecord));
    WriteAll(RunPath("JOB.TMP"), bytes);
    SelectFileHook = [](const std::string&, const std::string&, u8, u8, std::string& name) { name = "OUT.Q2R"; };
    ASSERT_TRUE(ExportQ2RFile("JOB.TMP"));
    const std::string script = RunPath("read.py");
    WriteAll(script,
             "import struct,sys\n"
             "d=open(sys.argv[1],'rb').read()\n"
             "assert len(d)%9==0\n"
             "for i in range(0,len(d),9):\n"
             "  k,x,y=struct.unpack('<Bff',d[i:i+9]); print(k,x,y)\n");
    ASSERT_EQ(std::system((quor::test::OraclePython() + " " + script + " " + RunPath("OUT.Q2R") + " > " + RunPath("out.txt")).c_str()), 0);
    EXPECT_EQ(ReadAll(RunPath("out.txt")), "11 1.5 2.25\n10 10.0 2.25\n128 3.0 0.0\n10 -7.5 8.0\n");
    // A cancelled name writes nothing.
    SelectFileHook = [](const std::string&, const std::string&, u8, u8, std::string& name) { name.clear(); };
    std::remove(RunPath("OUT.Q2R").c_str());
    EXPECT_FALSE(ExportQ2RFile("JOB.TMP"));
    EXPECT_FALSE(Exists(RunPath("OUT.Q2R")));
}

using Favs = TFormatFavourites;

TEST_F(DispatchTest, FavouriteRules) {
    const struct {
        Favs before;
        i16 code;
        Favs imports, exports;
    } cases[] = {
        {{1, 2, 3}, 1, {1, 2, 3}, {1, 2, 3}},  // already first
        {{1, 2, 3}, 2, {1, 2, 3}, {2, 1, 3}},  // second moves up
        {{1, 2, 3}, 3, {1, 2, 3}, {3, 1, 2}},  // third to the front
        {{1, 2, 3}, 4, {4, 1, 2}, {4, 1, 2}},  // new: the third falls out
        {{0, 0, 0}, 4, {4, 0, 0}, {4, 0, 0}},
    };
    for (const auto& c : cases) {
        Favs i = c.before, e = c.before;
        AddImportFavourite(i, c.code);
        MoveExportFavourite(e, c.code);
        EXPECT_EQ(i, c.imports) << c.code;
        EXPECT_EQ(e, c.exports) << c.code;
    }
    // Written to record 21 at bytes 285 and 291; a hand-off code first is no
    // format to repeat.
    WriteExportFavourites({3113, 3107, 3106});
    EXPECT_EQ(LastExportFormat(), 0);
    WriteExportFavourites({3104, 3107, 3106});
    EXPECT_EQ(LastExportFormat(), 3104);
    i16 at291 = 0;
    std::memcpy(&at291, ParamBlock + ParamRecordOffset(21) + 291, 2);
    EXPECT_EQ(at291, 3104);
}

TEST_F(DispatchTest, MenuRowsAndCaptions) {
    EXPECT_EQ(FormatEntryCode(TFormatMenuEntry("DXF *.DXF          3104")), 3104);
    EXPECT_EQ(FormatEntryCode(TFormatMenuEntry("DXF *.DXF          31x4")), 0);
    EXPECT_EQ(FormatEntryCode(TFormatMenuEntry("short")), 0);
    EXPECT_EQ(ImportCaptionOf(3026), "DXF  *.DXF         ");
    // A slot of 0 or a code no row carries shows nothing.
    EXPECT_EQ(ExportCaptionOf(0), "");
    EXPECT_EQ(ExportCaptionOf(3113), "");
    // The two captions from the message texts, cut to 19 characters.
    EXPECT_EQ(FormatEntryCode(ExportRow(25)), 3193);
    EXPECT_EQ(FormatEntryCaption(ExportRow(25)).substr(0, 11), "Export aids");
    EXPECT_EQ(FormatEntryCode(ExportRow(22)), 3112);
    for (int k = 1; k <= kExportRows; ++k) EXPECT_EQ(FormatEntryCaption(ExportRow(k)).size(), 19u) << k;
    // The favourites page: three favourites and the page of all formats.
    TMenuList m;
    BuildExportMenu({3107, 0, 3104}, m);
    EXPECT_EQ(m.Captions[0].Str(), "DIN/ISO            ");
    EXPECT_EQ(m.Captions[1].Str(), "");
    EXPECT_EQ(m.Keywords[3].Str(), "ALLEFUNKT");
    EXPECT_EQ(m.Title.Str(), "Export");
    BuildImportMenuAll(m);
    EXPECT_EQ(m.Captions[19].Str(), "vhf CNC 950        ");
}

TEST_F(DispatchTest, LayerRangeText) {
    auto list = [](const char* text, int layerCount) {
        const TLayerList l = ParseLayerRange(text, layerCount);
        std::vector<int> v;
        for (u8 b : l)
            if (b != kLayerListEnd) v.push_back(b);
        return v;
    };
    using V = std::vector<int>;
    const struct {
        const char* text;
        int layerCount;
        V layers;
    } cases[] = {
        {"3-1", 10, {1}},       {"1-3", 10, {1, 2, 3}}, {"123", 20, {12}},       {"2,60", 10, {2}},
        {"1-3,2", 10, {1, 2, 3}}, {"2,2 2", 10, {2}},   {"1-3", 2, {1, 2}},     {"0", 0, {0}},
        {"5", 3, {}},           {"-4", 10, {4}},        {"7 1-2", 10, {7, 1, 2}}, {"", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(list(c.text, c.layerCount), c.layers) << c.text;
    TLayerChoiceFlags f{};
    f.flag[0] = 1;
    f.flag[4] = 9;
    f.flag[7] = 1;
    const TLayerList l = FlaggedLayers(f, 5);
    EXPECT_EQ(l[0], 0);
    EXPECT_EQ(l[1], 4);
    EXPECT_EQ(l[2], kLayerListEnd);
}

}  // namespace
}  // namespace quor
