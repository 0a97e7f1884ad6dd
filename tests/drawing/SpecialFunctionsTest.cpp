// The kernels of the special functions: axis codes and the exchange, joining
// over gaps, the radial shift, spike removal (against shapely's distances,
// with path blocks and records of other kinds), the 3D preview's box, and
// the text file repairs (against Python's line splitting); mutated layers
// fed to the spike removal and the axis exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "drawing/DrawingFixture.h"
#include "drawing/SpecialFunctions.h"
#include "foundation/base/MathConstants.h"
#include "support/RecordBuilders.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;
using test::Records;

// The process id in the name keeps test processes running at the same time out of each other's
// files. Within one process the same name gives the same path, so callers remove the file after
// use.
std::string SpecialTemp(const std::string& name) {
    return ::testing::TempDir() + "/special_" + std::to_string(::getpid()) + "_" + name;
}

// Binary mode keeps CR and LF bytes as given, which the line end tests rely on. A file that can't
// be opened is skipped without a failure here; the caller's own comparison has to notice it.
void SpecialWriteBytes(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Runs the oracle through the shell, so quotes inside args must survive shell parsing. A nonzero
// exit fails the running test but still returns the output, and a pipe that can't be opened
// returns a text that matches no expected result. Trailing CR and LF are trimmed, so results that
// end in line breaks must be encoded by the caller.
std::string SpecialPython(const std::string& args) {
    const std::string cmd = quor::test::OraclePython() + " " + args;
    std::string text;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "no python";
    // An output line longer than 4095 characters arrives in several pieces, which the loop joins
    // again.
    char line[4096] = {};
    while (std::fgets(line, sizeof line, pipe)) text += line;
    EXPECT_EQ(pclose(pipe), 0) << cmd;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(AxisCodes, ParsedOrRefused) {
    struct Case {
        std::array<std::string, 3> texts;
        int error;
        std::array<int, 3> axis;
        std::array<f32, 3> sign;
    };
    // Lower case is accepted and a missing sign means plus. Error 1 is for two characters whose
    // first is no sign; error 2 covers an unknown axis, an axis used twice and an empty text.
    const std::vector<Case> cases = {
        {{"+X", "+Y", "+Z"}, 0, {0, 1, 2}, {1, 1, 1}},
        {{"Y", "x", "-z"}, 0, {1, 0, 2}, {1, 1, -1}},
        {{"-Z", "+X", "Y"}, 0, {2, 0, 1}, {-1, 1, 1}},
        {{"XX", "+Y", "+Z"}, 1, {}, {}},   // no sign in front
        {{"*Y", "+X", "+Z"}, 1, {}, {}},
        {{"+Q", "+Y", "+Z"}, 2, {}, {}},   // no axis
        {{"+X", "-X", "+Z"}, 2, {}, {}},   // named twice
        {{"", "+Y", "+Z"}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        std::array<TAxisCode, 3> codes{};
        EXPECT_EQ(ParseAxisCodes(c.texts, codes), c.error) << c.texts[0] << c.texts[1] << c.texts[2];
        // For a refused text only the error number is checked; nothing is asserted about what
        // codes then holds.
        if (c.error != 0) continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(+codes[std::size_t(i)].axis, c.axis[std::size_t(i)]) << i;
            EXPECT_EQ(codes[std::size_t(i)].sign, c.sign[std::size_t(i)]) << i;
        }
    }
}

TEST(AxisExchange, SwapsNegatesAndKeepsOtherKindsAndLinks) {
    std::array<TAxisCode, 3> codes{};
    ASSERT_EQ(ParseAxisCodes({"Z", "-X", "Y"}, codes), 0);
    // With Z, -X, Y the new x is the old z, the new y the negated old x and the new z the old y,
    // so (3, 4, 5) becomes (5, -3, 4). Where the value is a link such as -1005 it stays as it is
    // and counts as depth 0 for the exchange, so the new x is 0 there. Kinds 13 and 128 keep all
    // their fields.
    Records recs = {M(1, 2), R(12, 3, 4, 5), L(6, 7), R(13, 8, 9, 10), R(11, 1, 1, -1005), R(10, 2, 2, -10000),
                    R(10, 3, 3, -905), R(128, 1, 2, 3)};
    ExchangeAxesRecords(recs, codes);
    const Records want = {R(11, 0, -1, 2), R(12, 5, -3, 4), R(10, 0, -6, 7), R(13, 8, 9, 10), R(11, 0, -1, -1005),
                          R(10, 0, -2, -10000), R(10, 0, -3, -905), R(128, 1, 2, 3)};
    EXPECT_EQ(test::Pack(recs), test::Pack(want));
}

TEST(JoinNearby, GapsBelowTheDistanceClose) {
    // Gap 0.3 closes, exactly 0.5 stays, the first record never changes, a
    // move carrying a property link stays a move.
    Records recs = {M(0, 0), L(10, 0), M(10.3f, 0), L(20, 0), M(20.5f, 0), L(30, 0), R(11, 30, 0.1f, -1003), L(40, 0)};
    // The result counts the moves turned into lines: only the one at 10.3 qualifies, as 20.5 - 20
    // is not below 0.5 and the move at (30, 0.1) is held by its link.
    EXPECT_EQ(JoinNearbyRecords(recs, 0.5f), 1);
    const Records want = {M(0, 0), L(10, 0), L(10.3f, 0), L(20, 0), M(20.5f, 0), L(30, 0), R(11, 30, 0.1f, -1003),
                          L(40, 0)};
    EXPECT_EQ(test::Pack(recs), test::Pack(want));
    // A first record has no point before it to be near to, so nothing is joined and the count is
    // 0, even with a distance of 1 and coordinates this far out.
    Records first = {M(-100000, -100000.2f), L(1, 1)};
    EXPECT_EQ(JoinNearbyRecords(first, 1.0f), 0);
}

TEST(RadialShift, PointsMoveAlongTheirRays) {
    Records recs = {M(3, 4), L(0, 0), R(12, -6, 8, 2), R(128, 3, 4, 0)};
    // The distance from the origin grows by 5 and the direction stays: (3, 4) has length 5 and
    // goes to length 10 at (6, 8), while (-6, 8) goes from 10 to 15 at (-9, 12). The origin itself
    // has no direction and stays, and so does the value of the depth point.
    RadialShiftRecords(recs, 5.0f);
    EXPECT_EQ(test::Pack(recs), test::Pack({M(6, 8), L(0, 0), R(12, -9, 12, 2), R(128, 3, 4, 0)}));
    // Shifting back by the same amount restores the points only up to float rounding, hence the
    // tolerances.
    RadialShiftRecords(recs, -5.0f);
    EXPECT_NEAR(recs[0].x, 3.0f, 1e-5);
    EXPECT_NEAR(recs[2].y, 8.0f, 1e-5);
}

TEST(Spikes, ContoursAsTheRuleSays) {
    // One contour with its settings: d is the spike length and repeat asks for passes until no new
    // spike turns up.
    struct Case {
        const char* what;
        Records in;
        bool repeat;
        f32 d;
        Records want;
    };
    // Removing a spike takes its tip and the point that returns to the base, so the base is left
    // once. The length test is strict: a tip at 2 with d = 2 stays, even when repeating.
    // Near-identical points go even at d = 0. In the nested case the first pass removes (6, 1) and
    // the second (6, 0), which leaves 5, 6, 5 as a new spike of length 1 that only a repeated run
    // removes.
    const std::vector<Case> cases = {
        {"short spike goes", {M(0, 0), L(10, 0), L(10, 1), L(10, 0), L(20, 0)}, false, 2, {M(0, 0), L(10, 0), L(20, 0)}},
        {"long spike stays", {M(0, 0), L(10, 0), L(10, 3), L(10, 0), L(20, 0)}, false, 2,
         {M(0, 0), L(10, 0), L(10, 3), L(10, 0), L(20, 0)}},
        {"tip exactly at d stays", {M(0, 0), L(10, 0), L(10, 2), L(10, 0), L(20, 0)}, true, 2,
         {M(0, 0), L(10, 0), L(10, 2), L(10, 0), L(20, 0)}},
        {"repeated point goes", {M(0, 0), L(10, 0), L(10.005f, 0), L(20, 0)}, false, 0,
         {M(0, 0), L(10, 0), L(20, 0)}},
        {"a spike behind a spike: one pass", {M(0, 0), L(5, 0), L(6, 0), L(6, 1), L(6, 0), L(5, 0), L(9, 0)}, false, 2,
         {M(0, 0), L(5, 0), L(6, 0), L(5, 0), L(9, 0)}},
        {"a spike behind a spike: repeated", {M(0, 0), L(5, 0), L(6, 0), L(6, 1), L(6, 0), L(5, 0), L(9, 0)}, true, 2,
         {M(0, 0), L(5, 0), L(9, 0)}},
        {"depth points keep their depth", {M(0, 0), R(12, 10, 0, 1), R(12, 10, 1, 1), R(12, 10, 0, 1), R(12, 20, 0, 2)},
         false, 2, {M(0, 0), R(12, 10, 0, 1), R(12, 20, 0, 2)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::Pack(RemoveSpikesRecords(c.in, c.repeat, c.d)), test::Pack(c.want)) << c.what;
}

TEST(Spikes, OtherKindsStayAndPathBlocksAreCountedAgain) {
    TToolRecord tool{};
    TPathHeader h{};
    BuildPathHeader(3, tool, h, kPathKindEngraving);
    // Each half loses lines of its own: the first contour the tip (10, 1) and its return, the
    // block's contour the tip (0, -4), its return and the near repeat at 5.004. That makes the
    // five lines fewer expected below.
    Records in = {R(13, 1, 1, 5), M(0, 0), L(10, 0), L(10, 1), L(10, 0), L(20, 5), R(128, 4, 4, 1)};
    in.insert(in.end(), h.rec, h.rec + kPathHeaderRecords);
    for (const TVectorRecord& r : {M(-5, -5), L(0, -5), L(0, -4), L(0, -5), L(5, -5), L(5.004f, -5)}) in.push_back(r);
    in.push_back(h[12]);
    in.push_back(R(27, 9, 9, 1));
    const Records out = RemoveSpikesRecords(in, true, 2.0f);
    // Reading a missing kind through operator[] gives 0, so a kind absent from both sides compares
    // equal.
    std::map<int, int> before, after;
    for (const TVectorRecord& r : in) ++before[r.kind];
    for (const TVectorRecord& r : out) ++after[r.kind];
    for (int k : {1, 5, 6, 7, 9, 13, 27, 128, 150, 157}) EXPECT_EQ(after[k], before[k]) << "kind " << k;
    EXPECT_EQ(after[10], before[10] - 5);
    // The header at its place, counting itself, three path records and the end.
    const std::size_t headerAt = std::size_t(
        std::find_if(out.begin(), out.end(), [](const TVectorRecord& r) { return r.kind == kKindExtentMin; }) -
        out.begin());
    // Ahead of the header remain the kind 13 record, the move, two lines and the kind 128 record,
    // which puts it at index 5. Had no header been found, the index would be out.size() and this
    // check would stop the test before the accesses below.
    ASSERT_EQ(headerAt, 5u);
    ASSERT_EQ(+out[headerAt - 2].kind, 10);
    EXPECT_EQ(+out[headerAt].kind, kKindExtentMin);
    const std::size_t endAt = headerAt + kPathHeaderRecords + 3;
    ASSERT_LT(endAt, out.size());
    EXPECT_EQ(+out[endAt].kind, kKindBlockEnd);
    i32 count = 0;
    // The record count is an integer kept in the bytes of the float field, so it has to be copied
    // out bytewise; a conversion from float would give another number.
    std::memcpy(&count, &out[headerAt].value, sizeof count);
    EXPECT_EQ(count, i32(endAt - headerAt + 1));
    // The extents follow the points that are left: the maximum is (5, -5), although the input
    // reached y = -4 at the spike tip and x = 5.004 at the repeated point.
    EXPECT_FLOAT_EQ(out[headerAt].x, -5);
    EXPECT_FLOAT_EQ(out[headerAt].y, -5);
    EXPECT_FLOAT_EQ(out[headerAt + 1].x, 5);
    EXPECT_FLOAT_EQ(out[headerAt + 1].y, -5);
    EXPECT_EQ(+out.back().kind, 27);
}

TEST(Spikes, AContourOverTheBufferIsFinishedAndGoesOn) {
    Records in = {M(0, 0)};
    for (int i = 1; i <= 10; ++i) in.push_back(L(f32(i), 0));
    // Eleven points pass through a buffer of 4 and must come out as one contour, with no extra
    // move and no point lost or doubled where the buffer was emptied. Neighbours are 1 apart on a
    // straight line, so there is no spike to remove either.
    const Records out = RemoveSpikesRecords(in, false, 1.0f, 4);
    EXPECT_EQ(test::Pack(out), test::Pack(in));
}

TEST(Spikes, PointsStayOnTheInputWithinTheSpikeLength) {
    // The fixed seed makes every run use the same contours.
    std::mt19937 rng(17);
    std::uniform_real_distribution<f32> step(-3, 3), u(0, 1);
    for (int round = 0; round < 5; ++round) {
        Records in = {M(0, 0)};
        f32 x = 0, y = 0;
        for (int i = 0; i < 300; ++i) {
            // About 20 % of the rounds add a spike, 8 % a repeated point (a tenth of the remaining
            // 80 %) and 72 % a real step. The halved steps put tips up to 1.5 away on each axis,
            // so spikes occur both below and above d = 1.5. The way back lands 0.003 beside the
            // base to exercise the point tolerance.
            if (u(rng) < 0.2f) {  // a spike out and back
                const f32 sx = x + step(rng) / 2, sy = y + step(rng) / 2;
                in.push_back(L(sx, sy));
                in.push_back(L(x + 0.003f, y));
            } else if (u(rng) < 0.1f) {
                in.push_back(L(x, y));  // a repeated point
            } else {
                x += step(rng), y += step(rng);
                in.push_back(L(x, y));
            }
        }
        const f32 d = 1.5f;
        const std::string a = SpecialTemp("in.q2r"), b = SpecialTemp("out.q2r");
        test::WriteRecords(a, in);
        // Even rounds repeat the removal, odd rounds make a single pass; both must keep to the
        // same bound.
        test::WriteRecords(b, RemoveSpikesRecords(in, round % 2 == 0, d));
        EXPECT_EQ(SpecialPython(std::string(QUOR_SOURCE_DIR) + "/tests/drawing/spikes_oracle.py spikes " + a + " " +
                                b + " " + std::to_string(d + kSpikeSamePoint)),
                  "OK")
            << round;
        std::remove(a.c_str());
        std::remove(b.c_str());
    }
}

// (The way back may end up to the point tolerance beside the base, so the
// bound is the spike length plus that tolerance.)

// Mutated layers: no crash, and every record that is no line or move comes
// out again.
TEST(SpecialFuzz, SpikesAndAxesOnMutatedLayers) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    // A setting that is no number reads as 0 and is raised to 1, so at least one case runs.
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(4711);
    TToolRecord tool{};
    TPathHeader h{};
    BuildPathHeader(1, tool, h, kPathKindEngraving);
    Records seed = {M(0, 0), L(10, 0), L(10, 1), L(10, 0), R(13, 1, 1, 1)};
    seed.insert(seed.end(), h.rec, h.rec + kPathBlockRecords);
    // Position 17 is the 5 plain records plus 12 of the block, so these path points land inside
    // the block, ahead of its record 12.
    seed.insert(seed.begin() + 17, {M(1, 1), L(2, 2), L(2, 2)});
    const std::array<f32, 6> odd = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                                    -1e30f, 1e30f, 0.0f, -10000.0f};
    for (int c = 0; c < cases; ++c) {
        Records r = seed;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The reference is dead once the resize has run, which is why each edit picks its
            // record anew. The new size lies between 1 and the old one, so the list never grows or
            // gets empty and the modulo never divides by zero. Cutting the tail can leave a path
            // block without its end.
            TVectorRecord& v = r[rng() % r.size()];
            switch (rng() % 4) {
                case 0: v.kind = u8(rng()); break;
                case 1: v.x = odd[rng() % odd.size()]; break;
                case 2: v.value = odd[rng() % odd.size()]; break;
                default: r.resize(rng() % r.size() + 1); break;
            }
        }
        std::map<int, int> before, after;
        for (const TVectorRecord& v : r)
            if (v.kind < 10 || v.kind > 12) ++before[v.kind];
        // The buffer of 3 makes even these short contours run over it.
        const Records out = RemoveSpikesRecords(r, c % 2 == 0, 2.0f, 3);
        for (const TVectorRecord& v : out)
            if (v.kind < 10 || v.kind > 12) ++after[v.kind];
        // An open block gains its end record; nothing else is added or lost.
        after[kKindBlockEnd] = std::min(after[kKindBlockEnd], before[kKindBlockEnd]);
        EXPECT_EQ(after, before) << c;
        std::array<TAxisCode, 3> codes{};
        ASSERT_EQ(ParseAxisCodes({"-Y", "Z", "X"}, codes), 0);
        Records ex = r;
        ExchangeAxesRecords(ex, codes);
        ASSERT_EQ(ex.size(), r.size());
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i].kind < 10 || r[i].kind > 12) {
                // A NaN is unequal to itself, so comparing the float fields one by one would fail
                // on untouched records; the packed forms are compared instead.
                EXPECT_EQ(test::Pack({ex[i]}), test::Pack({r[i]}));
            }
    }
}

TEST(Preview3D, BoxHoldsTheProjectedCornersAtTheViewAspect) {
    TExtent3D e{};
    // The extent spans x 0 to 100, y 0 to 50 and depth -5 to 0; the projection is centred on the
    // middle of x and y.
    e.min = R(1, 0, 0, -5);
    e.max = R(5, 100, 50, 0);
    TPreviewProjection p;
    p.cx = 50, p.cy = 25;
    const TExtent2D box = PreviewBox(e, p, 2.0);
    EXPECT_NEAR((box.max.x - box.min.x) / (box.max.y - box.min.y), 2.0, 1e-4);
    // The three bits of i choose the low or high side of x, y and z, which runs through the eight
    // corners.
    for (int i = 0; i < 8; ++i) {
        f64 px = 0, py = 0;
        p.Project(i & 1 ? 100 : 0, i & 2 ? 50 : 0, i & 4 ? 0 : -5, px, py);
        EXPECT_GE(px, box.min.x - 1e-3);
        EXPECT_LE(px, box.max.x + 1e-3);
        EXPECT_GE(py, box.min.y - 1e-3);
        EXPECT_LE(py, box.max.y + 1e-3);
    }
    // The centre stays, the y axis foreshortened, z drawn downwards.
    f64 px = 0, py = 0;
    p.Project(50, 25, 0, px, py);
    EXPECT_NEAR(px, 50, 1e-9);
    EXPECT_NEAR(py, 12.5, 1e-9);
    p.Project(50, 25, 2, px, py);
    // The sine of 60 degrees is about 0.866, so a z of 2 lowers the point by 1.732, from 12.5 to
    // about 10.768.
    EXPECT_NEAR(py, 12.5 - 2 * std::sin(kPi / 3), 1e-9);
}

TEST(TextRepair, LineEndsAgainstPython) {
    const std::string long300(300, 'N');
    const std::vector<std::string> texts = {"a\nb\n",       "a\rb\r",       "a\r\nb\r\n", "a\n\nb",
                                            "x\r\ny\nz\r",  long300 + "\n" + long300, "\n\n\n", "last"};
    for (const std::string& t : texts) {
        const std::string path = SpecialTemp("text.txt");
        SpecialWriteBytes(path, t);
        // Python splits bytes at LF, CR and CR LF, and each line gets CR LF, also a last one that
        // had no end. Hex digits carry the result past the trimming in SpecialPython, which would
        // otherwise eat the line ends under test.
        const std::string want = SpecialPython(
            "-c \"import sys; d=open('" + path +
            "','rb').read(); sys.stdout.write(''.join('%02x' % c for c in b''.join(l + b'\\r\\n' for l in "
            "d.splitlines())))\"");
        std::string out;
        const bool changed = ConvertLineEndsText(t, out);
        std::string hex;
        // Bytes from 0x80 up must be read as unsigned, or they would be widened to negative
        // numbers and print more than two digits.
        for (unsigned char c : out) {
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02x", c);
            hex += buf;
        }
        EXPECT_EQ(hex, want) << t.substr(0, 20);
        // Only the text that already has CR LF throughout reports no change; "last" counts as
        // changed because it gains a line end.
        EXPECT_EQ(changed, t != "a\r\nb\r\n") << t.substr(0, 20);
        std::remove(path.c_str());
    }
    std::string out;
    // Several MB in one line stay one line.
    const std::string big(5 << 20, 'x');
    ASSERT_TRUE(ConvertLineEndsText(big + "\n", out = std::string()));
    EXPECT_EQ(out.size(), big.size() + 2);
    EXPECT_EQ(out.compare(big.size(), 2, "\r\n"), 0);
    // LF CR ends one line; an empty text stays empty and needs nothing.
    EXPECT_TRUE(ConvertLineEndsText("a\n\rb\n\r", out));
    EXPECT_EQ(out, "a\r\nb\r\n");
    EXPECT_FALSE(ConvertLineEndsText("", out));
    EXPECT_EQ(out, "");
    // The first line has 34 characters and is cut to 30, the second loses its CR LF, and the limit
    // of 2 leaves out "c".
    EXPECT_EQ(FirstLines("0123456789012345678901234567890123\nb\r\nc", 2),
              (std::vector<std::string>{"012345678901234567890123456789", "b"}));
}

TEST(TextRepair, SevenBitsAndLineEndKinds) {
    // The lengths are given because the literals contain zero bytes, at which a plain string
    // construction would stop. The two leading bytes, the zeros and 0xE4 all drop out.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("A\0b\0\r\0\n\0\xE4\0", 10);
    EXPECT_EQ(StripToAsciiText(utf16), "Ab\r\n");
    EXPECT_EQ(StripToAsciiText("Gr\xFC\xDF \x7F\tx"), "Gr \tx");
    struct Case {
        std::string text;
        u8 bits;
    };
    // CR sets bit 1 and LF bit 2, so CR LF gives 3. In the last case the line end follows 255
    // other bytes and isn't counted: only the start of a file decides.
    for (const Case& c : std::vector<Case>{{"a\r\n", 3}, {"a\n", 2}, {"a\r", 1}, {"abc", 0}, {"", 0},
                                          {std::string(255, 'x') + "\r\n", 0}}) {
        const std::string path = SpecialTemp("kinds.txt");
        SpecialWriteBytes(path, c.text);
        EXPECT_EQ(+LineEndKinds(path), +c.bits) << c.text.size();
        std::remove(path.c_str());
    }
    // A missing file gives 0, the same as a file without line ends.
    EXPECT_EQ(+LineEndKinds(SpecialTemp("missing.txt")), 0);
}

}  // namespace
}  // namespace quor
