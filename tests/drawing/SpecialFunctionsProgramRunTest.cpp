// Scripted runs of the whole program through the special-functions list of
// the Tidy menu: spike removal keeping arcs and markers, the axis exchange,
// joining over a gap, the radial shift and the round-engraving diameter on
// one layer; the z shift of two layers with its preview; the line ends and
// the 7-bit copy of text files; and the entries that open the lists of
// other functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SpecialFunctionsMenu.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorRepair.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "shell/MainLoop.h"
#include "shell/PictureStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "support/RecordBuilders.h"
#include "support/SpecialMenuScript.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "../exchange/PrintSupport.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;
using test::Records;

std::vector<Records> gSpecialLooks;
std::vector<f32> gSpecialDiameters;
std::string (*gSpecialScript)() = nullptr;
void (*gSpecialPrepare)() = nullptr;
std::vector<std::string> gSpecialFiles;  // what the file choice answers, in turn (in the work folder)

void (*gSpecialAtProbe)() = nullptr;

void SpecialLook() {
    if (gSpecialAtProbe) gSpecialAtProbe();
    gSpecialLooks.push_back(test::ReadRecords("Layer0.TMP"));
    gSpecialDiameters.push_back(RoundEngravingDiameter);
}

void SpecialSelect(const std::string&, const std::string&, u8, u8, std::string& name) {
    name.clear();
    if (gSpecialFiles.empty()) return;
    name = WorkDir + gSpecialFiles.front();
    gSpecialFiles.erase(gSpecialFiles.begin());
}

// The last field typed and the dialog confirmed with F1.
std::string SpecialLastField(const std::string& v) {
    return "key Ctrl+Y\nwait 20\ntext " + v + "\nwait 20\nkey F1\nwait 500\n";
}

// A two-character text field replaced.
std::string SpecialTextField(const std::string& v) {
    return "key End\nwait 20\nkey Back\nwait 20\nkey Back\nwait 20\ntext " + v + "\nwait 20\nkey Enter\nwait 20\n";
}

std::string SpecialBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

void SpecialPut(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

class SpecialFunctionsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSpecialLooks.clear();
        gSpecialDiameters.clear();
        gSpecialPrepare = nullptr;
        gSpecialAtProbe = nullptr;
        RegisterCommandHandler(3011, 3011, SpecialLook);
        ShellServices.startWindow = [] {
            SelectFileHook = SpecialSelect;
            if (gSpecialPrepare) gSpecialPrepare();
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gSpecialScript() + "wait 300\nquit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    void RunIt() {
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        SavePng(RunPath("special.png"), lastScreen_);
    }
};

std::map<int, int> SpecialKinds(const Records& r) {
    std::map<int, int> k;
    for (const TVectorRecord& v : r) ++k[v.kind];
    return k;
}

TEST_F(SpecialFunctionsRun, LayerEditsFromTheList) {
    gSpecialPrepare = [] {
        test::WriteRecords("Layer0.TMP", {M(0, 0), L(10, 0), L(10, 1), L(10, 0), L(20, 0), R(13, 25, 5, 5),
                                          R(128, 3, 3, 1), M(20.3f, 0), L(30, 0), L(30.005f, 0), L(40, 0)});
    };
    gSpecialScript = [] {
        return test::SpecialFunctionsEntry(10) + test::TypedField("2") + "key F1\nwait 500\n" + test::kProbe +
               test::SpecialFunctionsEntry(2) + SpecialTextField("Y") + SpecialTextField("X") + "key F1\nwait 500\n" +
               test::kProbe + test::SpecialFunctionsEntry(12) + "key F1\nwait 500\n" + test::kProbe +
               test::SpecialFunctionsEntry(14) + SpecialLastField("1") + test::kProbe +
               test::SpecialFunctionsEntry(11) + SpecialLastField("3") + test::kProbe;
    };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 5u) << ReadAll(RunPath("MENUREC.TXT"));
    // Spikes: the spike and the repeated point went, the arc and the marker
    // stayed where they were.
    const Records spikes = {M(0, 0), L(10, 0), L(20, 0), R(13, 25, 5, 5), R(128, 3, 3, 1), M(20.3f, 0), L(30, 0),
                            L(40, 0)};
    EXPECT_EQ(test::Pack(gSpecialLooks[0]), test::Pack(spikes));
    const std::map<int, int> before = SpecialKinds({R(13, 0, 0), R(128, 0, 0)});
    for (int k : {13, 128}) EXPECT_EQ(SpecialKinds(gSpecialLooks[0])[k], before.at(k));
    // Axes: x and y of lines and moves swapped, the arc and marker as they were.
    const Records swapped = {M(0, 0), L(0, 10), L(0, 20), R(13, 25, 5, 5), R(128, 3, 3, 1), M(0, 20.3f), L(0, 30),
                             L(0, 40)};
    EXPECT_EQ(test::Pack(gSpecialLooks[1]), test::Pack(swapped));
    // Joining: the move 0.3 from the line before became a line.
    Records joined = swapped;
    joined[5].kind = 10;
    EXPECT_EQ(test::Pack(gSpecialLooks[2]), test::Pack(joined));
    // The radial shift by 1: every point but the origin one further out.
    const Records& rays = gSpecialLooks[3];
    ASSERT_EQ(rays.size(), joined.size());
    EXPECT_FLOAT_EQ(rays[0].y, 0);
    EXPECT_FLOAT_EQ(rays[1].y, 11);
    EXPECT_FLOAT_EQ(rays[7].y, 41);
    EXPECT_FLOAT_EQ(rays[3].x, 25);  // the arc is no ray point
    EXPECT_FLOAT_EQ(gSpecialDiameters[4], 3.0f);
}

TEST_F(SpecialFunctionsRun, LineEndsAndSevenBitsOfTextFiles) {
    const std::string line300(300, 'G');
    gSpecialPrepare = [] {
        SpecialPut("LONG.TXT", "N10 G0\n" + std::string(300, 'G') + "\n\nlast");
        SpecialPut("GOOD.TXT", "a\r\nb\r\n");
        SpecialPut("UNI.TXT", std::string("\xFF\xFE" "A\0\xE4\0\r\0\n\0", 10));
        // A backup that cannot be written (its name is taken by a folder).
        SpecialPut("LOCK.TXT", "a\nb\n");
        std::filesystem::create_directory("LOCK.BAK");
    };
    gSpecialFiles = {"LONG.TXT", "GOOD.TXT", "UNI.TXT", "LONG.BAK", "LOCK.TXT"};
    gSpecialScript = [] {
        return test::SpecialFunctionsEntry(5) + "wait 300\npng lineends.png\nanswer yes\nwait 500\n" +
               test::SpecialFunctionsEntry(5) + "answer ok\nwait 300\n" + test::SpecialFunctionsEntry(6) +
               "wait 500\n" + test::SpecialFunctionsEntry(5) + "answer ok\nwait 300\n" + test::SpecialFunctionsEntry(5) +
               "answer ok\nwait 300\n";
    };
    RunIt();
    EXPECT_EQ(SpecialBytes(RunPath("LONG.TXT")), "N10 G0\r\n" + line300 + "\r\n\r\nlast\r\n");
    EXPECT_EQ(SpecialBytes(RunPath("LONG.BAK")), "N10 G0\n" + line300 + "\n\nlast");
    EXPECT_EQ(SpecialBytes(RunPath("GOOD.TXT")), "a\r\nb\r\n");
    EXPECT_TRUE(LogHas("", MessageText(790, -39).substr(0, 20))) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SpecialBytes(RunPath("UNI.TXT")), "A\r\n");
    EXPECT_EQ(SpecialBytes(RunPath("UNI.BAK")).size(), 10u);
    // A backup chosen as the file is refused and stays as it was.
    EXPECT_TRUE(LogHas("", MessageText(612, -39).substr(0, 20))) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SpecialBytes(RunPath("LONG.BAK")), "N10 G0\n" + line300 + "\n\nlast");
    // The backup could not be written: the file is as it was.
    EXPECT_TRUE(LogHas("", MessageText(129, -39).substr(0, 20))) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(SpecialBytes(RunPath("LOCK.TXT")), "a\nb\n");
}

void SpecialTwoLayers() {
    LayerCount = 1;
    test::WriteRecords("Layer0.TMP", {M(0, 0), L(40, 0), L(40, 20), L(0, 20), L(0, 0)});
    test::WriteRecords("Layer1.TMP", {M(10, 5), L(30, 5), L(30, 15)});
    u8 chosen[kMaxLayers] = {1, 1};
    WriteParamRecord(TParamRecord(kSpecialShiftLayersRecord), chosen, kMaxLayers);
}

std::string SpecialShiftBy(const std::string& dz) {
    const TLayerChoiceLayout lay = LayoutLayerChoice(11, LayerCount, 0, ScreenWidth, ScreenHeight);
    return test::SpecialFunctionsEntry(1) + test::TapCentre(lay.actionButton) + "wait 800\n" + SpecialLastField(dz) +
           test::kProbe;
}

// A shift of 0 changes no layer and pushes no undo level.
TEST_F(SpecialFunctionsRun, AShiftOfZeroChangesNothing) {
    gSpecialPrepare = SpecialTwoLayers;
    gSpecialAtProbe = [] { EXPECT_EQ(UndoStack[0].size, 0) << "no undo level"; };
    gSpecialScript = [] { return SpecialShiftBy("0"); };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gSpecialLooks[0]), test::Pack({M(0, 0), L(40, 0), L(40, 20), L(0, 20), L(0, 0)}));
    EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer1.TMP"))), test::Pack({M(10, 5), L(30, 5), L(30, 15)}));
}

TEST_F(SpecialFunctionsRun, TwoLayersShiftedInZAfterThePreview) {
    gSpecialPrepare = [] {
        LayerCount = 1;
        test::WriteRecords("Layer0.TMP", {M(0, 0), L(40, 0), L(40, 20), L(0, 20), L(0, 0)});
        test::WriteRecords("Layer1.TMP", {M(10, 5), L(30, 5), L(30, 15)});
        test::WriteRecords("Copy0.TMP", test::ReadRecords("Layer0.TMP"));
        test::WriteRecords("Copy1.TMP", test::ReadRecords("Layer1.TMP"));
        u8 chosen[kMaxLayers] = {1, 1};
        WriteParamRecord(TParamRecord(kSpecialShiftLayersRecord), chosen, kMaxLayers);
    };
    // The copies as the depth shift makes them, while the program runs.
    gSpecialAtProbe = [] {
        ASSERT_TRUE(ShiftPathDepths("Copy0.TMP", 0, -2.0f));
        ASSERT_TRUE(ShiftPathDepths("Copy1.TMP", 1, -2.0f));
        EXPECT_GT(UndoStack[0].size, 0) << "an undo level for the shifted layers";
    };
    gSpecialScript = [] {
        const TLayerChoiceLayout lay = LayoutLayerChoice(11, LayerCount, 0, ScreenWidth, ScreenHeight);
        return test::SpecialFunctionsEntry(1) + test::TapCentre(lay.actionButton) + "wait 800\npng preview.png\n" +
               SpecialLastField("2") + test::kProbe;
    };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    // Both layers as the depth shift makes them, the preview seen.
    EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer0.TMP"))), test::Pack(test::ReadRecords(RunPath("Copy0.TMP"))));
    EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer1.TMP"))), test::Pack(test::ReadRecords(RunPath("Copy1.TMP"))));
    EXPECT_NE(test::Pack(test::ReadRecords(RunPath("Layer0.TMP"))),
              test::Pack({M(0, 0), L(40, 0), L(40, 20), L(0, 20), L(0, 0)}));
}

// The dot texture from entry 4: a layer that is not empty is replaced only
// after a yes; a frame leaving no field and an angled tool without a depth
// are refused; the layer stays.
TEST_F(SpecialFunctionsRun, DotTextureRefusals) {
    gSpecialPrepare = [] {
        test::WriteRecords("Layer0.TMP", {M(0, 0), L(10, 0)});
        TToolRecord t{};
        GetTool(t, 0);
        t.FWi = 30;
        t.FEt = 0;
        PutTool(t, 0);
    };
    gSpecialScript = [] {
        return test::SpecialFunctionsEntry(4) + "answer no\nwait 300\n" + test::kProbe +
               test::SpecialFunctionsEntry(4) + "answer yes\nwait 300\ntext 10,6\nkey Enter\nanswer ok\nwait 300\n" +
               test::SpecialFunctionsEntry(4) + "answer yes\nwait 300\ntext 10,1\nkey Enter\nanswer ok\nwait 300\n" +
               test::kProbe;
    };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    for (const Records& r : gSpecialLooks) EXPECT_EQ(test::Pack(r), test::Pack({M(0, 0), L(10, 0)}));
    EXPECT_TRUE(LogHas("", MessageText(58, -39).substr(0, 20))) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(LogHas("", MessageText(508, -39).substr(0, 20))) << ReadAll(RunPath("MENUREC.TXT"));
}

// The entries that hand over to other functions: the listing printed, the
// clip menu, the depth list and the 2D effects opened and left with Esc, the
// current layer as the target of the inner contours changes nothing.
TEST_F(SpecialFunctionsRun, EntriesOfOtherFunctions) {
    const test::PrintQueueFolder queue(RunDir());
    gSpecialPrepare = [] { test::WriteRecords("Layer0.TMP", {M(0, 0), L(10, 0), L(10, 10), L(0, 0)}); };
    gSpecialScript = [] {
        return test::SpecialFunctionsEntry(3) + "answer yes\nwait 1000\n" + test::SpecialFunctionsEntry(7) +
               "png clip.png\nkey Esc\nwait 300\n" + test::SpecialFunctionsEntry(8) + "png depths.png\nkey Esc\nwait 300\n" +
               test::SpecialFunctionsEntry(9) + "png effects.png\nkey Esc\nwait 300\n" + test::SpecialFunctionsEntry(13) +
               "png inner.png\nkey Esc\nwait 300\n" + test::kProbe;
    };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(queue.JobCount(), 1) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gSpecialLooks[0]), test::Pack({M(0, 0), L(10, 0), L(10, 10), L(0, 0)}));
    for (const char* png : {"clip.png", "depths.png", "effects.png", "inner.png"})
        EXPECT_FALSE(ReadAll(RunPath(png)).empty()) << png;
}

// Entry 13: the inner square goes to the picked layer, the outer one stays;
// the current layer as the target is refused and changes nothing.
const Records kSpecialNested = {M(0, 0), L(40, 0), L(40, 40), L(0, 40), L(0, 0),
                                M(10, 10), L(30, 10), L(30, 30), L(10, 30), L(10, 10)};

std::string SpecialInnerTo(int layer) {
    const TLayerChoiceLayout lay = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    return test::SpecialFunctionsEntry(13) + test::TapCentre(lay.entries[std::size_t(layer)]) + "wait 500\n";
}

TEST_F(SpecialFunctionsRun, InnerContoursToAnotherLayer) {
    gSpecialPrepare = [] {
        LayerCount = 1;
        test::WriteRecords("Layer0.TMP", kSpecialNested);
        test::WriteRecords("Layer1.TMP", {});
    };
    gSpecialScript = [] { return SpecialInnerTo(1) + test::kProbe; };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gSpecialLooks[0]), test::Pack(Records(kSpecialNested.begin(), kSpecialNested.begin() + 5)));
    EXPECT_EQ(test::Pack(test::ReadRecords(RunPath("Layer1.TMP"))),
              test::Pack(Records(kSpecialNested.begin() + 5, kSpecialNested.end())));
}

TEST_F(SpecialFunctionsRun, InnerContoursToTheCurrentLayerAreRefused) {
    gSpecialPrepare = [] {
        LayerCount = 1;
        test::WriteRecords("Layer0.TMP", kSpecialNested);
    };
    gSpecialScript = [] { return SpecialInnerTo(0) + "answer ok\nwait 300\n" + test::kProbe; };
    RunIt();
    ASSERT_EQ(gSpecialLooks.size(), 1u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(test::Pack(gSpecialLooks[0]), test::Pack(kSpecialNested));
    EXPECT_TRUE(LogHas("", MessageText(2656, -39).substr(0, 15))) << ReadAll(RunPath("MENUREC.TXT"));
}

}  // namespace
}  // namespace quor
