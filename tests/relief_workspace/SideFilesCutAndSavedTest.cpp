// The files of the relief, picture, projection and dental work as the user
// meets them when they are cut short or saved onto a full disk or under a
// kill. Every reader whose format has an end mark, a count or a fixed size
// reads a whole file without a word and the same file cut at half with the
// cut-file notice or a refusal. Every writer of a file for the user leaves
// the file that was there whole when the disk is full or the new file
// cannot take its place, says so, and never opens, truncates or erases the
// user's file: the new file takes the name by a rename only, so a kill at
// any point leaves the old file or the new one, whole. Beside them the
// warning on a mesh that is not closed and the edge count behind it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../exchange/StlTestMeshes.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalJobRecord.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineParamFiles.h"
#include "platform/FileReplace.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "projection/LayerPlanes.h"
#include "projection/SupportGrid.h"
#include "projection/SupportPointBodyWorkspace.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileFileHeader.h"
#include "relief/ProfileMenu.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief/TiffRelief.h"
#include "relief_workspace/ReliefDxfFaces.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefMeshes.h"
#include "relief_workspace/ScanPointData.h"
#include "relief_workspace/StlImportCommands.h"
#include "relief_workspace/StlReliefImport.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "utilities/FolderTools.h"
#include "utilities/MapFiles.h"

namespace quor::test {
namespace {

class SideFiles : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        OpenMessageFile();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("QDental"));
        CurrentReliefFile = "RELAR0.TMR";
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 40, 30};
        CamError = 0;
        ReliefIoState = 0;
    }
    void TearDown() override {
        faults::ClearFaults();
        CamError = 0;
        ReliefIoState = 0;
        HeadlessTest::TearDown();
    }
    // A 6 x 7 relief of varied heights under the name.
    std::string SmallRelief(const std::string& name) {
        std::vector<i16> h;
        for (i32 r = 0; r < 6; ++r)
            for (i32 c = 0; c < 7; ++c) h.push_back(i16(40 * c + 25 * r + (c * r) % 7));
        const std::string bytes =
            ReliefFileBytes(ReliefSpec{.rows = 6, .columns = 7, .zmin = 0, .zmax = 400, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f}, h);
        WriteAll(RunPath(name), bytes);
        return bytes;
    }
    // Whether a box showed the text of the message.
    static bool Said(const BoxRecorder& boxes, i16 message) {
        const std::string text = MessageText(message, -39);
        EXPECT_FALSE(text.empty()) << message;
        for (const std::string& t : boxes.Texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

// The support grid of the grid body in memory: 4 x 3 nodes of heights.
void SideFilesGrid() {
    TSupportSurface& g = SupportBodyGrid();
    InitSupportGrid(g);
    g.grid.nx = 4;
    g.grid.ny = 3;
    UpdateGridGeometry(g.grid);
    ASSERT_TRUE(AllocSupportGrid(g));
    for (std::size_t k = 0; k < g.heights.size(); ++k) g.heights[k] = 0.25f * f32(k % 9);
    CompleteGridBorder(g);
}

TProjectionSettings SideFilesPlanes() {
    TProjectionSettings s{};
    SetDefaultLayerPlanes(s, LayoutLimits);
    for (int n = 0; n < 3; ++n) {
        TLayerPlane p = LayerPlaneOf(s, n);
        for (int k = 0; k < 3; ++k) p.depth[k] = 0.5f * f32(k + n);
        SetLayerPlane(s, n, p);
        ComputeLayerPlane(s, n, LayoutLimits);
    }
    return s;
}

// ---- Readers -----------------------------------------------------------------------

TEST_F(SideFiles, WholeFilesReadQuietlyHalfFilesAreToldOrRefused) {
    struct Reader {
        const char* what;
        const char* file;
        std::string seed;
        std::function<bool(const std::string&)> read;  // true: taken
    };
    const std::vector<StlTri> ball = StlSphere(4, 6, 5, 10, 20, 20);
    std::vector<StlTri> four(ball.begin(), ball.begin() + 4);

    SmallRelief("R.TMR");
    i32 faces = 0;
    ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("R.TMR"), RunPath("SEED.DXF"), {"P", "D"}, faces));
    OutputScanPointFile(RunPath("R.TMR"), RunPath("SEED.DAT"));
    ASSERT_TRUE(ExportRlfRelief(RunPath("R.TMR"), RunPath("SEED.RLF")));
    ASSERT_TRUE(ExportReliefAsTiff(RunPath("R.TMR"), RunPath("SEED.TIF"), 0));
    // 21 points of 9 bytes: half the file ends inside a record.
    std::string profile;
    for (int k = 0; k <= 20; ++k) {
        const TQ2RRecord r{u8(k == 0 ? 11 : 10), 0.5f * f32(k), 2.0f - 0.1f * f32(k)};
        profile.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    WriteAll(RunPath("SEED.PLI"), profile);
    SideFilesGrid();
    ASSERT_TRUE(SaveSptFileTo(RunPath("SEED.SPT")));
    ASSERT_TRUE(SavePlaneFile(RunPath("SEED.PSP"), SideFilesPlanes()));
    TDentalJobParams job;
    ReadDentalJobRecord(job);
    ASSERT_TRUE(SaveDentalJobTo(RunPath("SEED.PAT"), job));

    const std::vector<Reader> readers = {
        {"binary STL into a relief", "C.STL", StlBinaryBytes(ball, "ball", u32(ball.size())),
         [&](const std::string& f) {
             TStlImport run;
             run.fileName = f;
             return ReadStlForImport(run);
         }},
        {"ASCII STL into a relief", "C.STL", StlAsciiText(ball, "ball"),
         [&](const std::string& f) {
             TStlImport run;
             run.fileName = f;
             return ReadStlForImport(run);
         }},
        {"DXF faces", "C.DXF", ReadAll(RunPath("SEED.DXF")),
         [&](const std::string& f) {
             TExtent3D e{};
             return ParseDxf3DFaces(f, RunPath("faces.tmp"), e, nullptr).status == TDxfFaceStatus::Ok;
         }},
        {"scanner points", "C.DAT", ReadAll(RunPath("SEED.DAT")),
         [&](const std::string& f) {
             ReadScanPointFile(f, RunPath("scan.tmr"));
             return CamError == 0;
         }},
        {"profile", "C.PLI", ReadAll(RunPath("SEED.PLI")),
         [&](const std::string& f) {
             std::vector<TProfilePoint> points(kProfilePointsMax + 1);
             i32 count = 0;
             LoadProfilePoints(f, points.data(), count);
             return count > 0;
         }},
        {"profile into the work file", "C.PLI", ReadAll(RunPath("SEED.PLI")),
         [&](const std::string& f) { return ProfileFileToWork(f, RunPath("PROFILE.TMP")); }},
        {"relief", "C.TMR", ReadAll(RunPath("R.TMR")),
         [&](const std::string& f) { return CheckReliefFile(f) == TReliefCheck::Ok; }},
        {"RLF relief", "C.RLF", ReadAll(RunPath("SEED.RLF")),
         [&](const std::string& f) { return ImportRlfRelief(f, RunPath("rlf.tmr")); }},
        {"TIFF relief", "C.TIF", ReadAll(RunPath("SEED.TIF")),
         [&](const std::string& f) {
             i16 result = -1;
             ImportTiffAsRelief(f, RunPath("tif.tmr"), 0, result);
             return result == kTiffReliefOk;
         }},
        {"support grid", "C.SPT", ReadAll(RunPath("SEED.SPT")),
         [&](const std::string& f) {
             TSupportGrid g{};
             std::vector<f32> h;
             return ReadSupportGridImage(f, g, h) == 0;
         }},
        {"planes", "C.PSP", ReadAll(RunPath("SEED.PSP")),
         [&](const std::string& f) {
             TProjectionSettings s{};
             return LoadPlaneFile(f, s, LayoutLimits);
         }},
        {"dental job", "C.PAT", ReadAll(RunPath("SEED.PAT")),
         [&](const std::string& f) {
             TDentalJobParams j;
             ReadDentalJobRecord(j);
             return LoadDentalJobFrom(f, j).state == TDentalJobLoad::Loaded;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        ASSERT_GT(r.seed.size(), 40u);
        for (const bool cut : {false, true}) {
            WriteAll(RunPath(r.file), cut ? r.seed.substr(0, r.seed.size() / 2) : r.seed);
            BoxRecorder boxes;
            CamError = 0;
            ReliefIoState = 0;
            const bool taken = r.read(RunPath(r.file));
            const bool told = Said(boxes, kMsgFileCut) || Said(boxes, kMsgProfileRecordCut);
            if (!cut) {
                EXPECT_TRUE(taken) << "whole, yet refused";
                EXPECT_FALSE(told) << boxes.Texts().front();
            } else {
                EXPECT_TRUE(!taken || told) << "cut at half, yet taken without a word";
            }
        }
    }
    // A binary STL whose count says a billion facets with four present: the
    // four are taken, and the notice names the bytes read.
    std::string bomb = StlBinaryBytes(four, "bomb", 1000000000u);
    WriteAll(RunPath("B.STL"), bomb);
    BoxRecorder boxes;
    TStlImport run;
    run.fileName = RunPath("B.STL");
    EXPECT_TRUE(ReadStlForImport(run));
    EXPECT_TRUE(Said(boxes, kMsgFileCut));
    EXPECT_TRUE(Said(boxes, kMsgFileCutByte));
    EXPECT_EQ(ReadAll(RunPath(kStlTriangleFile)).size(), 4u * 3u * 13u);
}

// ---- The edges of a mesh ---------------------------------------------------------

TEST_F(SideFiles, MeshEdgesCountOpenAndOverSharedEdges) {
    // A tetrahedron: closed. Its corners and facets by index.
    const f32 p[4][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    auto tri = [&](int a, int b, int c) {
        StlTri t;
        for (int k = 0; k < 3; ++k) {
            t.c[k] = p[a][k];
            t.c[3 + k] = p[b][k];
            t.c[6 + k] = p[c][k];
        }
        return t;
    };
    const std::vector<StlTri> tetra = {tri(0, 2, 1), tri(0, 1, 3), tri(1, 2, 3), tri(0, 3, 2)};
    const StlTri folded = tri(2, 2, 2);  // a facet folded to a point: no edge
    struct Case {
        const char* what;
        std::vector<StlTri> mesh;
        i64 open, overShared;
    } cases[] = {
        {"closed tetrahedron", tetra, 0, 0},
        {"one facet missing", {tetra[0], tetra[1], tetra[2]}, 3, 0},
        {"a facet twice: three facets on three edges", {tetra[0], tetra[1], tetra[2], tetra[3], tetra[3]}, 0, 3},
        {"a facet folded to a point beside a closed mesh", {tetra[0], tetra[1], tetra[2], tetra[3], folded}, 0, 0},
        {"a single facet", {tetra[0]}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string records;
        for (const StlTri& t : c.mesh)
            for (int k = 0; k < 3; ++k) {
                const TVectorRecord r = MakeRecord(10, t.c[3 * k], t.c[3 * k + 1], t.c[3 * k + 2]);
                records.append(reinterpret_cast<const char*>(&r), sizeof r);
            }
        WriteAll(RunPath("T.TMP"), records);
        const TStlMeshEdges e = CountStlMeshEdges(RunPath("T.TMP"));
        EXPECT_TRUE(e.checked);
        EXPECT_EQ(e.open, c.open);
        EXPECT_EQ(e.overShared, c.overShared);
    }
    // A coordinate of -0 is the point of +0, and one 0.00002 mm off (the
    // rounding noise of the program that wrote the file) the point it
    // belongs to.
    std::vector<StlTri> signedZero = tetra;
    signedZero[1].c[0] = -0.0f;
    signedZero[2].c[0] = 4.00002f;
    std::string records;
    for (const StlTri& t : signedZero)
        for (int k = 0; k < 3; ++k) {
            const TVectorRecord r = MakeRecord(10, t.c[3 * k], t.c[3 * k + 1], t.c[3 * k + 2]);
            records.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
    WriteAll(RunPath("Z.TMP"), records);
    EXPECT_EQ(CountStlMeshEdges(RunPath("Z.TMP")).open, 0);
}

TEST_F(SideFiles, AnOpenMeshIsWarnedOfAClosedOneIsNot) {
    const std::vector<StlTri> ball = StlSphere(4, 6, 5, 10, 20, 20);
    std::vector<StlTri> open = ball;
    open.pop_back();
    struct Case {
        const char* what;
        std::vector<StlTri> mesh;
        bool warned;
    } cases[] = {{"closed ball", ball, false}, {"ball with a facet missing", open, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("M.STL"), StlBinaryBytes(c.mesh, "m", u32(c.mesh.size())));
        BoxRecorder boxes;
        TStlImport run;
        run.fileName = RunPath("M.STL");
        EXPECT_TRUE(ReadStlForImport(run));
        EXPECT_EQ(Said(boxes, kMsgStlNotClosed), c.warned);
        if (!c.warned) continue;
        ASSERT_EQ(boxes.Texts().size(), 1u);
        const std::string t = boxes.Texts()[0];
        EXPECT_NE(t.find(MessageText(kMsgStlOpenEdges, -39) + " 3"), std::string::npos) << t;
        EXPECT_NE(t.find(MessageText(kMsgStlOverSharedEdges, -39) + " 0"), std::string::npos) << t;
    }
}

// ---- Writers -----------------------------------------------------------------------

TEST_F(SideFiles, SavesKeepTheOldFileOnAFullDiskAndUnderAKill) {
    SmallRelief("RELAR0.TMR");
    SideFilesGrid();
    const TProjectionSettings planes = SideFilesPlanes();
    TDentalJobParams job;
    ReadDentalJobRecord(job);
    struct Writer {
        const char* what;
        const char* file;
        const char* scratchEnd;  // the name of the file written beside it
        bool boxed;              // the writer itself shows the write error
        std::function<bool(const std::string&)> save;
    };
    const std::vector<Writer> writers = {
        {"support grid", "U.SPT", ".part", true, [&](const std::string& f) { return SaveSptFileTo(f); }},
        {"planes", "U.PSP", ".part", false, [&](const std::string& f) { return SavePlaneFile(f, planes); }},
        {"profile", "U.PLI", ".part", false,
         [&](const std::string& f) { return WriteProfileFile(DefaultProfileValues(1), 1, true, f); }},
        {"DXF faces", "U.DXF", ".part", false,
         [&](const std::string& f) {
             i32 faces = 0;
             return WriteReliefDxf3DFace("RELAR0.TMR", f, {"P", "D"}, faces);
         }},
        {"STL mesh", "U.STL", ".part", true,
         [&](const std::string& f) { return WriteReliefFacets("RELAR0.TMR", f, kMeshStlPlain, 0.01f) > 0; }},
        {"VDA-FS patches", "U.VDA", ".part", true,
         [&](const std::string& f) { return WriteReliefPatches("RELAR0.TMR", f, nullptr, 0.01f) > 0; }},
        {"scanner points", "U.DAT", ".part", true,
         [&](const std::string& f) {
             ReliefToScanPointFile(f);
             return ReadAll(f).rfind("Date=", 0) == 0;
         }},
        {"RLF relief", "U.RLF", ".part", true, [&](const std::string& f) { return ExportRlfRelief("RELAR0.TMR", f); }},
        {"dental job", "U.PAT", ".part", false, [&](const std::string& f) { return SaveDentalJobTo(f, job); }},
    };
    const std::string older = "the file that was there";
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const std::string target = RunPath(w.file);
        const std::string scratch = std::string(w.file) + w.scratchEnd;
        // A full disk, and a new file that cannot take the old one's place.
        struct Fault {
            const char* what;
            faults::Op op;
            int err;
        } faultsMet[] = {{"disk full", faults::Op::Write, ENOSPC}, {"rename refused", faults::Op::Rename, EACCES}};
        for (const Fault& f : faultsMet) {
            SCOPED_TRACE(f.what);
            WriteAll(target, older);
            faults::FailOperation(scratch, 1, f.err, f.op, 1000);
            BoxRecorder boxes;
            CamError = 0;
            ReliefIoState = 0;
            EXPECT_FALSE(w.save(target));
            faults::ClearFaults();
            EXPECT_EQ(ReadAll(target), older);
            EXPECT_FALSE(Exists(RunPath(scratch)));
            if (w.boxed) { EXPECT_TRUE(Said(boxes, kMsgWriteError)); }
        }
        // Every operation on the user's file by its name fails: the save
        // still works, so the old file is only ever replaced by the rename
        // of a whole new one, and a kill at any point leaves one of them.
        WriteAll(target, older);
        faults::FailOperation(w.file, 1, EIO, faults::Op::Any, 1000);
        BoxRecorder boxes;
        CamError = 0;
        ReliefIoState = 0;
        const bool saved = w.save(target);
        faults::ClearFaults();
        EXPECT_TRUE(saved);
        EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
        const std::string written = ReadAll(target);
        EXPECT_NE(written, older);
        EXPECT_FALSE(Exists(RunPath(scratch)));
        // The same save without faults writes the same bytes (the scanner
        // file and the DXF carry the time: their length is compared).
        ASSERT_TRUE(w.save(RunPath(std::string("V") + (w.file + 1))));
        EXPECT_EQ(ReadAll(RunPath(std::string("V") + (w.file + 1))).size(), written.size());
    }
}

// A save killed while it writes leaves its beside-file cut and the old
// file whole; the next save to that name puts a whole file in its place and
// leaves no beside-file. The kill comes at the beside-file's write: the
// child may not make a file longer than half the new one, and its first
// write past that ends it by SIGKILL.
TEST_F(SideFiles, TheSaveAfterAKilledOneLeavesNoBesideFile) {
    SmallRelief("RELAR0.TMR");
    TDentalJobParams job;
    ReadDentalJobRecord(job);
    const TMachineSetup setup{};
    // Noise: a picture of six tiles that do not pack small.
    Image picture(1000, 700);
    u32 seed = 4242;
    for (u32& px : picture.px) {
        seed = seed * 1103515245u + 12345u;
        px = (seed >> 8) & 0xFFFFFFu;
    }
    ASSERT_TRUE(SaveBmp(RunPath("P.BMP"), picture));
    const Image small(64, 64, 0x336699);
    std::vector<std::string> names;
    for (int k = 0; k < 300; ++k) names.push_back("name " + std::to_string(k));
    struct Writer {
        const char* what;
        const char* file;
        std::function<bool(const std::string&)> save;
    };
    const std::vector<Writer> writers = {
        {"tile map", "U.TKQ",
         [&](const std::string& f) {
             return BuildTileMapFile(RunPath("P.BMP"), f, RunPath("")) == TMapResult::Written;
         }},
        {"VDA-FS export", "U.VDA",
         [&](const std::string& f) { return WriteReliefPatches("RELAR0.TMR", f, nullptr, 0.01f) > 0; }},
        {"relief saved packed", "U.QRP", [&](const std::string& f) { return PackReliefFile("RELAR0.TMR", f); }},
        {"dental job", "U.PAT", [&](const std::string& f) { return SaveDentalJobTo(f, job); }},
        {"machine parameters", "U.PAM", [&](const std::string& f) { return SaveMachineParamFile(f, setup); }},
        {"name list", "U.TXT", [&](const std::string& f) { return WriteNameList(f, names); }},
        {"picture", "U.PNG", [&](const std::string& f) { return SavePng(f, small); }},
    };
    const std::string older = "the file that was there";
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const std::string target = RunPath(w.file), beside = sys::BesideName(target);
        ASSERT_TRUE(w.save(target));
        const std::string fresh = ReadAll(target);
        const rlim_t limit = rlim_t(fresh.size() / 2);
        ASSERT_GT(limit, older.size());
        WriteAll(target, older);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
            std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
            w.save(target);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended before its limit";
        EXPECT_EQ(ReadAll(target), older);
        ASSERT_TRUE(Exists(beside));
        EXPECT_EQ(ReadAll(beside).size(), std::size_t(limit));
        // The next save.
        CamError = 0;
        ReliefIoState = 0;
        EXPECT_TRUE(w.save(target));
        EXPECT_TRUE(ReadAll(target) == fresh) << "the new file, whole";
        EXPECT_FALSE(Exists(beside));
    }
}

}  // namespace
}  // namespace quor::test
