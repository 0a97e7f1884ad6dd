// The Illustrator import: the operators and edge cases as one table on the
// reader, our own EPS export read back into the layers, ghostscript's
// ps2ai.ps output of known PostScript paths read within 0.01 mm (two files
// joined as two Illustrator layers), and the refused and damaged files with
// their boxes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "EpsSupport.h"
#include "exchange/EpsExport.h"
#include "exchange/IllustratorImport.h"
#include "exchange/IllustratorImportCommand.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::EpsRec;

// Checks the Illustrator import on two levels. The lower one feeds text straight to
// ReadIllustratorText and gathers the painted paths in memory; the upper one calls
// ReadIllustratorFile on files in a run directory and reads the layer files back as records.
// AiReadBack carries the lower level's result, one record list per layer and the end code. It
// starts with one empty list because a layer end opens the next list, so text without a layer end
// still yields one layer. The file tests share a fixture that replaces the Esc poll and the help
// call for the length of a test.
struct AiReadBack {
    std::vector<std::vector<TVectorRecord>> layers{{}};
    i16 end = 0;
};

// The reader hands over results through its two callbacks: paint appends a finished path to the
// newest layer, layerEnd adds an empty one. Both hold r by reference, so the reader must not
// outlive this call. With segments at 0 a curve stays a Bezier triple, otherwise it becomes that
// many lines.
AiReadBack AiRead(const std::string& text, i16 segments) {
    AiReadBack r;
    TAiReader reader;
    reader.curveSegments = segments;
    reader.paint = [&](const std::vector<TVectorRecord>& p) {
        r.layers.back().insert(r.layers.back().end(), p.begin(), p.end());
    };
    reader.layerEnd = [&] { r.layers.emplace_back(); };
    r.end = ReadIllustratorText(text, reader);
    return r;
}

// Each kind is followed by a space, the last one too, so expected strings end in a space and a
// layer without records gives an empty string.
std::string AiKinds(const std::vector<TVectorRecord>& recs) {
    std::string s;
    for (const TVectorRecord& r : recs) s += std::to_string(int(r.kind)) + " ";
    return s;
}

TEST(IllustratorReaderTest, OperatorsAndEdgeCases) {
    const std::string head = "%!PS-Adobe-3.0\n%%EndProlog\n";
    struct Case {
        const char* what;
        std::string body;
        i16 segments;
        i16 end;
        std::vector<std::string> kinds;  // per layer
    };
    // Closing with s adds no record: three points stay 11 10 10. A rectangle does come back to its
    // start and gives one 11 and four 10. A curve in 8 steps gives eight 10 after its 11; with 0
    // segments it gives 14 15 16. The error cases expect the records painted before the bad
    // operand, while the path still being built is lost.
    const std::vector<Case> cases = {
        {"m L L s", "100 200 m\n300 200 L\n300 400 L\ns\n", 8, kAiEnded, {"11 10 10 "}},
        {"a rectangle", "10 10 20 20 R\nf\n", 8, kAiEnded, {"11 10 10 10 10 "}},
        {"a curve in 8 steps", "0 0 m\n0 10 10 10 10 0 c\nS\n", 8, kAiEnded, {"11 10 10 10 10 10 10 10 10 "}},
        {"a curve as Bezier records", "0 0 m 0 10 10 10 10 0 C S\n", 0, kAiEnded, {"11 14 15 16 "}},
        {"v and y curves", "0 0 m 10 10 10 0 v 20 10 20 0 y S\n", 0, kAiEnded, {"11 14 15 16 14 15 16 "}},
        {"Lb draws no line", "0 1 0 1 0 0 0 79 128 255 Lb\n0 0 m 5 5 l S\n", 0, kAiEnded, {"11 10 "}},
        {"two layers", "0 0 m 5 5 l S\n%AI5_EndLayer--\n1 1 m 2 2 L S\n", 0, kAiEnded, {"11 10 ", "11 10 "}},
        {"no %%EndProlog", "", 0, kAiEnded, {""}},
        {"the last line without its end", "0 0 m 5 5 L\n5 0 L s", 0, kAiEnded, {"11 10 10 "}},
        {"a path without paint is dropped", "0 0 m 5 5 L S\n9 9 m 1 1 L\n", 0, kAiEnded, {"11 10 "}},
        {"nothing after %%Trailer", "0 0 m 5 5 L S\n%%Trailer\n1 1 m 2 2 L S\n", 0, kAiEnded, {"11 10 "}},
        {"setup skipped", "%%BeginSetup\n0 0 m 5 5 L S\n%%EndSetup\n1 1 m 2 2 L S\n", 0, kAiEnded, {"11 10 "}},
        {"comments and strings skipped", "% 1 1 m\n(0 0 m) 1 1 m 2 2 L S\n/x 3 3 L\n", 0, kAiEnded, {""}},
        {"other operators skip the line", "0 0 0 1 k 5 5 m\n1 1 m 2 2 L S\n", 0, kAiEnded, {"11 10 "}},
        {"too few numbers", "0 0 m 5 L S\n", 0, kAiStackError, {""}},
        {"51 numbers", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "
                      "21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 m\n",
         0, kAiStackError, {""}},
        {"an unreadable number", "0 0 m\n1.2.3 4 L S\n", 0, kAiNumberError, {""}},
        {"a coordinate out of range", "0 0 m\n99999999999999999999 4 L S\n", 0, kAiNumberError, {""}},
        {"a path painted before an error stays", "0 0 m 5 5 L S\n1-2 3 m\n", 0, kAiNumberError, {"11 10 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty body stands for a file with a path but no prolog end.
        const AiReadBack r = AiRead(c.body.empty() ? "0 0 m 5 5 L S\n" : head + c.body, c.segments);
        EXPECT_EQ(r.end, c.end);
        // Stops the test on a wrong layer count, because the loop below indexes both lists with
        // the same k.
        ASSERT_EQ(r.layers.size(), c.kinds.size());
        for (std::size_t k = 0; k < c.kinds.size(); ++k) EXPECT_EQ(AiKinds(r.layers[k]), c.kinds[k]) << k;
    }
    // The kinds say nothing of the scale, so this checks points turned into mm by 25.4 / 72: 100
    // becomes 35.278, 200 becomes 70.556 and 400 becomes 141.111.
    const AiReadBack first = AiRead(head + "100 200 m\n300 200 L\n300 400 L\ns\n", 8);
    ASSERT_EQ(first.layers[0].size(), 3u);
    EXPECT_NEAR(first.layers[0][0].x, 35.278, 0.001);
    EXPECT_NEAR(first.layers[0][0].y, 70.556, 0.001);
    EXPECT_NEAR(first.layers[0][2].y, 141.111, 0.001);
    // Lines of CR LF, LF CR and a blank line after an end count once; a
    // line of 600 characters goes on as three lines.
    std::vector<std::string> lines;
    // Six lines come out: a, b, c, and the 601 characters from d on in pieces of 255, 255 and 91.
    // The blank line between c and d yields no line of its own.
    ForEachAiLine("a\r\nb\n\rc\n\nd" + std::string(600, 'x'), [&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3].size(), 255u);
    EXPECT_EQ(lines[5].size(), 601u - 510u);
}

// Gives each test three empty layer files in its own run directory and a reader whose help calls
// are recorded rather than shown.
class IllustratorImportTest : public test::RunDirTest {
protected:
    void SetUp() override {
        // The base class comes first, since the layer files below are written to its run
        // directory. TearDown goes the other way and calls the base last.
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        // A constant false, so that a key pressed during the run cannot count as Esc. TearDown
        // puts KernelEscPressed back.
        EpsEscPressed = [] { return false; };
        savedHelp_ = IllustratorHelp;
        // The hook is a plain function pointer, which a lambda with captures cannot become; the
        // number therefore goes to a static member. Setting that to 0 before a reading shows
        // afterwards whether help was called.
        IllustratorHelp = [](i16 n) { gAiHelp = n; };
        gAiHelp = 0;
        CurrentLayer = 0;
        savedLayers_ = LayerCount;
        LayerCount = 3;
        CamError = 0;
        for (int k = 0; k < 3; ++k) WriteAll(LayerPath(k), "");
    }
    void TearDown() override {
        EpsEscPressed = KernelEscPressed;
        IllustratorHelp = savedHelp_;
        LayerCount = savedLayers_;
        CamError = 0;
        RunDirTest::TearDown();
    }
    std::string LayerPath(int n) { return RunPath("Layer" + std::to_string(n) + ".TMP"); }
    // Decodes the file's bytes anew on each call, so a test sees what the import has written to
    // disk and not a list kept in memory.
    std::vector<TVectorRecord> Layer(int n) { return test::EpsBytesToRecords(ReadAll(LayerPath(n))); }
    static inline i16 gAiHelp = 0;
    void (*savedHelp_)(i16) = nullptr;
    u8 savedLayers_ = 0;
};

// Our export with Bezier records read back with 0 curve segments: the same
// records within 0.001 mm.
TEST_F(IllustratorImportTest, OurExportReadBack) {
    // Two paths: one of plain lines whose last point repeats its start, and one that goes from a
    // Bezier triple straight into a line. The fractions in 80.125 and 3.5 show whether the export
    // writes enough digits.
    const std::vector<TVectorRecord> job = {EpsRec(11, 5, 5),      EpsRec(10, 45, 5),      EpsRec(10, 45, 25),
                                            EpsRec(10, 5, 5),      EpsRec(11, 60, 10),     EpsRec(14, 60, 20),
                                            EpsRec(15, 70, 20),    EpsRec(16, 70, 10),     EpsRec(10, 80.125f, 3.5f)};
    WriteAll(RunPath("VekAR1.TMP"), test::EpsRecordBytes(job));
    ASSERT_TRUE(WriteEpsFile("VekAR1.TMP", "BACK.EPS", 1));
    test::BoxRecorder boxes;
    EXPECT_EQ(ReadIllustratorFile("BACK.EPS", LayerTmpName(0), 0), kAiEnded);
    EXPECT_TRUE(boxes.Texts().empty());
    const std::vector<TVectorRecord> back = Layer(0);
    ASSERT_EQ(back.size(), job.size());
    for (std::size_t k = 0; k < job.size(); ++k) {
        EXPECT_EQ(back[k].kind, job[k].kind == 12 ? 10 : job[k].kind) << k;
        EXPECT_NEAR(back[k].x, job[k].x, 0.001) << k;
        EXPECT_NEAR(back[k].y, job[k].y, 0.001) << k;
    }
}

// PostScript paths known to us through ps2ai.ps, two files joined as two
// Illustrator layers: both layers hold the paths within 0.01 mm.
TEST_F(IllustratorImportTest, Ps2aiFilesInTwoLayers) {
    // The closepath here shows up in the result as a fourth record back at 100, 200, unlike the
    // bare s operator in the reader's table.
    WriteAll(RunPath("a.ps"), "%!PS\nnewpath 100 200 moveto 300 200 lineto 300 400 lineto closepath stroke\nshowpage\n");
    WriteAll(RunPath("b.ps"), "%!PS\nnewpath 50.5 50 moveto 50 150 150 150 150 50 curveto stroke\n"
                              "newpath 10 10 moveto 20 10 lineto fill\nshowpage\n");
    std::string converted[2];
    for (int k = 0; k < 2; ++k) {
        // Under -dSAFER ghostscript may not open files freely, so the run directory is named as
        // readable. The converted text comes back on standard output.
        const test::ArgvResult r = test::RunArgv({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                                                  "--permit-file-read=" + RunDir(), "ps2ai.ps",
                                                  RunPath(k == 0 ? "a.ps" : "b.ps")});
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_NE(r.out.find("%%EndProlog"), std::string::npos) << r.out;
        converted[k] = r.out;
    }
    // The first file up to its trailer, a layer end, the second's paths.
    std::string joined = converted[0].substr(0, converted[0].find("\n%%Trailer") + 1) + "%AI5_EndLayer--\n" +
                         converted[1].substr(converted[1].find("%%EndSetup"));
    WriteAll(RunPath("TWO.AI"), joined);
    test::BoxRecorder boxes;
    // Only layer 0 is named; the layer end inside the file moves the reading on to layer 1. Each
    // curve becomes 4 lines.
    EXPECT_EQ(ReadIllustratorFile("TWO.AI", LayerTmpName(0), 4), kAiEnded);
    EXPECT_TRUE(boxes.Texts().empty());
    const double mm = 25.4 / 72;
    // The wanted points stay in PostScript points and are scaled by mm when compared.
    const std::vector<TVectorRecord> one = Layer(0), two = Layer(1);
    const std::vector<std::array<double, 3>> wantOne = {{11, 100, 200}, {10, 300, 200}, {10, 300, 400}, {10, 100, 200}};
    ASSERT_EQ(one.size(), wantOne.size()) << AiKinds(one);
    for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(one[k].kind, wantOne[k][0]);
        EXPECT_NEAR(one[k].x, wantOne[k][1] * mm, 0.01);
        EXPECT_NEAR(one[k].y, wantOne[k][2] * mm, 0.01);
    }
    // The curve in 4 steps (its points by the Bezier formula), the filled line.
    ASSERT_EQ(two.size(), 1u + 4u + 2u) << AiKinds(two);
    EXPECT_NEAR(two[0].x, 50.5 * mm, 0.01);
    // The wanted points are computed here from the curve's own control points. For k = 2, t is 0.5
    // and the point is 100.0625, 125, which is about 35.300, 44.097 mm.
    for (int k = 1; k <= 4; ++k) {
        const double t = k / 4.0, u = 1 - t;
        const double x = u * u * u * 50.5 + 3 * u * u * t * 50 + 3 * u * t * t * 150 + t * t * t * 150;
        const double y = u * u * u * 50 + 3 * u * u * t * 150 + 3 * u * t * t * 150 + t * t * t * 50;
        EXPECT_NEAR(two[std::size_t(k)].x, x * mm, 0.01) << k;
        EXPECT_NEAR(two[std::size_t(k)].y, y * mm, 0.01) << k;
    }
    EXPECT_EQ(two[5].kind, 11);
    EXPECT_NEAR(two[6].x, 20 * mm, 0.01);
}

// EPS files of other PostScript writers (cairo, as Inkscape writes them,
// and ghostscript's eps2write) use letters of the notation for other
// operators: they are refused by name, nothing is read. Files that name
// Illustrator, carry its comments or name no creator are read.
TEST_F(IllustratorImportTest, OtherPostScriptWritersAreRefused) {
    const test::ArgvResult cairo = test::RunArgv({quor::test::OraclePython(),
                                                  std::string(QUOR_SOURCE_DIR) + "/tests/exchange/cairo_eps.py",
                                                  RunPath("CAIRO.EPS")});
    ASSERT_EQ(cairo.code, 0) << cairo.err;
    const test::ArgvResult gs = test::RunArgv({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=eps2write",
                                               "-sOutputFile=" + RunPath("GS.EPS"), "-c",
                                               "newpath 10 10 moveto 100 100 lineto stroke showpage"});
    ASSERT_EQ(gs.code, 0) << gs.err;
    // One move and two lines, hence the 3 records expected of each file that is read; the closing
    // s adds none.
    const std::string body = "%%EndProlog\n0 0 m 100 0 L 100 100 L s\n%%Trailer\n";
    WriteAll(RunPath("AI.EPS"), "%!PS-Adobe-2.0\n%%Creator: Adobe Illustrator(TM) 3.2\n" + body);
    // The creator is a stranger here, so only the %AI5_ comment can get this file accepted.
    WriteAll(RunPath("AIMARK.EPS"), "%!PS-Adobe-3.0\n%%Creator: some writer\n%AI5_FileFormat 3\n" + body);
    WriteAll(RunPath("NONE.EPS"), "%!PS-Adobe-3.0\n" + body);
    struct Case {
        const char* file;
        bool read;
    };
    for (const Case& c : {Case{"CAIRO.EPS", false}, Case{"GS.EPS", false}, Case{"AI.EPS", true},
                          Case{"AIMARK.EPS", true}, Case{"NONE.EPS", true}}) {
        SCOPED_TRACE(c.file);
        // Layer, help number and error flag start afresh, so nothing from the previous file can
        // pass for this one's result.
        WriteAll(LayerPath(0), "");
        test::BoxRecorder boxes;
        gAiHelp = 0;
        CamError = 0;
        ReadIllustratorFile(c.file, LayerTmpName(0), 0);
        if (c.read) {
            // The streamed text is evaluated only when the check fails, and then the list has an
            // entry to index.
            EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
            EXPECT_EQ(Layer(0).size(), 3u);
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            // Compares the whole box: a refusal shows the message and nothing around it, whereas
            // the damaged files below are only searched for theirs.
            EXPECT_EQ(boxes.Texts()[0], MessageText(6891, -kMessageTextLength));
            EXPECT_EQ(CamError, 1);
            EXPECT_TRUE(Layer(0).empty());
        }
    }
}

TEST_F(IllustratorImportTest, RefusedAndDamagedFiles) {
    // One row drives both calls: CheckNotPdf first, and the reading only where that passes.
    struct Case {
        const char* what;
        std::string bytes;
        bool passes;     // CheckNotPdf
        u16 message;     // of the reading; 0 none
        std::size_t kept;  // records in the layer after
    };
    const std::string head = "%!PS-Adobe-3.0\r\n%%EndProlog\r\n";
    // A file that gives no path at all gets message 42, even though the reader itself ends
    // normally on such text. After an error the 2 records painted earlier remain. The preview case
    // gives its first piece a length of 8 because it holds zero bytes, at which a plain C string
    // would end; neither the 200 bytes before the header nor the line of 100000 characters may
    // disturb the path.
    const std::vector<Case> cases = {
        {"a PDF document", "%PDF-1.4\n%\xe2\xe3\n1 0 obj\n", false, 0, 0},
        {"no paths", head + "%%Trailer\r\n", true, 42, 0},
        {"no %%EndProlog", "%!PS\r\n0 0 m 5 5 L S\r\n", true, 42, 0},
        {"too few numbers after a path", head + "0 0 m 5 5 L S\r\n5 m\r\n", true, 763, 2},
        {"a number out of range", head + "0 0 m 5 5 L S\r\n1e39 0 m\r\n0 0 m 1 1 L 99999999999999999999999999999 0 L\r\n",
         true, 58, 2},
        {"a DOS EPS with a preview", std::string("\xc5\xd0\xd3\xc6\x1e\0\0\0", 8) + std::string(200, '\x01') + head +
                                         "0 0 m 5 5 L S\r\n" + std::string(100000, 'x') + "\r\n%%Trailer\r\n",
         true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(LayerPath(0), "");
        WriteAll(RunPath("IN.AI"), c.bytes);
        test::BoxRecorder boxes;
        gAiHelp = 0;
        ASSERT_EQ(CheckNotPdf("IN.AI"), c.passes);
        // A refused document has already shown its box, with the file's first characters and
        // message 3142, so the case ends without a reading.
        if (!c.passes) {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0].find("%PDF-1.4"), std::string::npos);
            EXPECT_NE(boxes.Texts()[0].find(MessageText(3142, -kMessageTextLength)), std::string::npos);
            continue;
        }
        ReadIllustratorFile("IN.AI", LayerTmpName(0), 0);
        if (c.message == 0) {
            EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
            EXPECT_EQ(gAiHelp, 0);
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_NE(boxes.Texts()[0].find(MessageText(c.message, -kMessageTextLength)), std::string::npos)
                << boxes.Texts()[0];
            // Each failed reading leads to the same help number, whatever its message.
            EXPECT_EQ(gAiHelp, 3006);
            EXPECT_EQ(CamError, 1);
        }
        EXPECT_EQ(Layer(0).size(), c.kept);
    }
    test::BoxRecorder boxes;
    // False also covers a file that cannot be found; only the message, 2041 here, tells it from a
    // PDF.
    EXPECT_FALSE(CheckNotPdf("MISSING.AI"));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(2041, -kMessageTextLength)), std::string::npos);
}

}  // namespace
}  // namespace quor
