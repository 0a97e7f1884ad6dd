// Damaged DXF 3DFACE files through the reader and the scan conversion:
// ezdxf-written R12 and R2000 files and the system's own writers' files
// with bit flips, cuts, inserted pairs, long lines, values that are no
// numbers, infinite or far. Nothing crashes or hangs, every face stored
// has finite corners within the extent, and the work file holds exactly
// five records per face. QUOR_DXF_FACE_FUZZ_CASES sets the number of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "relief/ReliefFaceRaster.h"
#include "relief_workspace/ReliefDxfFaces.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefMeshes.h"
#include "ReliefExchangeSupport.h"
#include "support/FuzzMutation.h"

namespace quor::test {
namespace {

std::string FaceFuzzMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"\r\n",        "0\r\n3DFACE\r\n", "31\r\nabc\r\n", "10\r\nnan\r\n", "20\r\n1e999\r\n",
                            "33\r\n-inf\r\n", "0\r\nEOF\r\n",   "8\r\n\r\n",     "5\r\n10\r\n",   "330\r\n33\r\n",
                            "999\r\n",     "\n",               "\r",            "x\r\n",         "13\r\n1e300\r\n"};
    const int steps = 1 + int(rng() % 6);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
            case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
            case 1: s.resize(at); break;
            case 2: s.insert(at, pieces[rng() % (sizeof pieces / sizeof *pieces)]); break;
            case 3: {
                const std::size_t len = 1 + rng() % 3000;
                s.insert(at, std::string(len, "0123456789 .E-x"[rng() % 15]));
                break;
            }
            case 4: s = MutateOutsideBytes(std::move(s), rng, 0); break;
            default: s.erase(at, 1 + rng() % 40); break;
        }
    }
    return s;
}

class ReliefDxfFacesFuzz : public ReliefExchangeTest {};

TEST_F(ReliefDxfFacesFuzz, MutatedFiles) {
    Oracle("dxf_faces_oracle.py", {"write", RunDir()});
    std::vector<std::string> seeds = {ReadAll(RunPath("face12.dxf")), ReadAll(RunPath("face2000.dxf"))};
    const ReliefSpec spec{.rows = 12, .columns = 14, .dx = 1, .dy = 1, .dz = 0.01f};
    WriteRelief("R.TMR", spec, [](i32 c, i32 r) { return i16((c * 7 + r * r * 3) % 200); });
    i32 faces = 0;
    ASSERT_TRUE(WriteReliefDxf3DFace(RunPath("R.TMR"), RunPath("grid.dxf"), {"P", "D"}, faces));
    seeds.push_back(ReadAll(RunPath("grid.dxf")));
    TReliefRaster raster;
    ReadRaster("R.TMR", raster);
    WriteReliefFacetFile(raster, RunPath("adaptive.dxf"), 6, nullptr, kMeshDxfFaces, 0.01f);
    seeds.push_back(ReadAll(RunPath("adaptive.dxf")));
    // Cut files, 0xFF headers and count bombs first: a cut file is refused
    // as cut or damaged, and the refusal gives its reason.
    for (const std::string& seed : seeds)
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(seed)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("in.dxf"), edge.bytes);
            TExtent3D e{};
            const TDxfFaceRead r = ParseDxf3DFaces(RunPath("in.dxf"), RunPath("faces.tmp"), e, nullptr);
            if (edge.cut) { EXPECT_NE(r.status, TDxfFaceStatus::Ok); }
            if (r.status != TDxfFaceStatus::Ok) { EXPECT_FALSE(DxfFaceRefusalText("in.dxf", r).empty()); }
            ReliefIoState = 0;
        }
    const int cases = FuzzCases("QUOR_DXF_FACE_FUZZ_CASES", 300);
    std::mt19937 rng(20261216);
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("in.dxf"), FaceFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng));
        TExtent3D e{};
        const TDxfFaceRead r = ParseDxf3DFaces(RunPath("in.dxf"), RunPath("faces.tmp"), e, nullptr);
        ASSERT_GE(r.faces, 0) << "case " << k;
        const std::string work = ReadAll(RunPath("faces.tmp"));
        ASSERT_EQ(work.size(), std::size_t(r.faces) * 5 * sizeof(TVectorRecord)) << "case " << k;
        for (std::size_t at = 0; at < work.size(); at += sizeof(TVectorRecord)) {
            TVectorRecord v;
            std::memcpy(&v, work.data() + at, sizeof v);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.value)) << "case " << k;
            ASSERT_TRUE(v.x >= e.min.x && v.x <= e.max.x && v.y >= e.min.y && v.y <= e.max.y) << "case " << k;
        }
        // The faces into a layer of the relief's grid.
        TReliefRaster layer;
        layer.header = raster.header;
        ASSERT_TRUE(AllocLayerRows(layer));
        FillLayer(layer, kReliefUnset);
        EXPECT_EQ(RasterizeFaceFile(RunPath("faces.tmp"), layer), r.faces) << "case " << k;
        MedianFilterLayer(layer);
    }
}

}  // namespace
}  // namespace quor::test
