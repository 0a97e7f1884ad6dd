// The PDF import window's rules on its parts (page field, page controls,
// layout and the fitted preview panel, sub-windows that keep the
// conversion) with real conversions of the generated fixtures, and the
// import driver that appends the result to the layer: block reads, the
// log line, damaged result files, a write that fails in the middle, and a
// fuzz run over mutated result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/PdfImport.h"
#include "exchange/PdfImportCommand.h"
#include "exchange/PdfImportWindow.h"
#include "foundation/base/DisplayText.h"
#include "exchange/ExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "../toolpath/PathRecordFiles.h"
#include "PdfImportSupport.h"

namespace quor {
namespace {

using test::PdfFixture;
using test::PdfSystemName;

// GoogleTest takes ownership of the environment and deletes it itself, so nothing here may free
// it. Registration happens while statics are initialised, before the tests run.
const ::testing::Environment* const kPdfWindowCleanupEnv =
    ::testing::AddGlobalTestEnvironment(new test::PdfFixtureCleanup);

// The open dialog's answers: the next name, empty for a cancel.
std::string gPdfNextChoice;
// Grows with every test step that opens the dialog, so a check compares it before and after an
// action to prove that no file was asked for.
int gPdfDialogRuns = 0;
// Stands in for the system's open dialog. An empty name gives false, which the window takes as a
// cancel. The answer stays in force until the next Choose.
bool PdfScriptedDialog(TPdfOpenDialog& d) {
    ++gPdfDialogRuns;
    d.fileName = gPdfNextChoice;
    return !gPdfNextChoice.empty();
}

// GoogleTest builds a new fixture for every test, so the form starts fresh each time. The page
// number, the page count and the pointer to the open form are globals that outlive it, which is
// why SetUp and TearDown handle them.
class PdfWindowTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        // Failing conversions are part of these tests, so the error display is replaced by one
        // that does nothing.
        ExchangeServices.showPdfErrors = [](const std::string&) {};
        InitPdfImportWindow();
        // The page globals would otherwise carry the last page of an earlier test into this one.
        PdfPageNumber = 1;
        PdfPageCount = 1;
        gPdfDialogRuns = 0;
        form.OpenDialog1.execute = &PdfScriptedDialog;
        SetOpenPdfImportForm(&form);
    }
    void TearDown() override {
        // The form is a member and dies with the fixture. The global pointer to it, and the
        // preview map's hook and canvas, must be cleared first or they could outlive what they
        // refer to.
        SetOpenPdfImportForm(nullptr);
        PdfPreviewMap.layoutHook = nullptr;
        PdfPreviewMap.canvas = nullptr;
        RunDirTest::TearDown();
    }

public:
    // The table's steps use these.
    using RunDirTest::Exists;
    using RunDirTest::ReadAll;
    using RunDirTest::RunDir;
    using RunDirTest::RunPath;
    // Only sets the answer; the conversion starts when a later step opens the dialog. An empty
    // argument stays empty and so means a cancel, while any other is turned into the path of a
    // fixture.
    void Choose(const std::string& file) { gPdfNextChoice = file.empty() ? "" : PdfSystemName(PdfFixture(file)); }
    // Reads the file anew on each call, so it shows the latest conversion.
    std::vector<test::PdfRec> Result() { return test::ReadPdfResult(RunPath("ergp.tks")); }
    TPdfImportForm form;
};

// One user step on the window and what it must show afterwards.
struct PdfWindowStep {
    const char* what;
    // Both functions get the fixture and the form as arguments, so the lambdas in the table need
    // not capture the test object.
    std::function<void(PdfWindowTest&, TPdfImportForm&)> act;
    std::function<void(PdfWindowTest&, TPdfImportForm&)> check;
};

// Sets the whole text first and then calls the change handler once, so "999" arrives as one change
// and not as 9, 99 and 999.
void TypePage(TPdfImportForm& f, const char* text) {
    f.PageEdit.text = text;
    f.PageEditChange();
}

// The controls must be visible in either case. A file with one page only disables them, while one
// with several pages enables the panel, the field and both labels together.
void ExpectPageControls(const TPdfImportForm& f, const char* page, const char* count, bool enabled) {
    EXPECT_TRUE(f.PagePanel.visible && f.PageEdit.visible && f.PageLabelN.visible && f.PageLabelT.visible);
    EXPECT_EQ(f.PageEdit.text, page);
    EXPECT_EQ(f.PageLabelN.text, count);
    EXPECT_EQ(f.PageEdit.enabled, enabled);
    EXPECT_EQ(f.PageLabelN.enabled, enabled);
    EXPECT_EQ(f.PageLabelT.enabled, enabled);
    EXPECT_EQ(f.PagePanel.enabled, enabled);
}

// The first record of a page of twelve.pdf is a move at x = 10 k points.
void ExpectTwelvePage(PdfWindowTest& t, int k) {
    const auto r = t.Result();
    // A failed ASSERT leaves only this helper, not the calling test. It is needed here because
    // r[0] is read next.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, kPdfMoveTo);
    EXPECT_FLOAT_EQ(r[0].x, f32(10 * k) * PdfPointToMm);
}

// All steps work on one form, so their order matters: reopening the same file expects page 12 only
// because the step before it ended there. Inserting or moving a step changes what the later ones
// must show.
TEST_F(PdfWindowTest, WindowRulesFollowTheUsersSteps) {
    const i32 cw = form.clientWidth;
    const std::vector<PdfWindowStep> steps = {
        {"a cancelled first dialog", [](PdfWindowTest& t, TPdfImportForm& f) {
             t.Choose("");
             f.FormResize();
             f.FormActivate();
         },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             EXPECT_EQ(f.caption, "pdfImport");
             // A cancel must still leave a result file, but one without records.
             EXPECT_TRUE(t.Exists(t.RunPath("ergp.tks")));
             EXPECT_TRUE(t.Result().empty());
             EXPECT_EQ(PdfImportDir, sys::FromOsPath(t.RunDir()));
         }},
        {"a one-page file", [](PdfWindowTest& t, TPdfImportForm& f) {
             t.Choose("paths.pdf");
             f.open1Click();
         },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             ExpectPageControls(f, "1", "/1", false);
             // The title shows the path as the screen writes paths.
             EXPECT_EQ(f.caption, "pdfImport : " + DisplayPath(PdfCurrentFile));
             EXPECT_EQ(f.caption.find('\\'), std::string::npos) << f.caption;
             EXPECT_FALSE(t.Result().empty());
         }},
        {"a twelve-page file", [](PdfWindowTest& t, TPdfImportForm& f) {
             t.Choose("twelve.pdf");
             f.open1Click();
         },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             ExpectPageControls(f, "1", "/12", true);
             ExpectTwelvePage(t, 1);
         }},
        {"page 0", [](PdfWindowTest&, TPdfImportForm& f) { TypePage(f, "0"); },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             // Page 0 lies below the range, so the field itself is rewritten to 1 and the result
             // stays that of page 1.
             ExpectPageControls(f, "1", "/12", true);
             ExpectTwelvePage(t, 1);
         }},
        {"letters", [](PdfWindowTest&, TPdfImportForm& f) { TypePage(f, "ab"); },
         [](PdfWindowTest&, TPdfImportForm& f) { EXPECT_EQ(f.PageEdit.text, "1"); }},
        {"a number with letters after it", [](PdfWindowTest&, TPdfImportForm& f) { TypePage(f, "3x"); },
         [](PdfWindowTest&, TPdfImportForm& f) { EXPECT_EQ(f.PageEdit.text, "1"); }},
        {"page 999 of 12", [](PdfWindowTest&, TPdfImportForm& f) { TypePage(f, "999"); },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             // A number beyond the end is brought down to the last page, in the field, in the
             // global and in the result, whose move then lies at x = 120 points.
             EXPECT_EQ(f.PageEdit.text, "12");
             EXPECT_EQ(PdfPageNumber, 12);
             ExpectTwelvePage(t, 12);
         }},
        {"the same file again", [](PdfWindowTest& t, TPdfImportForm& f) {
             t.Choose("twelve.pdf");
             f.open1Click();
         },
         [](PdfWindowTest& t, TPdfImportForm& f) {
             // Opening the same file keeps the page. The next step shows that a different file
             // goes back to page 1.
             ExpectPageControls(f, "12", "/12", true);
             ExpectTwelvePage(t, 12);
         }},
        {"another file", [](PdfWindowTest& t, TPdfImportForm& f) {
             t.Choose("three.pdf");
             f.open1Click();
         },
         [](PdfWindowTest&, TPdfImportForm& f) { ExpectPageControls(f, "1", "/3", true); }},
        {"preview off", [](PdfWindowTest&, TPdfImportForm& f) { f.pdfpreview1Click(); },
         [cw](PdfWindowTest&, TPdfImportForm& f) {
             EXPECT_FALSE(PdfPreviewOn);
             EXPECT_FALSE(f.previewChecked);
             EXPECT_FALSE(f.Image1.visible);
             EXPECT_FALSE(f.Label4.visible);
             // Without the picture the area takes the whole width except a margin of 4: a client
             // width of 800 gives left 4 and width 796.
             EXPECT_EQ(f.areaLeft, 4);
             EXPECT_EQ(f.areaWidth, cw - 4);
         }},
        {"preview on", [](PdfWindowTest&, TPdfImportForm& f) { f.pdfpreview1Click(); },
         [cw](PdfWindowTest&, TPdfImportForm& f) {
             EXPECT_TRUE(PdfPreviewOn && f.Image1.visible && f.Label4.visible);
             // The picture gets the left half, with the division rounding down. A client width of
             // 801 gives an image 400 wide, a picture area of 399, and a drawing area starting at
             // 404 with width 397, which again ends at 801.
             EXPECT_EQ(f.Image1.width, cw / 2);
             EXPECT_EQ(PdfPictureAreaWidth, cw / 2 - 1);
             EXPECT_EQ(PdfPictureAreaHeight, f.clientHeight - f.PagePanel.height - 1);
             EXPECT_EQ(f.areaLeft, cw / 2 + 4);
             EXPECT_EQ(f.areaWidth, cw - (cw / 2 + 4));
         }},
        {"a page box narrower than the whole-width area", [](PdfWindowTest&, TPdfImportForm& f) {
             // The click toggles, and the step before left the preview on, so this one turns it
             // off and gives the panel the whole width.
             f.pdfpreview1Click();
             TypePage(f, "2");
         },
         [](PdfWindowTest&, TPdfImportForm& f) {
             const i32 nw = PdfPreviewMap.neededWidth, nh = PdfPreviewMap.neededHeight;
             // The expectations below hold only when the page is narrower than the area, so a
             // wider one stops this check here.
             ASSERT_LT(nw, f.areaWidth);
             EXPECT_EQ(f.Panel1.width, nw);
             // Each half is rounded down on its own. With left 4, area width 796 and page width
             // 301 this is 4 + 398 - 150 = 252, one more than halving the difference would give.
             EXPECT_EQ(f.Panel1.left, f.areaLeft + f.areaWidth / 2 - nw / 2);
             EXPECT_EQ(f.Panel1.height, nh < f.areaHeight ? nh : f.areaHeight);
             EXPECT_EQ(f.PaintBox1.width, f.Panel1.width);
             // The right edge is the last pixel column, 299 for a width of 300, while the base
             // line is the full height and so lies just below the last row.
             EXPECT_EQ(PdfPreviewMap.right, f.PaintBox1.width - 1);
             EXPECT_EQ(PdfPreviewMap.baseLine, f.PaintBox1.height);
         }},
    };
    for (const PdfWindowStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this, form);
        s.check(*this, form);
    }
    // Info, the log and the help come back to the same conversion: the
    // result stays and no file is asked for again.
    const std::string before = ReadAll(RunPath("ergp.tks"));
    // Two empty strings would compare equal below, so the result must hold something first.
    ASSERT_FALSE(before.empty());
    const int runs = gPdfDialogRuns;
    form.about1Click();
    form.pdfinfo1Click();
    form.help1Click();
    EXPECT_EQ(ReadAll(RunPath("ergp.tks")), before);
    EXPECT_EQ(gPdfDialogRuns, runs);
    EXPECT_EQ(PdfLogInfoText(), PdfImportLog + "Directory: " + PdfImportDir + "\r\n");
    EXPECT_NE(PdfImportLog.find("pdf width"), std::string::npos);
}

// A conversion that renders no picture leaves the picture area empty, and
// the log says why.
TEST_F(PdfWindowTest, FailedConversionShowsNoPictureAndKeepsTheLog) {
    // A good conversion comes first, so that the false expected later proves the picture was
    // dropped and not merely never loaded.
    Choose("three.pdf");
    form.FormResize();
    form.FormActivate();
    ASSERT_TRUE(form.pictureLoaded);
    Choose("hostile-truncated.pdf");
    form.open1Click();
    EXPECT_FALSE(form.pictureLoaded);
    EXPECT_FALSE(Exists(RunPath("ergp.bmp")));
    EXPECT_FALSE(PdfImportLog.empty());
    // Searching for an empty string always succeeds, so this line proves something only together
    // with the check above it.
    EXPECT_NE(PdfLogInfoText().find(PdfImportLog), std::string::npos);
}

// Values below the range, zero included, become the minimum, 1 << 30 becomes the maximum, and 16
// passes unchanged.
TEST_F(PdfWindowTest, SplineResolutionIsKeptWithinBounds) {
    const struct {
        i32 given, kept;
    } cases[] = {{-5, kPdfMinSplineResolution}, {0, kPdfMinSplineResolution}, {16, 16}, {1 << 30, kPdfMaxSplineResolution}};
    for (const auto& c : cases) {
        ShowPdfImportForm(c.given);  // no screen: the window opens, asks for nothing and closes
        EXPECT_EQ(PdfSplineResolution, c.kept) << c.given;
    }
}

// ---- the driver ----

TPdfVectorRecord PdfRecordOf(i16 code, f32 x, f32 y, u8 zero = 0) {
    TPdfVectorRecord r;
    // The code takes two bytes and x follows at byte 2, which is not aligned for an f32, so the
    // fields are filled bytewise.
    std::memcpy(&r.code, &code, 2);
    std::memcpy(&r.x, &x, 4);
    std::memcpy(&r.y, &y, 4);
    r.zero = zero;
    return r;
}

// Gives the records' memory image exactly as the result file holds it. No records give an empty
// string, and so an empty file.
std::string PdfBytes(const std::vector<TPdfVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TPdfVectorRecord));
}

class PdfDriverTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        CamError = 0;
        // Two records stand in the layer beforehand, so a driver that overwrote instead of
        // appending would be noticed.
        test::WriteRecordFile(RunPath("LAYER.TMP"), {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)});
    }
    void TearDown() override {
        // A planted fault would otherwise stay active for the file work of the base class and the
        // next test.
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    void WriteResult(const std::string& bytes) { WriteAll(RunPath("ergp.tks"), bytes); }
    // Runs the driver on the result and layer files of the run directory and returns the number of
    // records it reports as appended.
    i32 Read() { return ReadPdfVectors(sys::FromOsPath(RunPath("ergp.tks")), sys::FromOsPath(RunPath("LAYER.TMP"))); }
    std::vector<TVectorRecord> Layer() { return test::ReadRecordFile(RunPath("LAYER.TMP")); }
    // Whether a line of the session log starts with prefix and holds part.
    bool LogHas(const std::string& prefix, const std::string& part) {
        std::istringstream in(ReadAll(RunPath("MENUREC.TXT")));
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // the test below a prefix test.
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PdfDriverTest, BlocksOfResultRecordsAreAppendedAndCounted) {
    // The sizes sit around the block limit: an empty file, a single record, one short of a block,
    // exactly one, one over, and two blocks with a rest of 7.
    for (const i32 n : {0, 1, kPdfReadBlock - 1, kPdfReadBlock, kPdfReadBlock + 1, 2 * kPdfReadBlock + 7}) {
        SCOPED_TRACE(n);
        // The layer is reset for each size, since the driver appends and the counts would
        // otherwise add up.
        test::WriteRecordFile(RunPath("LAYER.TMP"), {MakeRecord(11, 1, 2), MakeRecord(10, 3, 4)});
        std::vector<TPdfVectorRecord> r;
        // Even k is a move and odd k a line, at (k, -k), so a lost, doubled or swapped record
        // shows at its own index.
        for (i32 k = 0; k < n; ++k) r.push_back(PdfRecordOf(k % 2 ? kPdfDrawTo : kPdfMoveTo, f32(k), f32(-k)));
        WriteResult(PdfBytes(r));
        EXPECT_EQ(Read(), n);
        const auto layer = Layer();
        ASSERT_EQ(layer.size(), std::size_t(n) + 2);
        // The record that was last before the import must still be in place. The unary plus makes
        // a plain value of the field, so the macro does not bind a reference to the field itself.
        EXPECT_EQ(+layer[1].x, 3.0f);
        for (i32 k = 0; k < n; ++k) {
            const TVectorRecord& v = layer[std::size_t(k) + 2];
            // The result's move code becomes layer kind 11 and its draw code kind 10. Record 3
            // therefore lands at index 5 as kind 10 with x = 3 and y = -3.
            ASSERT_EQ(v.kind, k % 2 ? 10 : 11) << k;
            ASSERT_EQ(+v.x, f32(k));
            ASSERT_EQ(+v.y, f32(-k));
            ASSERT_EQ(+v.value, 0.0f);
        }
        // The text on both sides of the number keeps a count of 1 from matching a longer number
        // that contains it.
        EXPECT_TRUE(LogHas("#3007", " pdfImport: " + std::to_string(n) + " Pos")) << ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(PdfDriverTest, NoResultFileAppendsNothingAndLogsZero) {
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Layer().size(), 2u);
    EXPECT_TRUE(LogHas("#3007", " pdfImport: 0 Pos"));
}

TEST_F(PdfDriverTest, DamagedResultGivesOnlyMovesAndLines) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    const std::vector<TPdfVectorRecord> r = {
        PdfRecordOf(kPdfMoveTo, 1, 1),   PdfRecordOf(kPdfDrawTo, 2, 2),  PdfRecordOf(kPdfDrawTo2, 3, 3),
        PdfRecordOf(13, 4, 4),           PdfRecordOf(0x10A, 5, 5),       PdfRecordOf(-1, 6, 6),
        PdfRecordOf(kPdfDrawTo, nan, 7), PdfRecordOf(kPdfDrawTo, 8, inf), PdfRecordOf(kPdfMoveTo, 9, 9, 77)};
    // A tail of five bytes that is not a whole record.
    WriteResult(PdfBytes(r) + std::string(5, '\x0a'));
    // Of nine records the first three and the last survive. The codes 13, 0x10A and -1 are
    // dropped, as are the two with a non-finite coordinate, and the five-byte tail counts for
    // nothing. 0x10A has 10 as its low byte, so a reader looking at one byte would wrongly take it
    // for a line. The 77 in the last record's zero byte does not matter.
    EXPECT_EQ(Read(), 4);
    const auto layer = Layer();
    ASSERT_EQ(layer.size(), 6u);
    // Both draw codes end up as kind 10. The index is shifted by 2 to pass over the records from
    // SetUp.
    const struct {
        u8 kind;
        f32 x;
    } want[] = {{11, 1}, {10, 2}, {10, 3}, {11, 9}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(layer[std::size_t(k) + 2].kind, want[k].kind) << k;
        EXPECT_EQ(+layer[std::size_t(k) + 2].x, want[k].x) << k;
    }
}

// A write that fails in the middle keeps what was written (the undo level
// takes it back), logs the count written and leaves the error pending for
// one report.
TEST_F(PdfDriverTest, WriteFailureInTheMiddleKeepsWhatWasWritten) {
    std::vector<TPdfVectorRecord> r;
    // Each record is valid by itself, so a count short of the total can come only from the planted
    // fault.
    for (i32 k = 0; k < 2 * kPdfReadBlock + 3; ++k) r.push_back(PdfRecordOf(k % 2 ? kPdfDrawTo : kPdfMoveTo, 1, 1));
    WriteResult(PdfBytes(r));
    faults::FailOperation("LAYER.TMP", 2, 28, faults::Op::Write);
    const i32 n = Read();
    // Only the first block reached the layer. The return value, the file and the log line must
    // agree on that, and the file also holds its two earlier records.
    EXPECT_EQ(n, kPdfReadBlock);
    EXPECT_EQ(Layer().size(), std::size_t(kPdfReadBlock) + 2);
    EXPECT_GT(CamError, 0);
    EXPECT_TRUE(LogHas("#3007", " pdfImport: " + std::to_string(kPdfReadBlock) + " Pos"));
}

// Whatever the damage, the returned count must equal the records in the layer, and each of them
// must be a move or a line with finite coordinates.
TEST_F(PdfDriverTest, MutatedResultFilesNeverCrash) {
    std::vector<TPdfVectorRecord> seedRecs;
    for (i32 k = 0; k < 40; ++k) seedRecs.push_back(PdfRecordOf(k % 3 ? kPdfDrawTo : kPdfMoveTo, f32(k), f32(k * 2)));
    const std::string seed = PdfBytes(seedRecs);
    const char* env = std::getenv("QUOR_PDF_READ_FUZZ_CASES");
    // Without the variable 300 cases run, 60 for each kind of damage. Text that is no number reads
    // as 0 and is raised to one case.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    // The fixed seed makes a failure repeatable, but the cases share one generator, so reaching
    // case 17 means running those before it.
    std::mt19937 rng(95);
    for (int c = 0; c < cases; ++c) {
        std::string b = seed;
        switch (c % 5) {
        case 0:  // bit flips
            for (int i = 0; i < 8; ++i) b[rng() % b.size()] ^= char(1 << (rng() % 8));
            break;
        case 1:  // a cut anywhere
            // The remainder is below the full size, so at least one byte goes and the file may
            // even become empty.
            b.resize(rng() % b.size());
            break;
        case 2: {  // non-finite coordinates
            // The last value is finite, just under the largest f32, so it tests the edge of the
            // range and not the rejection of non-finite numbers.
            const f32 bad[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                               -std::numeric_limits<f32>::infinity(), 3.4e38f};
            const std::size_t rec = rng() % seedRecs.size();
            // Past the two bytes of the code, the offset picks x at byte 2 or y at byte 6 of the
            // record.
            const std::size_t at = rec * sizeof(TPdfVectorRecord) + 2 + 4 * (rng() % 2);
            std::memcpy(&b[at], &bad[rng() % 4], 4);
            break;
        }
        case 3:  // huge codes
            for (int i = 0; i < 4; ++i) {
                // The cast keeps 16 bits of the random number, so negative codes occur, and now
                // and then a valid one may too.
                const i16 code = i16(rng());
                std::memcpy(&b[(rng() % seedRecs.size()) * sizeof(TPdfVectorRecord)], &code, 2);
            }
            break;
        default:  // random bytes appended
            // Between 0 and 39 bytes are added, which can form whole records of random content as
            // well as a partial one at the end.
            for (int i = 0, n = int(rng() % 40); i < n; ++i) b.push_back(char(rng()));
        }
        // Starting from an empty layer lets its size be compared directly with the count returned.
        test::WriteRecordFile(RunPath("LAYER.TMP"), {});
        WriteResult(b);
        const i32 n = Read();
        const auto layer = Layer();
        ASSERT_EQ(layer.size(), std::size_t(n)) << "case " << c;
        for (const TVectorRecord& v : layer) {
            ASSERT_TRUE(v.kind == 10 || v.kind == 11) << "case " << c;
            ASSERT_TRUE(std::isfinite(+v.x) && std::isfinite(+v.y)) << "case " << c;
        }
    }
}

}  // namespace
}  // namespace quor
