// The caption of the main window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/WindowTitle.h"
#include "support/Headless.h"

using namespace quor;

namespace {

class ViewTitle : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        LayoutLimits = MakeBox(0, 0, 300, 200);
        CurrentLayer = 3;
        SetLayoutKind(2);
        SetDocument("Sign.SLD");
        SetTool("V-Cutter 60", 1, 0.2f);
    }
    static u8* Record(TParamRecord n) { return ParamBlock + ParamRecordOffset(n); }
    static void SetLayoutKind(i16 kind) { std::memcpy(Record(3) + 108, &kind, 2); }
    static void SetDocument(const char* name) {
        ShortStr s(name);
        std::memcpy(Record(26), &s, sizeof s);
    }
    static void SetTool(const std::string& name, u16 station, f32 depth) {
        TToolRecord t{};
        t.Nam = name;
        t.WSt = station;
        t.FEt = depth;
        std::memcpy(Record(15) + 140 * CurrentLayer, &t, sizeof t);
    }
    // A relief file: its 128-byte header and some data.
    void WriteRelief(u16 rows, u16 columns, f32 xStep, f32 yStep, const char* kind, const char* name,
                     std::size_t size = 400) {
        std::string bytes(size, '\0');
        std::memcpy(&bytes[2], &rows, 2);
        std::memcpy(&bytes[4], &columns, 2);
        std::memcpy(&bytes[10], &xStep, 4);
        std::memcpy(&bytes[14], &yStep, 4);
        if (size >= 128) {
            ShortString<8> k(kind);
            ShortString<63> n(name);
            std::memcpy(&bytes[55], &k, sizeof k);
            std::memcpy(&bytes[64], &n, sizeof n);
        }
        WriteAll(RunPath("RELAR0.TMR"), bytes);
    }
};

TEST_F(ViewTitle, DrawingWorkspaceNamesDocumentPlateAndTool) {
    UpdateWindowTitle(kProgramVersion);
    EXPECT_EQ(Backend().Title(), "QUOR (plate) 8.204 - [Sign.SLD] - {300.000mm x 200.000mm} - \"V-Cutter 60\"");

    SetDocument("");
    SetLayoutKind(8);
    SetTool("Drill", 0, 0);
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - [] - {300.000mm x 200.000mm} - \"NO TOOL!\"");

    SetLayoutKind(0);
    SetTool("", 4, 1);
    LayoutLimits = MakeBox(-10, 5, 12.5f, 7.25f);
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - [] - {22.500mm x 2.250mm}");
}

TEST_F(ViewTitle, LayoutKindsAndLongToolNames) {
    const char* const suffixes[] = {"", " (label)", " (plate)", " (serial plate)", " (panel)",
                                    " (2D-mill)", " (3D-stamp)", " (relief)", ""};
    for (i16 kind = 0; kind <= 8; ++kind) {
        SetLayoutKind(kind);
        std::string s;
        LayoutKindSuffix(s);
        EXPECT_EQ(s, suffixes[kind]) << kind;
    }
    SetTool(std::string(40, 'A'), 1, 1);
    std::string tool;
    ToolTitleText(tool);
    EXPECT_EQ(tool, " - \"" + std::string(26, 'A'));
    SetTool("Ball 2mm      ", 1, 1);
    ToolTitleText(tool);
    EXPECT_EQ(tool, " - \"Ball 2mm\"");
}

TEST_F(ViewTitle, ReliefWorkspaceShowsTheWorkingReliefsSizeAndName) {
    ViewContext = 1;
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - {0.0mm x 0.0mm}");

    WriteRelief(51, 101, 0.5f, 0.25f, "Test", "Lion");
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - {50.000mm x 12.500mm} - \"Test : Lion\"");
    WriteRelief(51, 101, 0.5f, 0.25f, "", "");
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - {50.000mm x 12.500mm}");
    WriteRelief(51, 101, 0.5f, 0.25f, "", "", 100);  // shorter than a header
    EXPECT_EQ(WindowTitleText(kProgramVersion), "QUOR 8.204 - {0.0mm x 0.0mm}");
    WriteRelief(0, 0, 0.5f, 0.25f, "", "Flat");
    std::string text, width, height;
    ReliefTitleInfo(text, width, height);
    EXPECT_EQ(width, "0.000");
    EXPECT_EQ(text, " - \"Flat\"");
}

}  // namespace
