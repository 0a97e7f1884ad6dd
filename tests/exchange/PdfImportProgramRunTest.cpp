// PDF import from the menus in scripted runs of the whole program: the
// I/O menu's "Import PDF" opens the import window, the three-page fixture
// is chosen, page 2 typed, Rebuild, the log and the help looked at, and
// "take + exit" appends page 2's vectors to the current layer, equal to
// MuPDF's reading of the page; one click on "Import" takes too, and
// one undo takes the vectors back. Esc takes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/PdfImport.h"
#include "exchange/PdfImportWindow.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/ImageFiles.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "../toolpath/PathRecordFiles.h"
#include "PdfImportSupport.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

const ::testing::Environment* const kPdfRunCleanupEnv =
    ::testing::AddGlobalTestEnvironment(new test::PdfFixtureCleanup);

std::string gPdfRunScript;

// The menu, the file named in the dialog (or the one it offers, the file
// opened before), and then the steps given.
std::string PdfOpenFromMenu(const std::string& steps) {
    const std::string name = test::PdfSystemName(test::PdfFixture("three.pdf"));
    return "wait 500\nkey Alt+O\nwait 300\n" + test::MenuListEntry(3, 3007) + "wait 800\n" +
           test::TapCentre(FileDialogLayout().nameField) + "text " + name + "\nwait 20\n" +
           "key Enter\nwait 1500\n" + steps;
}

std::string PdfMenuStep(int head, int entry) {
    return test::TapCentre(PdfImportMenuHeadRect(head)) + "wait 300\n" + test::TapCentre(PdfImportMenuEntryRect(head, entry)) +
           "wait 800\n";
}

// The page field: a click starts a new number, Enter takes it.
std::string PdfTypePage(const std::string& page) {
    i32 x = 0, y = 0;
    PdfImportClientOrigin(x, y);
    const i32 fx = x + 632 / 2 - 130 / 2 + 46 + 17, fy = y + 2 + 9;
    return test::Tap(fx, fy) + "text " + page + "\nwait 50\nkey Enter\nwait 1500\n";
}

class PdfImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        test::PdfFixtureDir();
    }
    std::vector<TVectorRecord> Layer() { return test::ReadRecordFile(RunPath("Layer0.TMP")); }
    // The records as a result file, for the oracle.
    std::string OracleOf(const std::vector<TVectorRecord>& recs) {
        std::string bytes;
        for (const TVectorRecord& r : recs) {
            TPdfVectorRecord p{};
            const i16 code = r.kind;
            std::memcpy(&p.code, &code, 2);
            std::memcpy(&p.x, &r.x, 4);
            std::memcpy(&p.y, &r.y, 4);
            bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        WriteAll(RunPath("taken.tks"), bytes);
        int status = 0;
        const std::string out = test::PdfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                        "/tests/exchange/pdf_oracle.py' '" + test::PdfFixture("three.pdf") +
                                                        "' 2 16 '" + RunPath("taken.tks") + "' 2>&1",
                                                    &status);
        return status == 0 ? out.substr(0, 2) : out;
    }
};

const std::vector<TVectorRecord> kPdfRunLayer = {MakeRecord(11, 1, 1), MakeRecord(10, 5, 1)};

TEST_F(PdfImportRun, PageTwoOfThreeTakenIntoTheLayerAndUndone) {
    static std::string shots;
    shots = RunDir();
    ShellServices.startWindow = [] {
        test::WriteRecordFile("Layer0.TMP", kPdfRunLayer);
        CountAllLayerRecords();
        const std::string s = PdfOpenFromMenu(
            PdfTypePage("2") + PdfMenuStep(1, 1) + "png " + shots + "pdf-window.png\n" + PdfMenuStep(2, 1) + "png " +
            shots + "pdf-loginfo.png\nkey Esc\nwait 500\n" + PdfMenuStep(2, 2) + "png " + shots +
            "pdf-help.png\nkey Esc\nwait 500\npng " + shots + "pdf-back.png\n" + PdfMenuStep(0, 1) + "wait 800\npng " +
            shots + "pdf-taken.png\nquit\n");
        gPdfRunScript = s;
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage) << gPdfRunScript;
    for (const char* png : {"pdf-window.png", "pdf-loginfo.png", "pdf-help.png", "pdf-back.png", "pdf-taken.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    const auto layer = Layer();
    ASSERT_GT(layer.size(), kPdfRunLayer.size()) << ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<TVectorRecord> taken(layer.begin() + long(kPdfRunLayer.size()), layer.end());
    EXPECT_EQ(OracleOf(taken), "ok");
    EXPECT_EQ(taken.size(), 5u);  // the rectangle of page 2
    EXPECT_TRUE(LogHas("#3007", " Start pdfImport"));
    EXPECT_TRUE(LogHas("#3007", " pdfImport: " + std::to_string(taken.size()) + " Pos")) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FALSE(Exists(RunPath("ergp.tks")));
    EXPECT_FALSE(Exists(RunPath("ergp.bmp")));
    // The window showed the page picture on its left half: not all one colour.
    Image shot;
    ASSERT_TRUE(LoadPng(RunPath("pdf-window.png"), shot));
    i32 x = 0, y = 0;
    PdfImportClientOrigin(x, y);
    bool mixed = false;
    for (i32 yy = y + 30; yy < y + 540 && !mixed; yy += 3)
        for (i32 xx = x + 2; xx < x + 314 && !mixed; xx += 3) mixed = shot.At(xx, yy) != shot.At(x + 2, y + 30);
    EXPECT_TRUE(mixed);
}

TEST_F(PdfImportRun, UndoRestoresTheLayerAndEscTakesNothing) {
    ShellServices.startWindow = [] {
        test::WriteRecordFile("Layer0.TMP", kPdfRunLayer);
        CountAllLayerRecords();
        // Taken by a click on "Import", then undone; then opened and left
        // with Esc; then the dialog cancelled and the window left with Esc.
        i32 x = 0, y = 0;
        PdfImportClientOrigin(x, y);
        const i32 ix = x + 632 - 7 * 6 - 5 + 20, iy = y + 4 + 8;
        const std::string s = PdfOpenFromMenu(test::ScriptClick(ix, iy) + "wait 500\n" +
                                              test::kUndo + "wait 500\n") +
                              PdfOpenFromMenu("key Esc\nwait 800\n") + "key Alt+O\nwait 300\n" +
                              test::MenuListEntry(3, 3007) + "wait 800\nkey Esc\nwait 800\nkey Esc\nwait 800\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(test::BytesOfRecords(Layer()), test::BytesOfRecords(kPdfRunLayer));
    EXPECT_TRUE(LogHas("#3007", " pdfImport: 2 Pos")) << ReadAll(RunPath("MENUREC.TXT"));
    // Three imports started, one taken.
    int started = 0, taken = 0;
    for (const std::string& l : LogLines()) {
        started += l.find("Start pdfImport") != std::string::npos;
        taken += l.find(" pdfImport: ") != std::string::npos;
    }
    EXPECT_EQ(started, 3);
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(Exists(RunPath("ergp.tks")));
}

}  // namespace
}  // namespace quor
