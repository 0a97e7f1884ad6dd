// Drilled holes through the whole NC route: the layer's path block written
// by the drilling, turned into a DIN/ISO program (dialect 0) and read back
// by LinuxCNC's interpreter (rs274): every plunge stays on its hole, the
// pecks go down by the tool's peck depth, lift by its retract and come
// back to 0.2 above the bottom, the feeds follow the first-plunge
// percentage; and a milled hole's finishing circle cuts the hole's disc
// (held against shapely).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "../toolpath/PathRecordFiles.h"
#include "cycles/DrillHoles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {
namespace drill_nc {

TToolRecord Drill(f32 tip, f32 depth, f32 step, f32 retract, f32 finish) {
    TToolRecord t{};
    t.Nam = "Drill";
    t.FEt = depth;
    t.FrS = tip;
    t.Off = 2.0f;
    t.VXY = 1.2f;
    t.EVZ = 0.3f;
    t.Spd = 12000.0f;
    t.WSt = 1;
    t.Smx = step;
    t.BrZ = retract;
    t.Sof = finish;
    return t;
}

TDrillValues Values(const TToolRecord& t, f32 radius) { return DrillValuesForTool(t, radius, 20.0f); }

class DrillNc : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = 0;
        test::StoreRecord14(s);
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 200, 100};
    }
    void Drilling(i16 type, f32 firstPercent) {
        TDrillSettings d = ReadDrillSettings();
        d.drillType = type;
        d.firstFeedPercent = firstPercent;
        WriteDrillSettings(d);
    }
    // The interpreter's moves of the program made from layer 1.
    std::vector<test::TCanonMove> Run() {
        WriteDinIsoProgram(LayerTmpName(1), "PROG.NC", "PROG", true, 0);
        std::string calls;
        EXPECT_TRUE(test::InterpretWithRs274(RunDir(), ReadAll(RunPath("PROG.NC")), "T1 P1 D2.0 Z0 ;drill\n", calls))
            << ReadAll(RunPath("PROG.NC")) << ReadAll(RunPath("rs274.log"));
        return test::CanonMoves(calls);
    }
};

struct Hole {
    double x, y;
};

// The depths a hole's moves reach below the surface, in order, with the
// feed of each; every move below the surface stays on one hole.
struct Peck {
    std::vector<double> z, feed;
};
std::map<int, Peck> PecksByHole(const std::vector<test::TCanonMove>& moves, const std::vector<Hole>& holes) {
    std::map<int, Peck> out;
    for (const test::TCanonMove& m : moves) {
        if (m.to.z >= -1e-6 && m.from.z >= -1e-6) continue;
        EXPECT_NEAR(m.from.x, m.to.x, 1e-6);
        EXPECT_NEAR(m.from.y, m.to.y, 1e-6);
        int at = -1;
        for (std::size_t k = 0; k < holes.size(); ++k)
            if (std::hypot(m.to.x - holes[k].x, m.to.y - holes[k].y) < 0.001) at = int(k);
        EXPECT_GE(at, 0) << m.to.x << " " << m.to.y;
        Peck& p = out[at];
        if (m.to.z < -1e-6 && (p.z.empty() || std::fabs(p.z.back() - m.to.z) > 1e-6)) {
            p.z.push_back(m.to.z);
            p.feed.push_back(m.kind == 'T' ? -1.0 : m.feed);
        }
    }
    return out;
}

TEST_F(DrillNc, PeckedHolesOfEveryDrillTypeReadBackByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    // FEt 5, STi 2, BrZ 1: down 2, up to 1, back to 1.8, down 4, ... 5.
    const std::vector<double> want = {-2, -1, -1.8, -4, -3, -3.8, -5};
    const TToolRecord t = Drill(1.0f, 5, 2, 1, 0);
    PutTool(t, 1);
    const THoleList list = CircleHoles(50, 40, 50, 0, 8);
    std::vector<Hole> holes;
    for (const TQ2RRecord& h : list) holes.push_back({+h.x, +h.y});
    for (i16 type : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "drill type " << type);
        test::WriteRecordFile(RunPath("Layer1.TMP"), {});
        Drilling(type, 50);
        ASSERT_TRUE(WriteDrillHoles(list, 1, 1, Values(t, 0.5f)));
        const std::map<int, Peck> pecks = PecksByHole(Run(), holes);
        ASSERT_EQ(pecks.size(), holes.size());
        for (const auto& [k, p] : pecks) {
            SCOPED_TRACE(k);
            ASSERT_EQ(p.z.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(p.z[i], want[i], 1e-3) << i;
            // The first plunge at 50 % of the plunge feed, later plunges at
            // the plunge feed (mm/min).
            EXPECT_NEAR(p.feed[0], 150.0, 1e-6);
            EXPECT_NEAR(p.feed[3], 300.0, 1e-6);
            EXPECT_NEAR(p.feed[6], 300.0, 1e-6);
            // Type 2 lifts at twice the plunge feed.
            if (type == 2) {
                EXPECT_NEAR(p.feed[1], 600.0, 1e-6);
            }
        }
    }
}

// A peck sequence of far more than 995 records comes out whole.
TEST_F(DrillNc, LongPeckSequenceReachesItsDepth) {
    const TToolRecord t = Drill(1.0f, 30, 0.1f, 0.5f, 0);
    PutTool(t, 1);
    Drilling(2, 100);
    test::WriteRecordFile(RunPath("Layer1.TMP"), {});
    ASSERT_TRUE(WriteDrillHoles(CircleHoles(20, 20, 0, 0, 1), 1, 1, Values(t, 0.5f)));
    EXPECT_GT(test::ReadRecordFile(RunPath("Layer1.TMP")).size(), 995u + 13u);
    const std::map<int, Peck> pecks = PecksByHole(Run(), {{20, 20}});
    ASSERT_EQ(pecks.size(), 1u);
    const Peck& p = pecks.begin()->second;
    EXPECT_NEAR(*std::min_element(p.z.begin(), p.z.end()), -30.0, 1e-3);
    EXPECT_NEAR(p.z.back(), -30.0, 1e-3);
    EXPECT_GE(p.z.size(), 800u);
}

// shapely: the discs of the tool along the cuts at full depth cover the
// hole's disc up to perimeter x 0.01.
double UncutArea(const std::vector<TVectorRecord>& cut, double cx, double cy, double holeRadius, double tip) {
    std::string coords;
    for (const TVectorRecord& r : cut) coords += std::to_string(r.x) + "," + std::to_string(r.y) + ";";
    char tail[160];
    std::snprintf(tail, sizeof tail, "%.6f,%.6f,%.6f,%.6f", cx, cy, holeRadius, tip);
    const std::string cmd =
        quor::test::OraclePython() + " -c \"import sys\nfrom shapely.geometry import LineString, Point, Polygon\n"
        "pts=[tuple(map(float,p.split(','))) for p in sys.argv[1].split(';') if p]\n"
        "cx,cy,r,w=map(float,sys.argv[2].split(','))\n"
        "cut=Polygon(LineString(pts).buffer(w,64).exterior)\n"
        "print(cut.symmetric_difference(Point(cx,cy).buffer(r,256)).area)\" '" + coords + "' '" + tail + "'";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out.empty() ? 1e9 : std::atof(out.c_str());
}

TEST_F(DrillNc, MilledHoleCutsTheHoleDisc) {
    for (f32 holeRadius : {3.0f, 6.5f}) {
        SCOPED_TRACE(holeRadius);
        const TToolRecord t = Drill(1.0f, 4, 1.5f, 0.5f, 25);
        PutTool(t, 1);
        test::WriteRecordFile(RunPath("Layer1.TMP"), {});
        ASSERT_TRUE(WriteDrillHoles(CircleHoles(30, 30, 0, 0, 1), 1, 1, Values(t, holeRadius)));
        std::vector<TVectorRecord> bottom;
        double outer = 0;
        for (const TVectorRecord& r : test::ReadRecordFile(RunPath("Layer1.TMP"))) {
            if ((r.kind != 10 && r.kind != 12) || std::fabs(r.value - 4.0) > 1e-4) continue;
            bottom.push_back(r);
            outer = std::max(outer, std::hypot(r.x - 30.0, r.y - 30.0));
        }
        ASSERT_GT(bottom.size(), 8u);
        EXPECT_NEAR(outer, holeRadius - 1.0, 1e-3);
        EXPECT_LE(UncutArea(bottom, 30, 30, holeRadius, 1.0), 2 * 3.14159265 * holeRadius * 0.01);
    }
}

}  // namespace drill_nc
}  // namespace
}  // namespace quor
