// "Ring engraving" (command 1384) from the Draw more menu in scripted runs
// of the whole program: a small distance table chosen in the file dialog,
// the dialog's values confirmed, the text store holds the expected lines
// (golden) and a PNG of the laid-out ring text is left in the run
// directory; a cancelled save question leaves every file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "drawing/DrawingFixture.h"
#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "text/RoundEngraving.h"
#include "ui/ButtonBox.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Drives two complete program runs by scripted input and judges them by the files they leave.
// SetUp prepares the parameter file and the ring table; the startWindow hook then finishes the
// state inside the running program and only there calls gRingScript, so each test sets that
// pointer, and gRingSquare if it needs records, before Run. Snapshots taken by RingLook during a
// run collect in gRingLooks and are compared after it, while the text store is read back from
// disk.
const char kRingTable[] =
    "Ring 86.8\r\n"
    "unendlich\t0\t\t4\t1\r\n"
    "30'\t12,5\t\t4\t0\r\n"
    "3'6\"\t40\t\t4\t0\r\n"
    "\t50\t\t0\t1\r\n";

using TRingFiles = std::map<std::string, std::string>;
// Maps path to raw bytes, so two maps are equal only if the same files exist with the same
// contents. MENUREC.TXT is left out because the run logs its commands there and would make two
// looks differ.
TRingFiles RingFilesHere() {
    TRingFiles out;
    for (const auto& e : fs::recursive_directory_iterator("."))
        if (e.is_regular_file() && e.path().filename() != "MENUREC.TXT") {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string((std::istreambuf_iterator<char>(in)), {});
        }
    return out;
}
std::vector<TRingFiles> gRingLooks;
void RingLook() { gRingLooks.push_back(RingFilesHere()); }

std::string RingClick(const TButtonRec& r) {
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 80\n";
}

// The file dialog's name field: the table's name typed, Enter.
std::string RingFileName(const std::string& name) {
    std::string s = RingClick(FileDialogLayout().nameField) + "key End\n";
    // Empties the field of a preset name of up to 60 characters; the start of a longer one would
    // stay in front of the typed name.
    for (int i = 0; i < 60; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 300\n";
}

// Finds button k, counted from 0 in the order given here (2 is "Abbruch"), by building the box
// spec again. The texts must match those of the real box: wording that changes its size would move
// the buttons and the tap would miss.
std::string RingSaveBoxButton(std::size_t k) {
    const BoxSpec spec = ButtonMessageBoxSpec("QUOR", SaveKindsText(1) + "\r\n" + MessageText(kMsgSaveFirst, -39),
                                              MessageText(100, -16), "SpeichUnter", MessageText(101, -16),
                                              "LOESCHEN", MessageText(609, -16), "Abbruch");
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, k, l, t, r, b);
    return "move " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\nwait 50\n" +
           test::Tap((l + r) / 2, (t + b) / 2);
}

const std::string kRingLook = "key Alt+F\nwait 50\nkey O\nwait 100\n";
// The entry of the Draw more menu (needs the menu file open).
std::string RingCommand() { return test::BarMenuEntry('R', 9, 1384) + "wait 300\n"; }
std::string (*gRingScript)() = nullptr;
bool gRingSquare = false;

class RingEngravingRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;  // no save question on quitting
        // The ring's settings: large 4, small 2.5, diameter 86.8.
        const f32 values[3] = {4.0f, 2.5f, 86.8f};
        // Copies 12 bytes in one go, so the three f32 values must lie next to each other in record
        // 4 in the order large, small, diameter.
        std::memcpy(&par[std::size_t(ParamRecordOffset(4) + kRoundLargeAt)], values, sizeof values);
        WriteAll(RunPath("QUOR.PAR"), par);
        WriteAll(RunPath("RING.TXT"), kRingTable);
        gRingLooks.clear();
        RegisterCommandHandler(3011, 3011, RingLook);
        ShellServices.startWindow = [] {
            ShortString<255> folder;
            folder = WorkDir;
            WriteParamRecord(kRoundFolderRecord, &folder, 256);
            if (gRingSquare) {
                // With records in a layer the command asks about saving first. They are written
                // straight to the file, so the counts have to be taken again afterwards.
                test::WriteRecords("Layer0.TMP", {MakeRecord(11, 10, 10), MakeRecord(10, 30, 10),
                                                  MakeRecord(10, 30, 30)});
                CountAllLayerRecords();
            }
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gRingScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        // Left set, the flag would give the next test a filled layer and a save question its
        // script does not answer.
        gRingSquare = false;
        ProgramRun::TearDown();
    }
};

TEST_F(RingEngravingRun, TableToTheUnrolledRingText) {
    // F1 accepts the ring dialog unchanged, so the lines are laid out with the 4, 2.5 and 86.8
    // that SetUp put into QUOR.PAR.
    gRingScript = [] {
        return RingCommand() + RingFileName("RING.TXT") + "wait 300\nkey F1\nwait 500\npng ring-engraving.png\n" +
               "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1384"), std::string::npos) << log;
    const std::string store = ReadAll(RunPath(kTextStoreName));
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize)) << log;
    TTextBlockHeader h{};
    std::memcpy(&h, store.data(), kTextHeaderSize);
    // Per pass: "ft", four marks, three labels and one inch part.
    ASSERT_EQ(+h.lineCount, 2 * (1 + 4 + 3 + 1));
    std::string lines;
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine l{};
        ASSERT_GT(ReadStoredTextLine(RunPath(kTextStoreName), n, l), 0);
        char buf[200];
        std::snprintf(buf, sizeof buf, "%d %c %u %.3f %.3f %.3f %s |", int(l.alignment), l.direction,
                      unsigned(l.layer), double(l.x), double(l.y), double(l.height), l.font.Str().c_str());
        lines += buf;
        // Byte codes keep the font's ring symbols readable in the golden file: "ft" becomes " 102
        // 116". Taken as unsigned char, codes above 127 do not turn negative.
        for (unsigned char c : l.text.Str()) lines += " " + std::to_string(int(c));
        lines += "\n";
    }
    test::ExpectGolden(lines, "text/ring-engraving-lines.txt");
    EXPECT_TRUE(Exists(RunPath("ring-engraving.png")));
}

TEST_F(RingEngravingRun, CancelledSaveQuestionChangesNothing) {
    gRingSquare = true;
    gRingScript = [] {
        return kRingLook + RingCommand() + RingFileName("RING.TXT") + RingSaveBoxButton(2) + "wait 300\n" + kRingLook +
               "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gRingLooks.size(), 2u) << log;
    EXPECT_EQ(gRingLooks[1], gRingLooks[0]);
    // Equal looks would also come from a layer that was empty all along, so its records must still
    // be there.
    EXPECT_FALSE(test::ReadRecords(RunPath("Layer0.TMP")).empty());
}

}  // namespace
}  // namespace quor
