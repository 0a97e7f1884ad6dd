// Reliefs as DXF 3DFACE files: the full-grid writer's faces and comments,
// both writers' files read by ezdxf and read back into a relief of the
// same grid, ezdxf-written R12 and R2000 files (handles, owners, subclass
// markers) read to the expected heights, the reader's edge cases as a
// table, the scan conversion (a corner on a scan line, overlapping faces)
// and the median filter, and damaged files that leave the working relief
// as it was.
#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefFaceRaster.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ReliefDxfFaces.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefMeshes.h"
#include "ReliefExchangeSupport.h"

namespace quor::test {
namespace {

std::vector<std::string> Comments;
void KeepComment(const std::string& text) { Comments.push_back(text); }

class ReliefDxfFaces : public ReliefExchangeTest {
protected:
    void SetUp() override {
        ReliefExchangeTest::SetUp();
        Comments.clear();
    }
    TDxfFaceRead Parse(const std::string& text, TExtent3D& extent) {
        WriteAll(RunPath("in.dxf"), text);
        return ParseDxf3DFaces(RunPath("in.dxf"), RunPath("faces.tmp"), extent, KeepComment);
    }
    std::vector<TVectorRecord> FaceRecords() {
        const std::string b = ReadAll(RunPath("faces.tmp"));
        std::vector<TVectorRecord> v(b.size() / sizeof(TVectorRecord));
        if (!v.empty()) std::memcpy(v.data(), b.data(), v.size() * sizeof(TVectorRecord));
        return v;
    }
    // The working relief: a flat grid of the given size (value 0) into which the
    // faces of the work file are scan-converted.
    std::vector<i16> IntoRelief(const ReliefSpec& s) {
        DefineNewRelief(u16(s.rows), u16(s.columns), 0, 0, s.dx, s.dy, s.dz, s.x0, s.y0, s.z0);
        EXPECT_TRUE(FacesIntoWorkingRelief(RunPath("faces.tmp")));
        return ReliefHeights(ReadAll(RunPath(CurrentReliefFile)));
    }
};

TEST_F(ReliefDxfFaces, FullGridWriterThreeByTwo) {
    const ReliefSpec spec{.rows = 2, .columns = 3, .dx = 2, .dy = 1.5f, .dz = 0.01f, .x0 = 10, .y0 = 20, .z0 = 1,
                          .name = "Tafel"};
    WriteRelief("R.TMR", spec, [](i32 c, i32 r) { return c == 2 && r == 1 ? kReliefUnset : i16(100 * c + 10 * r + 50); });
    i32 faces = 0;
    ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("R.TMR"), RunPath("g.dxf"), {"Prog / Ver", "16.12.2026 18:00"}, faces));
    EXPECT_EQ(faces, 2);
    const std::string dxf = ReadAll(RunPath("g.dxf"));
    EXPECT_EQ(dxf.rfind("999\r\nProg / Ver\r\n999\r\n\"\" / Tafel / 16.12.2026 18:00\r\n"
                        "999\r\n3Pkte. x 2Pkte. / 6.0000mm x 3.0000mm\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n3DFACE\r\n",
                        0),
              0u);
    const auto d = Oracle("dxf_faces_oracle.py", {"read", RunPath("g.dxf")});
    EXPECT_EQ(Num(d, "errors"), 0);
    EXPECT_EQ(Num(d, "faces"), 2);
    // Upper row at (rows - 1) dy + y0 = 21.5, lower row at y0 = 20, as the
    // adaptive DXF and the STL place them; the unset point (column 2, row 1)
    // at the lowest set height 50 (z 1.5).
    EXPECT_EQ(d.at("face0"), "10.0000 20.0000 1.6000 10.0000 21.5000 1.5000 12.0000 21.5000 2.5000 12.0000 20.0000 2.6000");
    EXPECT_EQ(d.at("face1"), "12.0000 20.0000 2.6000 12.0000 21.5000 2.5000 14.0000 21.5000 3.5000 14.0000 20.0000 1.5000");
    // A relief file that is no relief writes nothing.
    WriteAll(RunPath("bad.TMR"), std::string(100, '\0'));
    EXPECT_FALSE(WriteReliefDxf3DFace(RunPath("bad.TMR"), RunPath("bad.dxf"), {}, faces));
    EXPECT_FALSE(Exists(RunPath("bad.dxf")));
}

// Written over an older file on a full disk, or when the new file cannot
// take the old one's place: the old file stays whole and no scratch is left.
TEST_F(ReliefDxfFaces, AFailedWriteLeavesTheFileThatWasThere) {
    const ReliefSpec spec{.rows = 2, .columns = 3, .dx = 2, .dy = 1.5f, .dz = 0.01f};
    WriteRelief("R.TMR", spec, [](i32 c, i32 r) { return i16(100 * c + 10 * r + 50); });
    i32 faces = 0;
    for (faults::Op op : {faults::Op::Write, faults::Op::Rename}) {
        WriteAll(RunPath("g.dxf"), "older drawing");
        ReliefIoState = 0;
        faults::FailOperation("g.dxf.part", 1, ENOSPC, op);
        EXPECT_FALSE(WriteReliefDxf3DFace(RunPath("R.TMR"), RunPath("g.dxf"), {"P", "D"}, faces));
        faults::ClearFaults();
        EXPECT_EQ(ReadAll(RunPath("g.dxf")), "older drawing");
        EXPECT_NE(ReliefIoState, 0) << "the failure is reported";
        EXPECT_FALSE(Exists(RunPath("g.dxf.part")));
    }
    ReliefIoState = 0;
    ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("R.TMR"), RunPath("g.dxf"), {"P", "D"}, faces));
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_EQ(ReadAll(RunPath("g.dxf")).rfind("999\r\nP\r\n", 0), 0u);
}

// Export, then import into a relief of the faces' grid: every row comes
// back byte for byte, the top row too (its scan line would lie above the
// faces: it is scanned at their top edge). Heights vary along x only, so
// the scan's offset does not change them.
TEST_F(ReliefDxfFaces, BothWritersReadBackIntoTheSameRelief) {
    const ReliefSpec spec{.rows = 20, .columns = 30, .dx = 0.5f, .dy = 0.25f, .dz = 0.01f, .x0 = -4, .y0 = 7, .z0 = 2};
    WriteRelief("RELAR0.TMR", spec, [](i32 c, i32) { return i16(c < 12 ? 40 * c : 500 + 7 * c); });
    const std::vector<i16> original = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    struct Case {
        const char* writer;
        bool fullGrid;
    } cases[] = {{"full grid", true}, {"adaptive", false}};
    for (const Case& c : cases) {
        WriteRelief("RELAR0.TMR", spec, [](i32 col, i32) { return i16(col < 12 ? 40 * col : 500 + 7 * col); });
        if (c.fullGrid) {
            i32 faces = 0;
            ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("RELAR0.TMR"), RunPath("out.dxf"), {"P", "D"}, faces));
            EXPECT_EQ(faces, 19 * 29);
        } else {
            TReliefRaster raster;
            ReadRaster("RELAR0.TMR", raster);
            EXPECT_GT(WriteReliefFacetFile(raster, RunPath("out.dxf"), 6, nullptr, kMeshDxfFaces, 0.01f), 0u);
        }
        const auto d = Oracle("dxf_faces_oracle.py", {"read", RunPath("out.dxf")});
        EXPECT_EQ(Num(d, "errors"), 0) << c.writer;
        TExtent3D e{};
        const TDxfFaceRead r = ParseDxf3DFaces(RunPath("out.dxf"), RunPath("faces.tmp"), e, KeepComment);
        EXPECT_EQ(r.status, TDxfFaceStatus::Ok) << c.writer;
        EXPECT_EQ(r.faces, Num(d, "faces")) << c.writer;
        // Both writers place the grid where the relief lies.
        EXPECT_FLOAT_EQ(f32(e.min.y), spec.y0) << c.writer;
        EXPECT_FLOAT_EQ(f32(e.max.y), spec.y0 + f32(spec.rows - 1) * spec.dy) << c.writer;
        const std::vector<i16> back = IntoRelief(spec);
        ASSERT_EQ(back.size(), original.size());
        EXPECT_EQ(back, original) << c.writer;
    }
}

// One relief through the three exports that carry its grid: the DXF cells,
// the adaptive DXF faces (read by ezdxf) and the STL (numpy-stl) put every
// corner on a grid point at its height, row r at (rows - 1 - r) dy + y0,
// and span the relief's own extent.
TEST_F(ReliefDxfFaces, CellsAdaptiveFacesAndStlCoincide) {
    const ReliefSpec spec{.rows = 21, .columns = 31, .dx = 0.5f, .dy = 0.5f, .dz = 0.01f, .x0 = 2, .y0 = -3, .z0 = 1};
    WriteRelief("RELAR0.TMR", spec, [](i32 c, i32 r) { return i16(c * c + 7 * r * r % 300 + (r == 0 ? 500 : 0)); });
    i32 faces = 0;
    ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("RELAR0.TMR"), RunPath("cells.dxf"), {"P", "D"}, faces));
    TReliefRaster raster;
    ReadRaster("RELAR0.TMR", raster);
    EXPECT_GT(WriteReliefFacetFile(raster, RunPath("adaptive.dxf"), 6, nullptr, kMeshDxfFaces, 0.01f), 0u);
    EXPECT_GT(WriteReliefFacetFile(raster, RunPath("mesh.stl"), 6, nullptr, kMeshStlPlain, 0.01f), 0u);
    const std::string bounds = "2.0000 17.0000 -3.0000 7.0000";
    for (const char* file : {"cells.dxf", "adaptive.dxf"}) {
        const auto d = Oracle("dxf_faces_oracle.py", {"grid", RunPath(file), RunPath("RELAR0.TMR")});
        EXPECT_GT(Num(d, "corners"), 0) << file;
        EXPECT_EQ(Num(d, "offgrid"), 0) << file;
        EXPECT_EQ(Num(d, "offheight"), 0) << file;
        EXPECT_EQ(d.at("bounds"), bounds) << file;
    }
    const auto m = Oracle("mesh_oracle.py", {RunPath("mesh.stl"), RunPath("RELAR0.TMR")});
    EXPECT_EQ(Num(m, "offgrid"), 0);
    EXPECT_EQ(Num(m, "offheight"), 0);
    EXPECT_EQ(Num(m, "uncovered"), 0);
}

TEST_F(ReliefDxfFaces, EzdxfFilesWithHandlesAndOwnersImportToTheirHeights) {
    Oracle("dxf_faces_oracle.py", {"write", RunDir()});
    for (const char* name : {"face12.dxf", "face2000.dxf"}) {
        TExtent3D e{};
        const TDxfFaceRead r = ParseDxf3DFaces(RunPath(name), RunPath("faces.tmp"), e, KeepComment);
        EXPECT_EQ(r.status, TDxfFaceStatus::Ok) << name;
        EXPECT_EQ(r.faces, 10) << name;
        EXPECT_EQ(r.dropped, 0) << name;
        EXPECT_FLOAT_EQ(f32(e.min.x), 0);
        EXPECT_FLOAT_EQ(f32(e.max.x), 10);
        EXPECT_FLOAT_EQ(f32(e.min.value), 2);
        EXPECT_FLOAT_EQ(f32(e.max.value), 5);
        const ReliefSpec grid{.rows = 21, .columns = 21, .dx = 0.5f, .dy = 0.5f, .dz = 0.001f};
        const std::vector<i16> h = IntoRelief(grid);
        for (i32 r = 1; r < 21; ++r)
            for (i32 c = 0; c < 21; ++c)
                EXPECT_NEAR(h[std::size_t(r * 21 + c)], (2 + 0.3 * 0.5 * c) / 0.001, 1.0) << name << " " << c << "," << r;
    }
}

TEST_F(ReliefDxfFaces, ReaderEdgeCases) {
    const std::string a = DxfFace({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    struct Case {
        const char* what;
        std::string text;
        TDxfFaceStatus status;
        i32 faces, dropped;
        f32 corner4z;  // z of the last face's corner 4 (-1 not checked)
    } cases[] = {
        {"group 31 \"abc\" drops the face, the next one is read",
         DxfInEntities(DxfPairs({{0, "3DFACE"}, {8, "R"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"},
                                 {31, "abc"}, {12, "1"}, {22, "1"}, {32, "0"}}) + a),
         TDxfFaceStatus::Ok, 1, 1, 1},
        {"handle 10 and owner 33 are values, not codes",
         DxfInEntities(DxfFace({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}}, {{5, "10"}, {330, "33"}, {100, "AcDbFace"}, {62, "30"}, {70, "31"}})),
         TDxfFaceStatus::Ok, 1, 0, 4},
        {"three corners: the fourth is the third", DxfInEntities(DxfFace({{0, 0, 1}, {1, 0, 2}, {1, 1, 3}})),
         TDxfFaceStatus::Ok, 1, 0, 3},
        {"an empty layer drops the face", DxfInEntities(DxfPairs({{0, "3DFACE"}, {8, ""}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}}) + a),
         TDxfFaceStatus::Ok, 1, 1, 1},
        {"a face at the end of the file is dropped", DxfPairs({{0, "SECTION"}, {2, "ENTITIES"}}) + a + a,
         TDxfFaceStatus::Truncated, 1, 0, 1},
        {"no ENTITIES section", DxfPairs({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"}, {0, "EOF"}}),
         TDxfFaceStatus::Ok, 0, 0, -1},
        {"a group code that is no number ends the read", DxfInEntities(a + "x1\r\n0\r\n" + a), TDxfFaceStatus::Damaged, 0, 0, -1},
        {"NaN, infinite and far corners drop their faces",
         DxfInEntities(DxfFace({{0, 0, NAN}, {1, 0, 1}, {1, 1, 1}}) + DxfFace({{0, 0, 1}, {1e30, 0, 1}, {1, 1, 1}}) +
                       DxfFace({{0, 0, 1}, {1, 0, INFINITY}, {1, 1, 1}})),
         TDxfFaceStatus::Ok, 0, 3, -1},
        {"cut inside a value", DxfInEntities(a).substr(0, 60), TDxfFaceStatus::Truncated, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TExtent3D e{};
        const TDxfFaceRead r = Parse(c.text, e);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.faces, c.faces) << c.what;
        EXPECT_EQ(r.dropped, c.dropped) << c.what;
        const std::vector<TVectorRecord> rec = FaceRecords();
        ASSERT_EQ(rec.size(), std::size_t(5 * c.faces)) << c.what;
        if (c.corner4z >= 0 && !rec.empty()) {
            EXPECT_EQ(int(rec[rec.size() - 5].kind), 11);
            EXPECT_FLOAT_EQ(f32(rec[rec.size() - 2].value), c.corner4z) << c.what;
            EXPECT_EQ(f32(rec.back().x), f32(rec[rec.size() - 5].x));
        }
    }
    // A comment shows its text while the file is read.
    TExtent3D e{};
    Parse(DxfPairs({{999, "Relief aus CAD"}}) + DxfInEntities(a), e);
    ASSERT_EQ(Comments.size(), 1u);
    EXPECT_EQ(Comments[0], "Relief aus CAD");
}

TEST_F(ReliefDxfFaces, ScanConversionOfCornersOnScanLinesAndOverlaps) {
    const ReliefSpec grid{.rows = 11, .columns = 11, .dx = 1, .dy = 1, .dz = 0.01f};
    // A face whose top corners lie exactly on the scan line of row 5 (0.1
    // dy above it): the line is moved down and the row is still filled.
    const f32 scanY = 5.0f + 0.1f * 1.0f;
    TExtent3D e{};
    Parse(DxfInEntities(DxfFace({{0, 0, 1}, {10, 0, 1}, {10, double(scanY), 1}, {0, double(scanY), 1}})), e);
    std::vector<i16> h = IntoRelief(grid);
    for (i32 c = 0; c < 11; ++c) EXPECT_EQ(h[std::size_t((10 - 5) * 11 + c)], 100) << c;
    EXPECT_EQ(h[std::size_t((10 - 6) * 11 + 5)], 0);  // the row above stays
    // Two faces over each other: every cell keeps the higher height.
    Parse(DxfInEntities(DxfFace({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}}) +
                        DxfFace({{2, 0, 3}, {6, 0, 3}, {6, 10, 0.5}, {2, 10, 0.5}})),
          e);
    h = IntoRelief(grid);
    EXPECT_NEAR(h[std::size_t(9 * 11 + 4)], 272.5, 1.0);  // z = 3 - 0.25 (y + 0.1 dy) on the scan line of row y = 1
    EXPECT_EQ(h[std::size_t(1 * 11 + 4)], 100);  // near y 9: the second face is lower there
    EXPECT_EQ(h[std::size_t(9 * 11 + 8)], 100);
}

TEST_F(ReliefDxfFaces, MedianFilterOnASpikeAndAnUnsetCell) {
    TReliefRaster layer;
    layer.header.kind = kReliefKindI16;
    layer.header.rows = 3;
    layer.header.columns = 5;
    layer.header.dx = layer.header.dy = 1;
    layer.header.dz = 0.01f;
    ASSERT_TRUE(AllocLayerRows(layer));
    const i16 rows[3][5] = {{10, 10, 10, 10, 10}, {10, 10, 900, 10, 10}, {10, 30, kReliefUnset, 20, 10}};
    for (i32 r = 0; r < 3; ++r) std::copy(rows[r], rows[r] + 5, layer.Row(r));
    MedianFilterLayer(layer);
    EXPECT_EQ(layer.Row(1)[2], 10);  // the spike comes down to its level neighbours
    EXPECT_EQ(layer.Row(2)[2], 20);  // the unset cell between 30 and 20 gets a set value
    EXPECT_EQ(layer.Row(2)[0], 10);  // first and last column stay
    CamError = 1;
    layer.Row(1)[2] = 900;
    MedianFilterLayer(layer);
    EXPECT_EQ(layer.Row(1)[2], 900);  // nothing while an error is pending
    CamError = 0;
}

// Damaged files: a named result, no relief made, the working relief byte
// for byte as it was (no dialog is reached).
TEST_F(ReliefDxfFaces, DamagedFilesLeaveTheWorkingReliefAlone) {
    WriteRelief("RELAR0.TMR", ReliefSpec{.rows = 4, .columns = 5}, [](i32 c, i32 r) { return i16(c + 10 * r); });
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    const std::string good = DxfInEntities(DxfFace({{0, 0, 1}, {4, 0, 1}, {4, 3, 2}, {0, 3, 2}}));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one byte", "0"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"without ENTITIES", DxfPairs({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}})},
        {"non-numeric group code", DxfInEntities("abc\r\n" + DxfFace({{0, 0, 1}, {4, 0, 1}, {4, 3, 2}}))},
        {"NaN corners only", DxfInEntities(DxfFace({{0, 0, NAN}, {4, 0, 1}, {4, 3, 2}}))},
        {"huge corners only", DxfInEntities(DxfFace({{0, 0, 1}, {4e20, 0, 1}, {4, 3e20, 2}}))},
        {"a 3DFACE at the end of the file", DxfPairs({{0, "SECTION"}, {2, "ENTITIES"}}) + DxfFace({{0, 0, 1}, {4, 0, 1}, {4, 3, 2}})},
        {"one face of no area in plan", DxfInEntities(DxfFace({{0, 0, 1}, {4, 0, 1}, {2, 0, 2}}))},
    };
    for (const auto& c : cases) {
        WriteAll(RunPath("bad.dxf"), c.text);
        EXPECT_FALSE(Dxf3DFaceToRelief(RunPath("bad.dxf"))) << c.what;
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before) << c.what;
        CamError = 0;
    }
    EXPECT_FALSE(Dxf3DFaceToRelief(RunPath("missing.dxf")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

// A million faces are read in bounded time and memory (the work file holds
// five records per face).
TEST_F(ReliefDxfFaces, AMillionFaces) {
    std::string text = DxfPairs({{0, "SECTION"}, {2, "ENTITIES"}});
    const std::string face = "0\n3DFACE\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n";
    text.reserve(text.size() + face.size() * 1000000 + 32);
    for (int k = 0; k < 1000000; ++k) text += face;
    text += "0\nEOF\n";
    const auto start = std::chrono::steady_clock::now();
    TExtent3D e{};
    const TDxfFaceRead r = Parse(text, e);
    EXPECT_EQ(r.status, TDxfFaceStatus::Ok);
    EXPECT_EQ(r.faces, 1000000);
    EXPECT_EQ(ReadAll(RunPath("faces.tmp")).size(), 1000000u * 5u * sizeof(TVectorRecord));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace quor::test
