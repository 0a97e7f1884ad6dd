// Files of the outside world cut short: every import whose format has an
// end mark or a declared size reads the whole file without a word, and the
// same file cut at half with the notice that names the file, keeping the
// pieces read and leaving the drawing untitled. STL meshes, read only by
// the file previews, report the cut to their caller.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StlTestMeshes.h"
#include "drawing/DocumentCommands.h"
#include "exchange/AptImportCommand.h"
#include "exchange/DrillImportCommands.h"
#include "exchange/DxfImportCommands.h"
#include "exchange/DxfReader.h"
#include "exchange/IllustratorImportCommand.h"
#include "exchange/MastercamCommands.h"
#include "exchange/SorCommands.h"
#include "exchange/SorImport.h"
#include "exchange/Stl.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoImport.h"
#include "platform/ImageFiles.h"
#include "relief/PicturesToRelief.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// WorkDir and LayerCount are globals that outlive a test, so SetUp saves them and TearDown puts
// them back. WorkDir points at the run directory because the imports are given bare names such as
// CUT.DXF, while the tests write those files through RunPath.
class CutFiles : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        // The tests recognise notices by their message text, so the message file is opened before
        // any of them asks for one.
        OpenMessageFile();
        savedWorkDir_ = WorkDir;
        WorkDir = RunDir();
        savedLayers_ = LayerCount;
        // ClearLayers and RecordsKept loop up to and including LayerCount, so 10 means the eleven
        // files Layer0.TMP to Layer10.TMP.
        LayerCount = 10;
        // With no Esc ever reported, a read that ends early can only have met the end of its data,
        // not a user breaking it off.
        DxfReaderEscPressed = [] { return false; };
        SorReadEscPressed = [] { return false; };
        CamError = 0;
    }
    void TearDown() override {
        WorkDir = savedWorkDir_;
        LayerCount = savedLayers_;
        DxfReaderEscPressed = nullptr;
        CamError = 0;
        RunDirTest::TearDown();
    }
    // Leaves empty files rather than missing ones, and empties NCI.TMP too, because the NCI reader
    // of the table writes there and not into a layer.
    void ClearLayers() {
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), "");
        CurrentLayer = 0;
        WriteAll(RunPath("NCI.TMP"), "");
    }
    // Records in the layer files and the NCI scratch file.
    std::size_t RecordsKept() {
        // Works from file sizes alone and so does not depend on which layers a reader chose. The
        // sizes are added up before the division, and a remainder smaller than one record is
        // dropped.
        std::size_t bytes = ReadAll(RunPath("NCI.TMP")).size();
        for (int n = 0; n <= LayerCount; ++n) bytes += ReadAll(RunPath("Layer" + std::to_string(n) + ".TMP")).size();
        return bytes / sizeof(TVectorRecord);
    }
    std::string savedWorkDir_;
    u8 savedLayers_ = 0;
};

// Joins head, line(0) to line(n - 1) and tail. The caller puts the end mark of the format into
// tail, so that any cut in the body loses it.
std::string CutSeedLines(const std::string& head, int n, const std::function<std::string(int)>& line,
                  const std::string& tail) {
    std::string s = head;
    for (int k = 0; k < n; ++k) s += line(k);
    return s + tail;
}

TEST_F(CutFiles, WholeFilesReadQuietlyHalfFilesSaySo) {
    struct Reader {
        const char* what;
        const char* file;
        std::string seed;
        // Wraps readers of different signatures into one call that takes the bare file name.
        std::function<void(const std::string&)> import;
    };
    // Each seed has twenty body entries between a short head and a short tail, so half its bytes
    // always end inside the body: after some complete entries and before the end mark. Keep that
    // balance when adding a format, or the cut pass may have no records to keep.
    const std::vector<Reader> readers = {
        {"DXF", "CUT.DXF",
         CutSeedLines("0\r\nSECTION\r\n2\r\nENTITIES\r\n", 20,
               [](int k) {
                   // One x serves both ends, so entry k is an upright line from (k, 0) to (k, 5).
                   const std::string x = std::to_string(k);
                   return "0\r\nLINE\r\n8\r\n0\r\n10\r\n" + x + "\r\n20\r\n0\r\n11\r\n" + x + "\r\n21\r\n5\r\n";
               },
               "0\r\nENDSEC\r\n0\r\nEOF\r\n"),
         [](const std::string& f) { ImportDxfFile(f, false); }},
        {"Excellon", "CUT.DRL",
         CutSeedLines("M48\r\nMETRIC,LZ\r\nT1C0.800\r\n%\r\nT1\r\n", 20,
               [](int k) { return "X" + std::to_string(k) + ".5Y2.0\r\n"; }, "M30\r\n"),
         [](const std::string& f) { ReadExcellonFile(f); }},
        {"fixed-digit drill file", "CUT.NCD",
         CutSeedLines("%\r\nT1\r\n", 20, [](int k) { return "X0" + std::to_string(10 + k) + "0000Y0100000\r\n"; }, "M02\r\n"),
         [](const std::string& f) { ReadGerberDrillFile(f); }},
        {"G-code", "CUT.NC",
         CutSeedLines("%\nO1000\nG90 G21\nG0 X0 Y0\n", 20,
               [](int k) { return "G1 X" + std::to_string(k + 1) + " Y" + std::to_string(k % 2 * 5) + " F100\n"; },
               "M30\n%\n"),
         [](const std::string& f) {
             ImportDinIsoProgram(f, CurrentLayerFile(), kDinIsoAppend | kDinIsoNoDialog | kDinIsoNoDepthAsk);
         }},
        {"Illustrator", "CUT.AI",
         CutSeedLines("%!PS-Adobe-3.0\n%%EndProlog\n", 20,
               [](int k) { return std::to_string(k) + " 0 m " + std::to_string(k) + " 10 L S\n"; },
               "%%Trailer\n%%EOF\n"),
         [](const std::string& f) { ReadIllustratorFile(f, CurrentLayerFile(), 0); }},
        {"SOR", "CUT.SOR",
         CutSeedLines("PR MAIN\r\n", 20,
               [](int k) { return "M " + std::to_string(k) + " 0\r\nD " + std::to_string(k) + " 10\r\n"; },
               "END\r\n"),
         [](const std::string& f) { LoadSorProgram(f, CurrentLayerFile()); }},
        {"APT", "CUT.APT",
         CutSeedLines("PARTNO CUT\r\nFROM/0,0,50\r\nFEDRAT/1200\r\n", 20,
               [](int k) { return "GOTO/" + std::to_string(k) + ",5,47.5\r\n"; }, "FINI\r\n"),
         [](const std::string& f) { ReadAptFile(f, CurrentLayerFile()); }},
        {"NCI", "CUT.NCI",
         CutSeedLines("1050\r\n8\r\n", 20,
               [](int k) {
                   const std::string x = std::to_string(10 + k);
                   return "0\r\n0 1 " + x + " 0 5.\r\n1\r\n0 1 " + x + " 10 -1. 300.\r\n";
               },
               "1003\r\n0 0 50\r\n"),
         [](const std::string& f) { ReadNciFile(f, WorkDir + "NCI.TMP", 2); }},
    };
    const std::string cutText = MessageText(kMsgFileCut, -39);
    // An empty text would be found in every box, and any box at all would then count as a notice.
    ASSERT_FALSE(cutText.empty());
    // The drawing has no name (the record holds the folder only) and keeps it.
    const std::string untitled = DocumentName();
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        for (const bool cut : {false, true}) {
            // Without this, records left by the pass before would satisfy the RecordsKept check
            // even if this import read nothing.
            ClearLayers();
            // The Excellon seed shows the effect: 33 bytes of head, ten lines of 10 bytes, ten of
            // 11 and 5 of tail make 248. The half, 124 bytes, holds the head, nine complete holes
            // and the lone X of the tenth.
            WriteAll(RunPath(r.file), cut ? r.seed.substr(0, r.seed.size() / 2) : r.seed);
            test::BoxRecorder boxes;
            r.import(r.file);
            // Whatever error state this import left must not carry over into the next pass.
            CamError = 0;
            std::vector<std::string> notices;
            // Other boxes an import may show are passed over; only those containing the cut text
            // are counted.
            for (const std::string& t : boxes.Texts())
                if (t.find(cutText) != std::string::npos) notices.push_back(t);
            EXPECT_GT(RecordsKept(), 0u) << (cut ? "cut" : "whole");
            EXPECT_EQ(DocumentName(), untitled);
            if (!cut) {
                // The streamed front() is evaluated only when the expectation fails, which means
                // the list has an entry.
                EXPECT_TRUE(notices.empty()) << notices.front();
                continue;
            }
            // ASSERT, because the checks below index notices[0]. It ends the whole test, so the
            // formats after this one are not run.
            ASSERT_EQ(notices.size(), 1u) << (boxes.Texts().empty() ? "no box" : boxes.Texts().front());
            EXPECT_NE(notices[0].find(r.file), std::string::npos) << notices[0];
            // These formats are read by lines and their notice says so; the JPEG test looks for
            // the byte wording instead.
            EXPECT_NE(notices[0].find(MessageText(kMsgFileCutLine, -39)), std::string::npos) << notices[0];
        }
    }
}

// A JPEG picture made a relief: whole without a word; cut at half the
// relief holds the rows before the cut, and the notice names the file.
TEST_F(CutFiles, JpegCutShortIsTold) {
    // Noise: the scan data outweigh the headers, so half the file ends in it.
    Image img(160, 120, 0);
    // A fixed start value gives the same picture, and so the same cut position, in every run.
    u32 seed = 12345;
    for (u32& p : img.px) {
        // The product overflows on purpose: u32 arithmetic wraps modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        // The low eight bits of such a generator repeat after at most 256 steps, so they are
        // shifted out and the upper 24 become the colour.
        p = (seed >> 8) & 0xFFFFFFu;
    }
    ASSERT_TRUE(SaveJpeg(RunPath("P.JPG"), img, 90));
    const std::string whole = ReadAll(RunPath("P.JPG"));
    const std::string cutText = MessageText(kMsgFileCut, -39);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "whole");
        WriteAll(RunPath("C.JPG"), cut ? whole.substr(0, whole.size() / 2) : whole);
        test::BoxRecorder boxes;
        EXPECT_EQ(GreyPictureToRelief("C.JPG", 2, "R.TMR"), TPictureRelief::Done)
            << (boxes.Texts().empty() ? std::string("no box") : boxes.Texts().front()) << " CamError " << CamError;
        // The size is the same for both passes: 128 bytes plus two for each of 160 x 120 points,
        // 38528 in all. A cut picture therefore still gives a relief of full dimensions.
        EXPECT_EQ(ReadAll(RunPath("R.TMR")).size(), 128u + 2u * 160u * 120u);
        std::size_t notices = 0;
        for (const std::string& t : boxes.Texts())
            if (t.find(cutText) != std::string::npos) {
                ++notices;
                EXPECT_NE(t.find("C.JPG"), std::string::npos) << t;
                EXPECT_NE(t.find(MessageText(kMsgFileCutByte, -39)), std::string::npos) << t;
            }
        // The checks inside the loop run only for a notice that was found; this count makes a
        // missing or repeated one fail.
        EXPECT_EQ(notices, cut ? 1u : 0u);
    }
}

TEST_F(CutFiles, StlMeshesCutShortAreTold) {
    const std::vector<test::StlTri> mesh = test::StlSphere(3, 5, 10, 20, 20, 5);
    const std::string ascii = test::StlAsciiText(mesh, "ball");
    const std::string binary = test::StlBinaryBytes(mesh, "ball", u32(mesh.size()));
    struct Case {
        const char* what;
        std::string bytes;
        bool cut;
        bool asciiEnd;
    };
    // Half an ASCII file has lost its closing line, while half a binary file still declares the
    // full facet count in its head. The two are thus recognised as cut by different signs.
    const std::vector<Case> cases = {
        {"ASCII whole", ascii, false, true},
        {"ASCII cut at half", ascii.substr(0, ascii.size() / 2), true, true},
        {"binary whole", binary, false, false},
        {"binary cut at half", binary.substr(0, binary.size() / 2), true, false},
        // The count says a billion facets, the file holds its own few.
        {"binary, a count past the file", [&] {
             std::string b = binary;
             const u32 huge = 1000000000u;
             // A binary STL has 80 bytes of header and then the facet count in four bytes. Only
             // the count changes here, so the facets and the file length stay as they were.
             b.replace(80, 4, reinterpret_cast<const char*>(&huge), 4);
             return b;
         }(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("M.STL"), c.bytes);
        TExtent3D extent;
        std::string description;
        const i32 n = ReadStlFile("M.STL", "M.TMP", extent, 255, description);
        // Fetched straight after the read it belongs to, before the next case reads another file.
        const TStlReadEnd end = LastStlReadEnd();
        EXPECT_EQ(end.cut, c.cut);
        EXPECT_EQ(end.ascii, c.asciiEnd);
        EXPECT_GT(n, 0);
        // Compares two truth values, so the mark must be there for a cut mesh and must be missing
        // for a whole one.
        EXPECT_EQ(description.find("(cut)") != std::string::npos, c.cut) << description;
        // A binary file's notice names the bytes read: all of them.
        if (c.cut && !c.asciiEnd) { EXPECT_EQ(end.lastRead, i64(c.bytes.size())); }
    }
}

}  // namespace
}  // namespace quor
