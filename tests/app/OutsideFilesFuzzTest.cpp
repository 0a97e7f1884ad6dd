// Every reader of outside files on mutated copies of small good files
// (tests/support/FuzzMutation.h: bit flips, cuts, appended bytes, huge
// counts, values that are no number or far): parts, contour files,
// documents, projects, tool libraries, job files, pictures, help texts, the
// DIN/ISO settings and the NCI, SOR and STL imports, each followed by what
// the menu does with what was read (the NC export of a layer, the preview).
// Under the sanitizer build no report, no hang, and a file cut short never
// opens as whole. QUOR_OUTSIDE_FUZZ_CASES sets the cases per reader for
// long runs; readers added later get a seed and a case here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "drawing/FontCatalogue.h"
#include "drawing/LhaArchive.h"
#include "drawing/PartFiles.h"
#include "drawing/ProjectFiles.h"
#include "drawing/TriangleRelief.h"
#include "exchange/MastercamCommands.h"
#include "exchange/BaublysCommands.h"
#include "exchange/BaublysFormats.h"
#include "exchange/SorCommands.h"
#include "exchange/SorImport.h"
#include "exchange/Stl.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "nc/DinIsoWriter.h"
#include "nc/DinIsoJob.h"
#include "nc/Record14.h"
#include "platform/Image.h"
#include "platform/ImageFiles.h"
#include "shell/HelpTexts.h"
#include "../exchange/StlTestMeshes.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "toolpath/ToolLibrary.h"

namespace quor {
namespace {

constexpr int kOutsideFuzzCases = 200;

class OutsideFilesFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        OpenMessageFile();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        ClearLayers();
        ResetTextStore();
        BuildFontCatalogue(true);
        NcWriterServices.programTitle = [] { return std::string("QUOR"); };
        NcWriterServices.versionText = [] { return std::string("1.0"); };
        NcWriterServices.editHeaderLines = [](const std::string&, TNcHeaderLines&) {};
        NcWriterServices.pause = [](i32) {};
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = 0;
        test::StoreRecord14(s);
        test::SetArcTolerance(0.05f);
    }
    void ClearLayers() {
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), "");
        CurrentLayer = 0;
    }
    // The NC export of layer 0 as it was read (arcs fitted).
    void ExportLayer() {
        CamError = 0;
        WriteDinIsoProgram("Layer0.TMP", "FUZZ.NC", "FUZZ", true, 1);
        CamError = 0;
    }
    // Runs read on every seed cut at 10, 50, 75 and 90 % and on cases
    // mutations of the seeds (file written to name); read answers whether
    // it reported the file as read whole. A strict prefix of a seed (a file
    // cut short) must not be; for files of bare records (recordsOnly) only a
    // cut inside a record can be told, and where the format can tell only
    // some cuts, tellable(seed, length) says which.
    using TTellable = std::function<bool(const std::string& seed, std::size_t length)>;
    void Run(const char* what, const std::vector<std::string>& seeds, std::size_t recordSize, const std::string& name,
             const std::function<bool()>& read, bool recordsOnly = false, const TTellable& tellable = nullptr) {
        const auto check = [&](const std::string& seed, const std::string& bytes, const std::string& which) {
            WriteAll(RunPath(name), bytes);
            test::BoxRecorder boxes;
            CamError = 0;
            const bool whole = read();
            CamError = 0;
            // Record files carry no length: a cut between records cannot be
            // told from a shorter file, a cut inside one can.
            const bool cut = bytes.size() < seed.size() && seed.compare(0, bytes.size(), bytes) == 0 &&
                             (!recordsOnly || bytes.size() % recordSize != 0) &&
                             (!tellable || tellable(seed, bytes.size()));
            if (cut && whole) ADD_FAILURE() << what << " " << which << ": cut to " << bytes.size() << " of "
                                            << seed.size() << " bytes, yet read as whole";
        };
        for (const std::string& seed : seeds)
            for (const std::size_t percent : {10u, 50u, 75u, 90u})
                check(seed, seed.substr(0, seed.size() * percent / 100), "cut at " + std::to_string(percent) + " %");
        std::mt19937 rng(20261215u);
        const int cases = test::FuzzCases("QUOR_OUTSIDE_FUZZ_CASES", kOutsideFuzzCases);
        for (int c = 0; c < cases; ++c) {
            const std::string& seed = seeds[std::size_t(c) % seeds.size()];
            check(seed, test::MutateOutsideBytes(seed, rng, recordSize), "case " + std::to_string(c));
        }
    }
    // Whether the last read showed the notice of a file cut short.
    static bool ToldCut(const test::BoxRecorder& boxes) {
        const std::string notice = MessageText(kMsgFileCut, -39);
        EXPECT_FALSE(notice.empty());
        for (const std::string& t : boxes.Texts())
            if (t.find(notice) != std::string::npos) return true;
        return false;
    }
};

std::string PartSeed() { return test::RecordBytes(test::DinIsoJob()); }

std::string Q2RSeed() {
    std::string bytes;
    for (const TQ2RRecord r : {TQ2RRecord{1, 0, 0}, TQ2RRecord{5, 100, 50}, TQ2RRecord{11, 10, 10},
                               TQ2RRecord{10, 20, 20}, TQ2RRecord{10, 20, 40}, TQ2RRecord{10, 10, 10}})
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    return bytes;
}

TEST_F(OutsideFilesFuzz, PartsAndContourFiles) {
    Run("part", {PartSeed()}, 13, "FUZZ.TM1", [&] {
        ClearLayers();
        const TPartLoad load = LoadPartFile("FUZZ.TM1", kPartOpen);
        ExportLayer();
        return load.loaded && !load.damaged;
    }, true);
    Run("contour file", {Q2RSeed()}, 9, "FUZZ.Q2R", [&] {
        ClearLayers();
        const TPartLoad load = LoadPartFile("FUZZ.Q2R", kPartOpen);
        ExportLayer();
        return load.loaded && !load.damaged;
    }, true);
}

TEST_F(OutsideFilesFuzz, Documents) {
    WriteAll(RunPath("Layer0.TMP"), test::RecordBytes(test::DinIsoJob()));
    WriteAll(RunPath("Layer2.TMP"),
             test::RecordBytes({MakeRecord(11, 1, 1), MakeRecord(10, 5, 5), MakeRecord(12, 6, 6, -1)}));
    ASSERT_TRUE(WriteDrawingDocument("", "SEED.SLD", kDocumentAll));
    const std::string seed = ReadAll(RunPath("SEED.SLD"));
    Run("document", {seed}, 13, "FUZZ.SLD", [&] {
        ResetTextStore();
        const bool whole = ReadDrawingDocument("FUZZ.SLD", 0);
        ExportLayer();
        return whole;
    });
}

TEST_F(OutsideFilesFuzz, Projects) {
    TArchiveMember drawing, relief;
    drawing.name = "A.SLD";
    drawing.data.assign(200, 'd');
    relief.name = "RELAR0.TMR";
    relief.data.assign(60, 'r');
    TProjectFileHead h = MakeProjectHead("Ver.: 1", {"Note", "", "", ""});
    const std::vector<u8> archive = StoredArchiveBytes({drawing, relief});
    const std::string seed = std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                             std::string(archive.begin(), archive.end());
    std::filesystem::create_directories(RunPath("PROJECT"));
    Run("project", {seed}, 1, "FUZZ.PRO",
        [&] { return UnpackProject(WorkDir + "FUZZ.PRO").state == TUnpackState::Done; });
}

TEST_F(OutsideFilesFuzz, ToolLibraries) {
    auto table = std::make_unique<TToolTable>();
    for (int i = 0; i < kToolSlots; ++i) {
        InitToolRecord(table->slots[i], i16(i % 16));
        table->slots[i].Nam = "T" + std::to_string(i);
    }
    TToolLibraryNote note{};
    ASSERT_TRUE(WriteToolLibraryFile(RunPath("SEED.WZB"), note, *table));
    Run("tool library", {ReadAll(RunPath("SEED.WZB"))}, 140, "FUZZ.WZB", [&] {
        auto mine = std::make_unique<TToolTable>(*table);
        const TToolLibraryLoad r = ReadToolLibraryFile(RunPath("FUZZ.WZB"), *mine);
        for (const TToolRecord& t : mine->slots) EXPECT_FALSE(ToolRecordImplausible(t));
        return r.opened && r.skipped == 0 && r.loaded == kToolSlots;
    });
}

TEST_F(OutsideFilesFuzz, JobFilesAndDinIsoSettings) {
    Run("job file", {PartSeed()}, 13, "FUZZ.TMP", [&] {
        WriteDinIsoProgram("FUZZ.TMP", "FUZZ.NC", "FUZZ", true, 0);
        return false;
    });
    const std::vector<u8> record = test::Record14();
    const std::string seed(record.begin(), record.end());
    WriteAll(RunPath("JOB.TMP"), PartSeed());
    Run("DIN/ISO settings", {seed}, 4, "REC14.BIN", [&] {
        std::string bytes = ReadAll(RunPath("REC14.BIN"));
        bytes.resize(seed.size(), '\0');
        WriteParamRecord(kDinIsoSettingsRecord, bytes.data(), i32(bytes.size()));
        for (i32 d : {0, 7, 32}) {
            CamError = 0;
            WriteDinIsoProgram("JOB.TMP", "FUZZ.NC", "FUZZ", true, d);
        }
        return false;
    });
}

TEST_F(OutsideFilesFuzz, PicturesAndHelpTexts) {
    Image img(9, 7, 0xFF336699u);
    for (i32 y = 0; y < 7; ++y) img.px[std::size_t(y * 9 + y)] = 0xFFFFFFFFu;
    std::vector<std::string> seeds;
    for (const auto& [name, save] : std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>{
             {"S.BMP", [&](const std::string& p) { return SaveBmp(p, img); }},
             {"S.PNG", [&](const std::string& p) { return SavePng(p, img); }},
             {"S.GIF", [&](const std::string& p) { return SaveGif(p, img); }},
             {"S.JPG", [&](const std::string& p) { return SaveJpeg(p, img, 80); }}}) {
        ASSERT_TRUE(save(RunPath(name))) << name;
        seeds.push_back(ReadAll(RunPath(name)));
    }
    // BMP refuses a cut file; a JPEG cut short decodes with its missing
    // rows, a GIF or PNG whose pixels came whole before the end went
    // missing keeps them, and both say they were cut.
    Run("picture", seeds, 1, "FUZZ.PIC", [&] {
        DecodedImage d, p;
        Image out;
        const bool read = DecodePictureFile(RunPath("FUZZ.PIC"), d);
        const bool png = DecodePng(RunPath("FUZZ.PIC"), p);
        LoadImageFile(RunPath("FUZZ.PIC"), out);
        return (read && !d.cut) || (png && !p.cut);
    });
    const std::string help = "#0012 Settings\r\nfirst line\r\nsecond\r\n#0013 Next\r\n[include 12]\r\n#7902\r\nlast\r\n";
    Run("help text", {help}, 1, "Q4HELP.TXT", [&] {
        std::string header;
        std::vector<std::string> lines;
        for (i16 n : {12, 13, 7902}) ReadHelpSection(ActiveHelpFile(), n, header, lines);
        return false;
    });
}

// The imports of the Import / Export menu: an NCI file read in both modes
// and appended to the layer, a SOR program distributed to the layers by
// tool, each layer then exported; an STL mesh read as the file dialog's
// preview does, and its relief built. A cut before the end mark (the NCI
// end code 1003, the "END" of the SOR program's last block, the ASCII
// mesh's "endsolid") or before a binary mesh's last facet is told.
TEST_F(OutsideFilesFuzz, NciSorAndStlImports) {
    const std::string nci =
        "1050\r\n8\r\n20001\r\nBall 6mm\r\n20004\r\n1 6 0 0 3 3 0 30\r\n1013\r\n0 1 0.1 1 1 0 0 0 2\r\n"
        "1001\r\n0 1 1 2 2 2 0 12000 0.4 0 0 0 0 0 0 0 0 1\r\n0\r\n0 1 10 10 5.\r\n1\r\n0 1 10 10 -1. 300.\r\n"
        "1\r\n0 1 40 10 -1.\r\n3\r\n0 0 40 30 40 20 1 -1.\r\n2\r\n0 0 10 30 25 30 1 -1.\r\n"
        "1002\r\n0 2 2 3 3 3 0 9000 0.4 0\r\n1\r\n0 10 10 -2. 100.\r\n1003\r\n0 0 50\r\n";
    // A cut is told when it falls before the end mark is whole.
    const auto beforeMark = [](const char* mark) {
        return [mark](const std::string& seed, std::size_t length) {
            const std::size_t at = seed.rfind(mark);
            return at != std::string::npos && length < at + std::strlen(mark);
        };
    };
    for (int mode : {1, 2})
        Run(mode == 1 ? "NCI (3D)" : "NCI (2D)", {nci}, 1, "FUZZ.NCI", [&] {
            ClearLayers();
            CreateEmptyFile(WorkDir + "NCI.TMP");
            test::BoxRecorder boxes;
            if (ReadNciFile(RunPath("FUZZ.NCI"), WorkDir + "NCI.TMP", mode))
                TransferVectorFile(WorkDir + "NCI.TMP", CurrentLayerFile(), 0, 0);
            ExportLayer();
            return !ToldCut(boxes);
        }, false, beforeMark("1003"));
    // A SOR cut inside a block (after its "PR", before its whole "END").
    const auto insideBlock = [](const std::string& seed, std::size_t length) {
        bool open = false;
        std::size_t at = 0;
        while (at < length) {
            std::size_t end = seed.find('\n', at);
            if (end == std::string::npos || end > length) end = length;
            std::string_view line(seed.data() + at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::string_view keyword = line.substr(0, line.find(' '));
            if (keyword == "PR") open = true;
            else if (keyword == "END") open = false;
            at = end + 1;
        }
        return open;
    };
    Run("SOR", {ReadAll(test::FixturePath("sor/seed-main.sor")), ReadAll(test::FixturePath("sor/seed-arcs.sor"))}, 1,
        "FUZZ.SOR", [&] {
            ClearLayers();
            test::BoxRecorder boxes;
            // An error distributes nothing: refused, not read as whole.
            const i16 code = LoadSorProgram(RunPath("FUZZ.SOR"), CurrentLayerFile());
            for (int n = 0; n < 3; ++n) {
                CamError = 0;
                WriteDinIsoProgram("Layer" + std::to_string(n) + ".TMP", "FUZZ.NC", "FUZZ", true, 1);
            }
            return code == kSorOk && !ToldCut(boxes);
        }, false, insideBlock);
    const std::vector<test::StlTri> mesh = test::StlSphere(3, 5, 10, 20, 20, 5);
    const auto preview = [&] {
        std::filesystem::remove(RunPath("STL.TMP"));
        if (StlToTriangleFile(RunPath("FUZZ.STL"), WorkDir + "STL.TMP"))
            TrianglesToPreviewRelief(WorkDir + "STL.TMP", WorkDir + "STL.TMR");
        return !LastStlReadEnd().cut;
    };
    Run("STL (ASCII)", {test::StlAsciiText(mesh, "ball")}, 1, "FUZZ.STL", preview, false, beforeMark("endsolid"));
    Run("STL (binary)", {test::StlBinaryBytes(mesh, "ball", u32(mesh.size()))}, 50, "FUZZ.STL", preview);
}

// TK3 and DIG files into the layers, then each layer's NC export. A cut
// inside a record is named (trailing bytes), never read as whole.
TEST_F(OutsideFilesFuzz, BaublysImports) {
    const std::vector<TVectorRecord> job = test::DinIsoJob();
    std::vector<TVectorRecord> tk3;
    i32 skipped = 0;
    BuildTk3Records(job, tk3, skipped);
    const std::string tk3Seed = test::RecordBytes(tk3);
    std::string digSeed;
    i32 points3D = 0;
    BuildDigBytes(job, digSeed, points3D, skipped);
    const auto exportLayers = [] {
        for (int n = 0; n <= LayerCount; ++n) {
            CamError = 0;
            WriteDinIsoProgram("Layer" + std::to_string(n) + ".TMP", "FUZZ.NC", "FUZZ", true, 1);
        }
    };
    Run("TK3", {tk3Seed}, kTk3RecordSize, "FUZZ.TK3", [&] {
        ClearLayers();
        TBaublysReadReport report;
        const bool ok = LoadTk3File(RunPath("FUZZ.TK3"), CurrentLayerFile(), report);
        exportLayers();
        return ok && report.trailingBytes == 0;
    }, true);
    Run("DIG", {digSeed}, kDigRecordSize, "FUZZ.DIG", [&] {
        ClearLayers();
        TBaublysReadReport report;
        const bool ok = LoadDigFile(RunPath("FUZZ.DIG"), CurrentLayerFile(), report);
        exportLayers();
        return ok && report.trailingBytes == 0;
    }, true);
}

}  // namespace
}  // namespace quor
