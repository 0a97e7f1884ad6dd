// The PDF page import: the handlers' records (closing, dropping, curves,
// the matrix stack, long paths), every fixture page against MuPDF's reading
// of it (pdf_oracle.py), the log against pdfinfo, the page picture against
// pdftoppm, the preview's mapping, failing result files and hostile files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "exchange/PdfImport.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/Cp1252.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "platform/PdfLibrary.h"
#include "support/Fixture.h"
#include "PdfImportSupport.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::PdfFixture;
using test::PdfRunCommand;
using test::PdfSystemName;
using test::ReadPdfResult;

// The static initialiser registers this before main runs the tests, and gtest takes ownership of
// the object. Its TearDown comes after the last test and removes the fixture folder only if this
// process generated one.
const ::testing::Environment* const kPdfCleanupEnv =
    ::testing::AddGlobalTestEnvironment(new test::PdfFixtureCleanup);

// Error boxes shown since the last reset, and the text of the latest one. They sit at file level
// because the lambda that SetUp installs captures nothing.
i32 gPdfBoxes = 0;
std::string gPdfBoxText;

// Points the import at the test's own run folder and replaces the error box with a counter. The
// spline resolution is not set here, so a test that depends on N sets it itself or takes the value
// in force.
class PdfImportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        gPdfBoxes = 0;
        gPdfBoxText.clear();
        ExchangeServices.showPdfErrors = [](const std::string& text) {
            ++gPdfBoxes;
            gPdfBoxText = text;
        };
        PdfImportDir = sys::FromOsPath(RunDir());
        // The resolution's N alone, as the oracle samples; the tolerance has
        // its own test.
        PdfCurveTolerance = 0;
    }
    // The tolerance is a global that outlives the test, so the value SetUp cleared is put back for
    // whatever runs next in the same process.
    void TearDown() override {
        PdfCurveTolerance = 0.01;
        RunDirTest::TearDown();
    }
    // The name in the program's own path form, as the conversion takes it. Result and Oracle reach
    // the same file through RunPath, which gives the operating system's form; the two must not be
    // mixed.
    std::string Tks() const { return PdfImportDir + "ergp.tks"; }
    std::vector<test::PdfRec> Result() { return ReadPdfResult(RunPath("ergp.tks")); }
    void Convert(const std::string& file, i32 page, const std::string& picture = "") {
        ConvertPdfPage(PdfSystemName(PdfFixture(file)), Tks(), picture, page);
    }
    // Compares the ergp.tks now on disk with the oracle's reading, so it must follow the Convert
    // of the same file and page, with PdfSplineResolution unchanged in between. On exit status 0
    // the first two characters come back, to be compared with "ok"; otherwise the whole output,
    // error stream included, so that the failing check prints the reason.
    std::string Oracle(const std::string& file, i32 page) {
        int status = 0;
        const std::string out = PdfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                  "/tests/exchange/pdf_oracle.py' '" + PdfFixture(file) + "' " +
                                                  std::to_string(page) + " " + std::to_string(PdfSplineResolution) +
                                                  " '" + RunPath("ergp.tks") + "' 2>&1",
                                              &status);
        return status == 0 ? out.substr(0, 2) : out;
    }
};

// Records in points, as the handlers take them.
struct PdfPt {
    // 11 starts a subpath (kPdfMoveTo), 10 draws to the point (kPdfDrawTo).
    i16 code;
    double x, y;
};

// Scales the wanted points to millimetres in single precision, as the records hold them: 10 points
// become about 3.528 mm. A wrong record count leaves this helper through ASSERT_EQ but not the
// calling test, so the cases after it still run.
void ExpectPdfRecords(const std::vector<test::PdfRec>& got, const std::vector<PdfPt>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].code, want[k].code) << what << " record " << k;
        EXPECT_FLOAT_EQ(got[k].x, f32(want[k].x) * PdfPointToMm) << what << " record " << k;
        EXPECT_FLOAT_EQ(got[k].y, f32(want[k].y) * PdfPointToMm) << what << " record " << k;
        EXPECT_EQ(got[k].zero, 0) << what;
    }
}

// Each case feeds the handlers directly, without a PDF file, and compares the whole result file.
// The last painting or ending call of a case decides whether its path is written, closed or
// dropped.
TEST_F(PdfImportTest, HandlerRecordsFollowTheDecidedRules) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<PdfPt> want;
    };
    // Leaves the path open and unpainted, so that the differences between the cases using it come
    // from the PdfClosePath calls that follow.
    auto triangle = [] {
        PdfMoveTo(nullptr, nullptr, 0, 0);
        PdfLineTo(nullptr, nullptr, 10, 0);
        PdfLineTo(nullptr, nullptr, 10, 10);
    };
    // The same three points with and without the line back to the start: a closed path has one
    // draw record more.
    const std::vector<PdfPt> open = {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}};
    const std::vector<PdfPt> closed = {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 0}};
    std::vector<Case> cases = {
        {"re alone: one move and four draws",
         [] {
             // Corner (10, 20) with width 30 and height 40 reaches (40, 60). The rectangle brings
             // its own closing draw and the fill must not add a second one, hence five records and
             // not six.
             PdfRectangle(nullptr, nullptr, 10, 20, 30, 40);
             PdfClosePath(nullptr, nullptr, kPdfPathFill);
         },
         {{11, 10, 20}, {10, 40, 20}, {10, 40, 60}, {10, 10, 60}, {10, 10, 20}}},
        {"S does not close", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathStroke); }, open},
        {"n drops the path", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathEnd); }, {}},
        {"h closes, S writes",
         [&] {
             // The closing draw comes from h; the S after it writes the path as it stands, as the
             // case "S does not close" shows.
             triangle();
             PdfClosePath(nullptr, nullptr, kPdfPathCloseSubpath);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         closed},
        {"s", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathCloseStroke); }, closed},
        {"f", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathFill); }, closed},
        {"f*", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathFillEvenOdd); }, closed},
        {"B", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathFillStroke); }, closed},
        {"b", [&] { triangle(); PdfClosePath(nullptr, nullptr, kPdfPathCloseFillStroke); }, closed},
        {"modes 2, 8, 9, 10 paint nothing and the unpainted path is dropped",
         [&] {
             // Mode 12 is tried along with the four in the case's name. None of them writes the
             // triangle, and EndPdfConversion drops what is still unpainted.
             triangle();
             for (i32 mode : {2, 8, 9, 10, 12}) PdfClosePath(nullptr, nullptr, mode);
         },
         {}},
        {"h after re draws no line back to the earlier subpath",
         [] {
             // The rectangle is closed already, so h has nothing to add, and the line from (0, 0)
             // to (50, 0) stays open under S: two records and five.
             PdfMoveTo(nullptr, nullptr, 0, 0);
             PdfLineTo(nullptr, nullptr, 50, 0);
             PdfRectangle(nullptr, nullptr, 10, 10, 5, 5);
             PdfClosePath(nullptr, nullptr, kPdfPathCloseSubpath);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         {{11, 0, 0}, {10, 50, 0}, {11, 10, 10}, {10, 15, 10}, {10, 15, 15}, {10, 10, 15}, {10, 10, 10}}},
        {"a fill closes every subpath",
         [] {
             // Closing goes by subpath: the first returns to (0, 0), the second to (20, 0), which
             // makes six points and two closing draws.
             PdfMoveTo(nullptr, nullptr, 0, 0);
             PdfLineTo(nullptr, nullptr, 10, 0);
             PdfLineTo(nullptr, nullptr, 10, 10);
             PdfMoveTo(nullptr, nullptr, 20, 0);
             PdfLineTo(nullptr, nullptr, 30, 0);
             PdfLineTo(nullptr, nullptr, 30, 10);
             PdfClosePath(nullptr, nullptr, kPdfPathFill);
         },
         {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 0}, {11, 20, 0}, {10, 30, 0}, {10, 30, 10}, {10, 20, 0}}},
        {"a clip rectangle after a drawn path: the path stays, the rectangle goes",
         [] {
             // The stroke finishes the first path before the rectangle begins, so n finds only the
             // rectangle left to drop.
             PdfMoveTo(nullptr, nullptr, 5, 5);
             PdfLineTo(nullptr, nullptr, 15, 5);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
             PdfRectangle(nullptr, nullptr, 0, 0, 5, 5);
             PdfClipPath(nullptr, nullptr, false);
             PdfClosePath(nullptr, nullptr, kPdfPathEnd);
         },
         {{11, 5, 5}, {10, 15, 5}}},
        {"a clip path of several subpaths is dropped whole",
         [] {
             // Both subpaths belong to one unpainted path, so n removes them together and not just
             // the last one.
             PdfMoveTo(nullptr, nullptr, 0, 0);
             PdfLineTo(nullptr, nullptr, 10, 0);
             PdfMoveTo(nullptr, nullptr, 20, 0);
             PdfLineTo(nullptr, nullptr, 30, 0);
             PdfClipPath(nullptr, nullptr, true);
             PdfClosePath(nullptr, nullptr, kPdfPathEnd);
         },
         {}},
        {"a clip path that is stroked too is written",
         [] {
             // Marking a path as a clip does not remove it; the operator that ends the path
             // decides. Here S writes it, while n drops it in the two cases before.
             PdfMoveTo(nullptr, nullptr, 0, 0);
             PdfLineTo(nullptr, nullptr, 10, 0);
             PdfClipPath(nullptr, nullptr, false);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         {{11, 0, 0}, {10, 10, 0}}},
        {"a line after h starts a new subpath at the closed one's start",
         [&] {
             // After h the current point is the start, (0, 0). The next line therefore needs a
             // move record of its own there, and the fill closes this second subpath too: four
             // records and three.
             triangle();
             PdfClosePath(nullptr, nullptr, kPdfPathCloseSubpath);
             PdfLineTo(nullptr, nullptr, 0, -10);
             PdfClosePath(nullptr, nullptr, kPdfPathFill);
         },
         {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 0}, {11, 0, 0}, {10, 0, -10}, {10, 0, 0}}},
        {"a move alone draws nothing; two moves keep the last",
         [] {
             // A move reaches the file only once something is drawn from it, so (1, 1) is replaced
             // by (2, 2), and (4, 4) is lost because nothing follows it.
             PdfMoveTo(nullptr, nullptr, 1, 1);
             PdfMoveTo(nullptr, nullptr, 2, 2);
             PdfLineTo(nullptr, nullptr, 3, 3);
             PdfMoveTo(nullptr, nullptr, 4, 4);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         {{11, 2, 2}, {10, 3, 3}}},
        {"cm, q and Q: the matrix maps, a restore brings the saved one back",
         [] {
             // A new matrix applies to the point first, then the one already in force. The turn
             // takes (10, 0) to (0, 10) and the shift takes that to (100, 210); (10, 5) goes
             // through (-5, 10) to (95, 210). After the restore only the shift is left, and (10,
             // 0) lands on (110, 200).
             const double move[6] = {1, 0, 0, 1, 100, 200};
             const double turn[6] = {0, 1, -1, 0, 0, 0};
             PdfMulMatrix(nullptr, nullptr, move);
             PdfSaveState(nullptr);
             PdfMulMatrix(nullptr, nullptr, turn);
             PdfMoveTo(nullptr, nullptr, 10, 0);
             PdfLineTo(nullptr, nullptr, 10, 5);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
             PdfRestoreState(nullptr);
             PdfMoveTo(nullptr, nullptr, 10, 0);
             PdfLineTo(nullptr, nullptr, 10, 5);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         {{11, 100, 210}, {10, 95, 210}, {11, 110, 200}, {10, 110, 205}}},
        {"points beyond the float range are dropped and the next point starts anew",
         [] {
             // 1e300 does not fit a 32-bit float. Dropping it also breaks the line: the move to
             // (1, 1) has no draw left and vanishes, and (2, 2) becomes a move. The NaN at the end
             // is dropped with nothing after it to start again.
             PdfMoveTo(nullptr, nullptr, 1, 1);
             PdfLineTo(nullptr, nullptr, 1e300, 1);
             PdfLineTo(nullptr, nullptr, 2, 2);
             PdfLineTo(nullptr, nullptr, 3, 2);
             PdfLineTo(nullptr, nullptr, NAN, 2);
             PdfClosePath(nullptr, nullptr, kPdfPathStroke);
         },
         {{11, 2, 2}, {10, 3, 2}}},
    };
    // Begin has to reset the file, the path and the matrix. The case with cm ends with its shift
    // still in force, and the case after it expects unshifted points. The result is read after
    // End, when the file is complete.
    for (const Case& c : cases) {
        BeginPdfConversion(Tks());
        c.run();
        EndPdfConversion();
        ExpectPdfRecords(Result(), c.want, c.what);
    }
}

// With the tolerance at 0 from SetUp, the number of pieces is N itself, and 1 where N is zero or
// negative.
TEST_F(PdfImportTest, CurvesAreSampledWithAtLeastOnePiece) {
    struct Case {
        i32 n;
        std::size_t draws;
    };
    for (const Case& c : {Case{10, 10}, Case{3, 3}, Case{1, 1}, Case{0, 1}, Case{-5, 1}}) {
        PdfSplineResolution = c.n;
        BeginPdfConversion(Tks());
        PdfMoveTo(nullptr, nullptr, 0, 0);
        PdfCurveTo(nullptr, nullptr, 0, 40, 30, 40, 30, 0);
        PdfLineTo(nullptr, nullptr, 30, -10);
        PdfClosePath(nullptr, nullptr, kPdfPathStroke);
        EndPdfConversion();
        const std::vector<test::PdfRec> r = Result();
        // One move, the pieces of the curve and the line after it. Record 0 is the move, so index
        // c.draws is the last point of the curve.
        ASSERT_EQ(r.size(), c.draws + 2) << "N " << c.n;
        // The curve ends exactly at its end point and the line goes on from there.
        EXPECT_EQ(r[c.draws].x, f32(30) * PdfPointToMm);
        EXPECT_EQ(r[c.draws].y, 0.0f);
        EXPECT_EQ(r[c.draws + 1].code, kPdfDrawTo);
        if (c.n == 10) {  // t = 0.5 of this curve is (15, 30)
            // Record 5 of 10 pieces is t = 0.5: x = 0.375 * 30 + 0.125 * 30 = 15 and y = 0.375 *
            // 40 + 0.375 * 40 = 30.
            EXPECT_FLOAT_EQ(r[5].x, f32(15) * PdfPointToMm);
            EXPECT_FLOAT_EQ(r[5].y, f32(30) * PdfPointToMm);
        }
    }
    // v takes the current point as the first control point, y the end point as the second.
    PdfSplineResolution = 2;
    // Two pieces put the middle record at t = 0.5, where each control point weighs 0.375 and each
    // end 0.125. For v, y is 0.375 * 40 = 15; for y, it is 0.375 * 80 = 30. Swapping the two rules
    // would change both numbers.
    BeginPdfConversion(Tks());
    PdfMoveTo(nullptr, nullptr, 0, 0);
    PdfCurveToV(nullptr, nullptr, 40, 40, 40, 0);
    PdfMoveTo(nullptr, nullptr, 0, 0);
    PdfCurveToY(nullptr, nullptr, 0, 80, 40, 0);
    PdfClosePath(nullptr, nullptr, kPdfPathStroke);
    EndPdfConversion();
    ExpectPdfRecords(Result(), {{11, 0, 0}, {10, 20, 15}, {10, 40, 0}, {11, 0, 0}, {10, 20, 30}, {10, 40, 0}}, "v, y");
}

// With the chord error on the drawing set (0.01 mm by default) a large curve
// gets more pieces than the resolution's, each chord within 0.01 mm of the
// curve at the middle of its piece; a flat one keeps the resolution's.
TEST_F(PdfImportTest, CurvesFollowTheToleranceOnTheDrawing) {
    // SetUp has turned the tolerance off, so it must be set again before the curves are fed in.
    PdfCurveTolerance = 0.01;
    PdfSplineResolution = 10;
    BeginPdfConversion(Tks());
    PdfMoveTo(nullptr, nullptr, 0, 0);
    PdfCurveTo(nullptr, nullptr, 0, 40, 30, 40, 30, 0);
    // All four control points lie on the line y = 100, so chords have no error here and the
    // resolution's 10 pieces are enough.
    PdfMoveTo(nullptr, nullptr, 0, 100);
    PdfCurveTo(nullptr, nullptr, 10, 100, 20, 100, 30, 100);
    PdfClosePath(nullptr, nullptr, kPdfPathStroke);
    EndPdfConversion();
    const std::vector<test::PdfRec> r = Result();
    std::size_t second = 1;
    while (second < r.size() && r[second].code != kPdfMoveTo) ++second;
    // Record 0 is the first curve's move and index second the next curve's, which leaves the
    // records between them as the pieces. Ten would not do: near the top of this curve their
    // chords would be off by about 0.1 mm.
    const std::size_t n = second - 1;
    EXPECT_GT(n, 10u);
    std::size_t flat = 0;  // the flat curve's points (the closing line goes back to x 0)
    for (std::size_t k = second + 1; k < r.size(); ++k) flat += r[k].x > 0;
    EXPECT_EQ(flat, 10u);
    const double mm = 25.4 / 72;
    // Evaluates the Bezier curve at the middle parameter of piece i, taking the pieces as evenly
    // spaced in t. Terms whose control coordinate is 0 are left out of cx and cy.
    for (std::size_t i = 1; i <= n; ++i) {
        const double t = (double(i) - 0.5) / double(n), u = 1 - t;
        const double cx = (3 * u * t * t * 30 + t * t * t * 30) * mm;
        const double cy = (3 * u * u * t * 40 + 3 * u * t * t * 40) * mm;
        const double ax = r[i - 1].x, ay = r[i - 1].y, bx = r[i].x, by = r[i].y;
        const double len = std::hypot(bx - ax, by - ay);
        // The cross product is twice the area of the triangle made by chord and curve point;
        // divided by the chord's length it gives the point's distance from the chord.
        const double off = std::fabs((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / len;
        EXPECT_LE(off, 0.01) << "piece " << i;
    }
}

TEST_F(PdfImportTest, LongPathIsWrittenWholeAndPainted) {
    BeginPdfConversion(Tks());
    PdfMoveTo(nullptr, nullptr, 0, 0);
    // One move and 5999 draws make 6000 records in a single path, which must come out without a
    // gap or an extra move in the middle.
    for (int k = 1; k < 6000; ++k) PdfLineTo(nullptr, nullptr, k, k % 7);
    PdfClosePath(nullptr, nullptr, kPdfPathStroke);
    // An unpainted path at the end of the content is not written.
    PdfMoveTo(nullptr, nullptr, 0, 0);
    // Still pending when End is called: it must add neither records nor to the count of 6000 in
    // the log.
    PdfLineTo(nullptr, nullptr, 1, 1);
    EndPdfConversion();
    const std::vector<test::PdfRec> r = Result();
    ASSERT_EQ(r.size(), 6000u);
    for (int k = 0; k < 6000; ++k) {
        ASSERT_EQ(r[std::size_t(k)].code, k == 0 ? kPdfMoveTo : kPdfDrawTo);
        ASSERT_FLOAT_EQ(r[std::size_t(k)].x, f32(k) * PdfPointToMm);
    }
    EXPECT_NE(PdfImportLog.find("Number of vectors: 6000\r\n"), std::string::npos);
}

TEST_F(PdfImportTest, GraphicsStateHoldsDeepNestingAndStaysPaired) {
    BeginPdfConversion(Tks());
    // Shifts x by 1, so that the matrix's e tells how many steps are in force.
    const double step[6] = {1, 0, 0, 1, 1, 0};
    for (int k = 0; k < 1001; ++k) {
        PdfSaveState(nullptr);
        PdfMulMatrix(nullptr, nullptr, step);
    }
    // Of the 1001 saves the last is refused and counts as one error, but the matrix step after it
    // still applies, so e is 1001.
    EXPECT_EQ(PdfSaveDepth(), kPdfMaxSaves);
    EXPECT_EQ(PdfCurrentMatrix().e, 1001);
    EXPECT_EQ(PdfErrorCount(), 1);
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, the b and e of the word would become part of \xFC.
    EXPECT_NE(PdfImportLog.find("Graphics state max. \xFC" "berschritten!\r\n"), std::string::npos);
    PdfRestoreState(nullptr);  // the pair of the refused save: nothing popped
    EXPECT_EQ(PdfCurrentMatrix().e, 1001);
    // The refused save has been paired off, so this restore pops the last accepted one, made when
    // e was 999. The 999 restores below then go down to 0 without another error.
    PdfRestoreState(nullptr);
    EXPECT_EQ(PdfCurrentMatrix().e, 999);
    for (int k = 0; k < 999; ++k) PdfRestoreState(nullptr);
    EXPECT_EQ(PdfCurrentMatrix().e, 0);
    EXPECT_EQ(PdfErrorCount(), 1);
    // Nothing is saved any more, so this restore is the second error.
    PdfRestoreState(nullptr);
    EXPECT_EQ(PdfErrorCount(), 2);
    EXPECT_NE(PdfImportLog.find("Graphics state min. unterschritten!\r\n"), std::string::npos);
    EndPdfConversion();
}

TEST_F(PdfImportTest, EveryFixturePageMatchesMupdf) {
    struct Case {
        const char* file;
        i32 page;
        i32 n;
    };
    const Case cases[] = {
        {"paths.pdf", 1, 10},   {"paths.pdf", 1, 1},     {"paths.pdf", 1, 3},    {"paths.ai", 1, 10},
        {"forms.pdf", 1, 10},   {"nest31.pdf", 1, 10},   {"nest1001.pdf", 1, 10}, {"cropbox.pdf", 1, 10},
        {"three.pdf", 1, 10},   {"three.pdf", 2, 10},    {"three.pdf", 3, 7},    {"rotate.pdf", 1, 10},
        {"objstm.pdf", 1, 10},  {"aes.pdf", 1, 10},      {"ps2pdf.pdf", 1, 10},  {"text.pdf", 1, 10},
        {"empty.pdf", 1, 10},   {"version20.pdf", 1, 10},
    };
    for (const Case& c : cases) {
        // Set before both calls: the conversion samples curves with it and Oracle passes the same
        // number on, so the two sides can be compared point by point.
        PdfSplineResolution = c.n;
        Convert(c.file, c.page);
        EXPECT_EQ(Oracle(c.file, c.page), "ok") << c.file << " page " << c.page << " N " << c.n;
        EXPECT_EQ(PdfPageNumber, c.page) << c.file;
    }
    // The vector fixtures hold vectors (the oracle would also pass on nothing).
    Convert("paths.pdf", 1);
    EXPECT_GT(Result().size(), 80u);
    // A page above the count converts page 1.
    Convert("three.pdf", 7);
    EXPECT_EQ(PdfPageNumber, 1);
    EXPECT_EQ(PdfPageCount, 3);
    EXPECT_EQ(Oracle("three.pdf", 1), "ok");
}

// Rounds to single precision before printing, as the conversion does, so that the third decimal
// agrees: 300 points give 105.833.
std::string PdfMmText(double points) {
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", double(f32(points) * PdfPointToMm));
    return b;
}

TEST_F(PdfImportTest, LogHoldsVersionBoxInformationAndCounts) {
    Convert("paths.pdf", 1);
    // The log is in code page 1252 while pdfinfo's output is read as UTF-8, so it is converted
    // before the comparison.
    const std::string info = Utf8ToCp1252(PdfRunCommand("pdfinfo '" + PdfFixture("paths.pdf") + "'"));
    std::string want = "pdf version: PDF-1.4\r\npdf width: 209.903mm\r\npdf height: 297.039mm\r\n";
    // The keys stand in the order in which the log lists them, because the beginning of the log is
    // compared as one string. The pattern skips the blanks with which pdfinfo lines up its values.
    for (const char* key : {"Author", "Creator", "Producer", "Subject", "Title"}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(std::string(key) + ": +([^\n]*)"))) << key;
        want += std::string(key) + ": " + m[1].str() + "\r\n";
    }
    want += "Company: Schilder & Co\r\n";
    EXPECT_EQ(PdfImportLog.substr(0, want.size()), want);
    EXPECT_NE(PdfImportLog.find("Author: M\xFCller\r\nCreator"), std::string::npos);
    EXPECT_NE(PdfImportLog.find("Title: Plate A\xB2\r\n"), std::string::npos);
    // The 10 is the resolution in force when the test starts; it is not set here.
    const std::string count = "Number of vectors: " + std::to_string(Result().size()) + "\r\nSpline resolution: 10\r\n";
    EXPECT_NE(PdfImportLog.find(count), std::string::npos);
    EXPECT_EQ(gPdfBoxes, 0);

    // The crop box, as pdfinfo reads it, and a page without vectors.
    Convert("cropbox.pdf", 1);
    std::smatch m;
    const std::string boxes = PdfRunCommand("pdfinfo -box '" + PdfFixture("cropbox.pdf") + "'");
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex("CropBox: +(\\S+) +(\\S+) +(\\S+) +(\\S+)")));
    const double x1 = std::stod(m[1]), y1 = std::stod(m[2]), x2 = std::stod(m[3]), y2 = std::stod(m[4]);
    char wh[128];
    // Each edge is turned into millimetres in single precision and then subtracted. Subtracting
    // the points first could round the last decimal differently.
    std::snprintf(wh, sizeof wh, "pdf width: %.3fmm\r\npdf height: %.3fmm\r\n",
                  double(f32(x2) * PdfPointToMm) - double(f32(x1) * PdfPointToMm),
                  double(f32(y2) * PdfPointToMm) - double(f32(y1) * PdfPointToMm));
    EXPECT_NE(PdfImportLog.find(wh), std::string::npos) << PdfImportLog;

    Convert("empty.pdf", 1);
    EXPECT_TRUE(Result().empty());
    // No point has widened the data extent of an empty page, so its maximum is still below its
    // minimum and the sizes come out negative.
    EXPECT_NE(PdfImportLog.find("Number of vectors: 0\r\nSpline resolution: 10\r\ndata width: -200000.000mm\r\n"
                                "data height: -200000.000mm\r\n"),
              std::string::npos);
    EXPECT_EQ(PdfImportLog.find("Texts are not imported!"), std::string::npos);

    Convert("text.pdf", 1);
    EXPECT_TRUE(Result().empty());
    EXPECT_NE(PdfImportLog.find("Texts are not imported!\r\nNumber of vectors: 0\r\n"), std::string::npos);

    Convert("version20.pdf", 1);
    // rfind from position 0 finds the text only at the very start of the log.
    EXPECT_EQ(PdfImportLog.rfind("pdf version: PDF-2.0\r\n", 0), 0u);
    Convert("three.pdf", 2);
    EXPECT_NE(PdfImportLog.find("pdf width: " + PdfMmText(300) + "mm\r\npdf height: " + PdfMmText(400) + "mm"),
              std::string::npos);
}

TEST_F(PdfImportTest, PagePictureHasPdftoppmsSize) {
    for (const char* file : {"paths.pdf", "rotate.pdf", "cropbox.pdf", "three.pdf"}) {
        PdfPictureAreaWidth = 299;
        PdfPictureAreaHeight = 250;
        Convert(file, 1, PdfImportDir + "ergp.bmp");
        Image pic;
        ASSERT_TRUE(LoadBmp(RunPath("ergp.bmp"), pic)) << file;
        // The resolution from the page's media box in points.
        const std::string info = PdfRunCommand("pdfinfo -box '" + PdfFixture(file) + "'");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("MediaBox: +(\\S+) +(\\S+) +(\\S+) +(\\S+)")));
        const double w = std::stod(m[3]) - std::stod(m[1]), h = std::stod(m[4]) - std::stod(m[2]);
        // The smaller of the two ratios lets the page fit the area both ways. A page of 595 by 842
        // points gives 36.2 and 21.4, hence 21 dpi. The media box sets the resolution, while
        // -cropbox below cuts the reference to the crop box.
        const i32 dpi = Round(std::min(299 / w * 72, 250 / h * 72));
        PdfRunCommand("pdftoppm -cropbox -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile -png '" + PdfFixture(file) +
                      "' '" + RunPath("ref") + "'");
        Image ref;
        ASSERT_TRUE(LoadPng(RunPath("ref.png"), ref)) << file;
        EXPECT_EQ(pic.w, ref.w) << file;
        EXPECT_EQ(pic.h, ref.h) << file;
        i32 drawn = 0;
        // Equal sizes would also hold for a blank picture, so the pixels that are not white are
        // counted.
        for (u32 p : pic.px) drawn += p != 0xFFFFFF;
        EXPECT_GT(drawn, 20) << file << ": the page's paths are on the picture";
    }
}

TEST_F(PdfImportTest, PreviewMapsTheBoxAndDrawsTheResultFile) {
    // The fill colour is neither white nor the line colour, so the check for white further down
    // proves that setting the scale cleared the canvas.
    Image img(200, 150, 0x123456);
    gfx::Context ctx;
    ctx.target = &img;
    PdfPreviewMap.canvas = &ctx;
    PdfPreviewMap.right = 200;
    PdfPreviewMap.bottom = 150;
    TExtent2D box{{11, 0, 0}, {11, 100, 50}};
    SetPdfPreviewScale(box);
    // 75 equals 100 * 150 / 200, the height that goes with a width of 100 in the window's
    // proportions. Less 4 pixels of margin on each side, the scale is 142 / 75, about 1.893, and
    // the needed size 197 by 103.
    const double s = (150.0 - 8) / 75;
    EXPECT_DOUBLE_EQ(PdfPreviewMap.scale, s);
    EXPECT_DOUBLE_EQ(PdfPreviewMap.x0, -4 / s);
    EXPECT_EQ(PdfPreviewMap.neededWidth, Round(100 * s) + 8);
    EXPECT_EQ(PdfPreviewMap.neededHeight, Round(50 * s) + 8);
    EXPECT_EQ(PdfPreviewMap.baseLine, 150);
    EXPECT_EQ(img.At(199, 149), 0xFFFFFFu);  // cleared white

    // M (0, 0), D (100, 0), D (100, 50) in mm, as a result file holds them.
    const TPdfVectorRecord recs[] = {{11, 0, 0, 0}, {10, 100, 0, 0}, {12, 100, 50, 0}};
    WriteAll(RunPath("ergp.tks"), std::string(reinterpret_cast<const char*>(recs), sizeof recs));
    DrawPdfResultFile(Tks());
    // Rows count up from the base line at 150, so y = 0 with its margin is row 146. The middle of
    // the 100 mm line falls on column 99 and its end on column 193.
    const i32 row0 = 150 - Round(4.0), colMid = Round((50 + 4 / s) * s), colEnd = Round((100 + 4 / s) * s);
    EXPECT_EQ(img.At(colMid, row0), 0x000080u);
    EXPECT_EQ(img.At(colEnd, 150 - Round((25 + 4 / s) * s)), 0x000080u);
    EXPECT_EQ(img.At(colMid, row0 - 20), 0xFFFFFFu);

    // A read that fails draws nothing and leaves a line in the session log.
    WriteAll(RunPath("MENUREC.TXT"), "");
    // Removes the lines drawn before; otherwise the white pixel checked below could not show that
    // the failed read drew nothing.
    ClearPdfPreview();
    faults::FailOperation("ergp.tks", 1, EIO, faults::Op::Read);
    DrawPdfResultFile(Tks());
    faults::ClearFaults();
    EXPECT_EQ(img.At(colMid, row0), 0xFFFFFFu);
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("#3007 : \" -> pdfImport.BlockRdL(ergp.tks)"), std::string::npos);

    // The window's layout hook gets the needed size; too small an area keeps scale 1.
    static i32 hookW, hookH;
    // The hook receives the needed size and may move the base line. Its 140 must survive the call,
    // so it has to run after the default base line is set. The variables are static because the
    // lambda captures nothing.
    PdfPreviewMap.layoutHook = [](i32 w, i32 h) {
        hookW = w;
        hookH = h;
        PdfPreviewMap.baseLine = 140;
    };
    SetPdfPreviewScale(box);
    EXPECT_EQ(hookW, PdfPreviewMap.neededWidth);
    EXPECT_EQ(hookH, PdfPreviewMap.neededHeight);
    EXPECT_EQ(PdfPreviewMap.baseLine, 140);
    // Less the 8 pixels of margin, a width of 9 leaves a single pixel, too little to derive a
    // scale from.
    PdfPreviewMap.right = 9;
    SetPdfPreviewScale(box);
    EXPECT_EQ(PdfPreviewMap.scale, 1);
    EXPECT_EQ(PdfPreviewMap.x0, 0);
}

TEST_F(PdfImportTest, ConversionDrawsIntoThePreviewAndWidensTheBox) {
    Image img(300, 300, 0);
    gfx::Context ctx;
    ctx.target = &img;
    PdfPreviewMap.canvas = &ctx;
    PdfPreviewMap.right = 300;
    PdfPreviewMap.bottom = 300;
    // The rotated form of paths.pdf reaches beyond the crop box.
    Convert("cropbox.pdf", 1);
    const f32 boxLeft = PdfPageBox.min.x, boxTop = PdfPageBox.max.y;
    const f32 dataLeft = PdfDataExtent.min.x, dataTop = PdfDataExtent.max.y;
    // The page box must have grown to take in the data, here checked on the left and at the top.
    EXPECT_LE(boxLeft, dataLeft);
    EXPECT_GE(boxTop, dataTop);
    i32 navy = 0;
    for (u32 p : img.px) navy += p == 0x000080;
    EXPECT_GT(navy, 100);
}

TEST_F(PdfImportTest, ResultFileThatCannotBeMadeIsLogged) {
    WriteAll(RunPath("MENUREC.TXT"), "");
    // The conversion carries on without its result file: opening and writing are each logged, and
    // the count stays 0 because no record was stored.
    faults::FailOperation("ergp.tks", 1, EACCES, faults::Op::Open);
    Convert("paths.pdf", 1);
    faults::ClearFaults();
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("#3007 : \" -> pdfImport.Rewrite(ergp.tks)\r\n"), std::string::npos);
    EXPECT_NE(PdfImportLog.find("Number of vectors: 0\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("pdfImport.BlockWrL(ergp.tks)"), std::string::npos);
}

TEST_F(PdfImportTest, HostileFilesEndWithLoggedErrorsInOneBox) {
    struct Case {
        const char* file;
        const char* logged;  // a text the log must hold
        i32 records;         // -1: any
    };
    // hostile-operands.pdf is listed twice because one conversion must log both texts, and each
    // row looks for one of them.
    const Case cases[] = {
        {"hostile-truncated.pdf", "", -1},
        {"hostile-badxref.pdf", "", -1},
        {"hostile-badlength.pdf", "", -1},
        {"hostile-operands.pdf", "too few operands", 2},
        {"hostile-operands.pdf", "not a number", 2},
        {"hostile-cm.pdf", "", 4},
        {"hostile-bomb.pdf", "larger than 64 MB", 0},
        {"hostile-big.pdf", "", 2},
        {"hostile-unbalanced.pdf", "Graphics state min. unterschritten!", 2},
        {"hostile-password.pdf", "password\r\n", 0},
        {"nest1001.pdf", "Graphics state max. \xFC" "berschritten!", 4},
        {"no-such-file.pdf", "", 0},
    };
    for (const Case& c : cases) {
        gPdfBoxes = 0;
        Convert(c.file, 1);
        const std::vector<test::PdfRec> r = Result();
        if (c.records >= 0) {
            EXPECT_EQ(i32(r.size()), c.records) << c.file;
        }
        for (const test::PdfRec& v : r) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.file;
        // These two files need not produce an error; for them the record count and finite
        // coordinates are what matters.
        if (std::string(c.file) != "hostile-cm.pdf" && std::string(c.file) != "hostile-big.pdf") {
            EXPECT_GE(PdfErrorCount(), 1) << c.file;
            // However many errors a conversion logs, they are shown together in a single box.
            EXPECT_EQ(gPdfBoxes, 1) << c.file;
        }
        EXPECT_NE(PdfImportLog.find(c.logged), std::string::npos) << c.file << "\n" << PdfImportLog;
        EXPECT_NE(PdfImportLog.find("Number of vectors: "), std::string::npos) << c.file;
    }
    // The box shows the first lines and the count of all.
    gPdfBoxes = 0;
    Convert("hostile-operands.pdf", 1);
    EXPECT_EQ(gPdfBoxes, 1);
    EXPECT_NE(gPdfBoxText.find("too few operands"), std::string::npos);
}

}  // namespace
}  // namespace quor
