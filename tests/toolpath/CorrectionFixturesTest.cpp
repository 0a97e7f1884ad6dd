// The correction fixtures: small files under tests/fixtures/correction,
// each a contour with the runs it must pass and the independent offset's
// answer beside every run (the format is in the folder's README.txt). One
// driver reads them all; a new case is a new file.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorrFixtures.h"
#include "CorrOracle.h"
#include "foundation/base/CamState.h"
#include "support/Fixture.h"
#include "toolpath/CorrectionGuard.h"
#include "toolpath/CorrectionInterface.h"

namespace quor::test {
namespace {

struct FixtureRun {
    int line = 0;
    std::string kind;  // path, correct, offsets
    u8 side = 0;
    double r = 0;
    int error = 0;
    int chains = 0;
    bool hasOracle = false;
    int oracleRings = 0;
    double oracleLength = 0;
};

struct CorrectionFixture {
    std::string name;
    std::vector<Ring> rings;
    std::vector<FixtureRun> runs;
    std::string problem;  // what could not be read
};

CorrectionFixture ReadFixture(const std::string& path, const std::string& name) {
    CorrectionFixture f;
    f.name = name;
    std::ifstream in(path);
    std::string text;
    int lineNo = 0;
    Ring* polygon = nullptr;
    auto fail = [&](const std::string& why) {
        if (f.problem.empty()) f.problem = "line " + std::to_string(lineNo) + ": " + why;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream ls(text);
        std::string word;
        ls >> word;
        if (polygon) {
            if (word == "end") {
                polygon = nullptr;
            } else if (word == "arc") {
                double cx, cy, rad, a0, a1;
                int n;
                if (!(ls >> cx >> cy >> rad >> a0 >> a1 >> n) || n < 1) fail("arc");
                for (int i = 0; i <= n; ++i) {
                    const double t = (a0 + (a1 - a0) * i / n) * M_PI / 180.0;
                    polygon->push_back({cx + rad * std::cos(t), cy + rad * std::sin(t)});
                }
            } else {
                Pt p;
                std::istringstream ps(text);
                if (!(ps >> p.x >> p.y)) fail("point");
                polygon->push_back(p);
            }
            continue;
        }
        std::string opt;
        if (word == "circle") {
            double cx, cy, rad;
            int n;
            if (!(ls >> cx >> cy >> rad >> n)) fail("circle");
            ls >> opt;
            f.rings.push_back(Circle(cx, cy, rad, n, opt == "cw"));
        } else if (word == "rect") {
            double x0, y0, x1, y1;
            if (!(ls >> x0 >> y0 >> x1 >> y1)) fail("rect");
            ls >> opt;
            f.rings.push_back(Rect(x0, y0, x1, y1, opt == "cw"));
        } else if (word == "roundrect") {
            double x0, y0, x1, y1, rad[4], step;
            if (!(ls >> x0 >> y0 >> x1 >> y1 >> rad[0] >> rad[1] >> rad[2] >> rad[3] >> step)) fail("roundrect");
            f.rings.push_back(RoundedRect(x0, y0, x1, y1, rad, step));
        } else if (word == "plate") {
            int cols, rows;
            double w, h;
            if (!(ls >> cols >> rows >> w >> h)) fail("plate");
            for (const Ring& r : HolePlate(cols, rows, w, h)) f.rings.push_back(r);
        } else if (word == "polygon") {
            f.rings.emplace_back();
            polygon = &f.rings.back();
        } else if (word == "path" || word == "correct" || word == "offsets") {
            FixtureRun run;
            run.line = lineNo;
            run.kind = word;
            int side;
            std::string arrow, bar, oracle, rings;
            if (!(ls >> side >> run.r >> arrow >> run.error >> run.chains >> bar >> oracle >> rings) || arrow != "=>" ||
                bar != "|" || oracle != "oracle")
                fail("run");
            run.side = u8(side);
            if (rings != "-") {
                run.hasOracle = true;
                run.oracleRings = std::stoi(rings);
                if (word != "offsets" && !(ls >> run.oracleLength)) fail("oracle length");
            }
            f.runs.push_back(run);
        } else {
            fail("unknown word " + word);
        }
    }
    if (polygon) fail("polygon without end");
    if (f.rings.empty() || f.runs.empty()) fail("no contour or no run");
    return f;
}

std::vector<CorrectionFixture> AllFixtures() {
    const std::string dir = FixturePath("correction");
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".txt" && n != "README.txt") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<CorrectionFixture> out;
    for (const std::string& n : names) out.push_back(ReadFixture(dir + "/" + n, n));
    return out;
}

// The oracle: the region of the contours (the tool's side) grown or shrunk
// by the radius; its ring count and boundary length. The tool runs inside
// the region when side 0 lies to the left of the
// outline, that is on its inside for a counterclockwise outline.
BufferAnswer Oracle(Geos& g, const std::vector<Ring>& rings, u8 side, double r) {
    const bool inward = (side == 0) == (SignedArea(rings[0]) > 0);
    return BufferRings(g, rings, inward ? -r : r);
}

class CorrectionFixturesTest : public RunDirTest {
protected:
    void Write(const std::string& name, const std::vector<TVectorRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    std::vector<std::vector<TVectorRecord>> Chains(const std::string& name) {
        std::string b = ReadAll(RunPath(name));
        std::vector<TVectorRecord> recs(b.size() / 13);
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * 13);
        std::vector<std::vector<TVectorRecord>> cs;
        for (const TVectorRecord& r : recs) {
            if (r.kind == 11 || cs.empty()) cs.emplace_back();
            cs.back().push_back(r);
        }
        return cs;
    }
};

TPathParams FixtureParams(u8 side) {
    TPathParams p;
    std::memset(&p, 0, sizeof p);
    p.A2 = 20.0f;
    p.GL = side;
    p.PN = 6;
    return p;
}

TEST_F(CorrectionFixturesTest, EveryFixtureGivesItsExpectedAnswer) {
    const std::vector<CorrectionFixture> fixtures = AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    Geos g;
    for (const CorrectionFixture& fx : fixtures) {
        SCOPED_TRACE(fx.name);
        ASSERT_TRUE(fx.problem.empty()) << fx.problem;
        for (const FixtureRun& run : fx.runs) {
            SCOPED_TRACE(testing::Message() << "line " << run.line << ": " << run.kind << " " << run.r);
            const f32 r = f32(run.r);

            Write("SRC.TMP", RingsToRecords(fx.rings));
            CamError = 0;
            if (run.kind == "offsets") {
                WriteAll(RunPath("RINGS.TMP"), "");
                TPathParams p = FixtureParams(run.side);
                TExtent2D bounds;
                InitExtent2D(bounds);
                OffsetUntilEmpty("SRC.TMP", "RINGS.TMP", "", p, CorrectionToleranceOf(r), r, r, 0, bounds, -1);
                EXPECT_EQ(CamError, run.error);
                EXPECT_EQ(int(Chains("RINGS.TMP").size()), run.chains);
                if (run.hasOracle) {
                    int rings = 0;
                    for (int k = 1;; ++k) {
                        const int n = Oracle(g, fx.rings, run.side, run.r * k).rings;
                        if (n == 0) break;
                        rings += n;
                    }
                    EXPECT_EQ(rings, run.oracleRings) << "the oracle's answer changed";
                }
                continue;
            }
            if (run.kind == "path") {
                CorrectAndBuildPath("SRC.TMP", "DST.TMP", -1, r, r, FixtureParams(run.side));
            } else {
                const f32 d = CorrectionToleranceOf(r);
                RadiusCorrectFile("SRC.TMP", run.side, d, kRound20, kPiF);
                if (CamError == 0) BuildPathRetry("VekAR9", "DST.TMP", run.side, d, r, -1, 0);
            }
            EXPECT_EQ(CamError, run.error);
            BufferAnswer oracle;
            if (run.hasOracle) {
                oracle = Oracle(g, fx.rings, run.side, run.r);
                EXPECT_EQ(oracle.rings, run.oracleRings) << "the oracle's answer changed";
                EXPECT_NEAR(oracle.length, run.oracleLength, 5e-4) << "the oracle's answer changed";
            }
            if (CamError != 0 || run.error != 0) continue;
            const auto chains = Chains("DST.TMP");
            EXPECT_EQ(int(chains.size()), run.chains);
            std::vector<Loop> all;
            double length = 0;
            for (const auto& c : chains) {
                ASSERT_GE(c.size(), 2u);
                EXPECT_LT(std::fabs(c.front().x - c.back().x), 1e-3) << "open chain";
                EXPECT_LT(std::fabs(c.front().y - c.back().y), 1e-3) << "open chain";
                Loop l;
                for (const TVectorRecord& rec : c) l.push_back({rec.x, rec.y});
                for (std::size_t i = 1; i < l.size(); ++i) length += std::hypot(l[i].x - l[i - 1].x, l[i].y - l[i - 1].y);
                all.push_back(l);
            }
            EXPECT_TRUE(ChainsAreSimple(g, chains));
            EXPECT_GE(MinDistance(g, all, fx.rings), run.r - 1e-3) << "gouge";
            if (run.hasOracle) {
                EXPECT_LE(std::fabs(length - oracle.length), ArcTolerance(run.r, oracle.length, oracle.rings))
                    << "length " << length << " oracle " << oracle.length;
            }
        }
    }
    std::printf("second route: %d of %d checked paths replaced, %d core refusals answered by the buffer\n",
                CorrectionGuardTally.replaced, CorrectionGuardTally.checked, CorrectionGuardTally.refusals);
}

}  // namespace
}  // namespace quor::test
