// The 2D player on a fake clock: a cut after a move plunges first, a
// segment shorter than one 100 ms sub-step is drawn in one piece with one
// sleep, rapid moves go at 5 m/min in colour 7 whatever the factor (or
// jump without a line), negative depths are played at 0, Esc ends it, and
// the time slept is the path's travel time at the feed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "jobs/PathPlayer.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"

namespace quor {
namespace {

struct TPlayedPiece {
    f32 fromX, fromY, fromZ, x, y, z;
    i16 colour;
};

class PathPlayer : public test::RunDirTest {
protected:
    void TearDown() override {
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    TPlayerHost Host() {
        TPlayerHost h;
        h.sleep = [this](i32 ms) {
            slept_ += ms;
            sleeps_.push_back(ms);
        };
        h.lineTo = [this](const TPlayerState& s, f32 x, f32 y, f32 z, i16 c, bool) {
            pieces_.push_back({s.x, s.y, s.z, x, y, z, c});
        };
        h.jumpTo = [this](f32, f32) { ++jumps_; };
        h.marker = [this](const TPlayerState&, f32, f32) { ++markers_; };
        return h;
    }
    TPlayerState State(f32 feed, f32 depth, bool rapid = false) {
        TPlayerState s;
        s.feed = feed;
        s.depth = depth;
        s.rapid = rapid;
        s.colour = 12;
        return s;
    }
    i64 slept_ = 0;
    std::vector<i32> sleeps_;
    std::vector<TPlayedPiece> pieces_;
    i32 jumps_ = 0, markers_ = 0;
};

TEST_F(PathPlayer, CutAfterAMovePlungesFirst) {
    TPlayerState s = State(6.0f, 2.0f);  // 6 m/min: a sub-step is 10 mm
    const std::vector<TVectorRecord> path = {test::M(5, 5), test::L(8, 5)};
    PlayPathRecords(s, Host(), path.data(), 2);
    ASSERT_EQ(pieces_.size(), 2u) << "plunge, then the 3 mm cut in one piece";
    EXPECT_FLOAT_EQ(pieces_[0].x, 5.0f);
    EXPECT_FLOAT_EQ(pieces_[0].fromZ, 0.0f);
    EXPECT_FLOAT_EQ(pieces_[0].z, 2.0f);
    EXPECT_FLOAT_EQ(pieces_[1].x, 8.0f);
    EXPECT_FLOAT_EQ(pieces_[1].z, 2.0f);
    EXPECT_EQ(sleeps_.size(), 2u) << "one sleep per piece: 20 ms and 30 ms";
    EXPECT_EQ(slept_, 50);
}

TEST_F(PathPlayer, SubStepsAndTotalTimeFollowTheFeed) {
    struct Case {
        const char* what;
        f32 feed, factor;
        std::vector<TVectorRecord> path;
        f64 length;
        size_t pieces;
    };
    const std::vector<Case> cases = {
        {"short segment in one piece", 1.0f, 1.0f, {test::R(12, 1, 0, 0)}, 1.0, 1},
        // 1 m/min: a sub-step of 1.6667 mm; 11 mm is 6 sub-steps and the end.
        {"long segment", 1.0f, 1.0f, {test::R(12, 11, 0, 0)}, 11.0, 7},
        {"factor 2", 1.0f, 2.0f, {test::R(12, 11, 0, 0)}, 11.0, 4},
        {"a square and a 3D ramp", 1.5f, 1.0f,
         {test::R(12, 10, 0, 0), test::R(12, 10, 10, 0), test::R(12, 0, 10, 0), test::R(12, 0, 0, 0),
          test::R(12, 0, 0, 3)},
         43.0, 0},
        {"negative depth played at 0", 1.0f, 1.0f, {test::R(12, 0, 0, -4)}, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slept_ = 0;
        sleeps_.clear();
        pieces_.clear();
        TPlayerState s = State(c.feed, 0);
        s.factor = c.factor;
        PlayPathRecords(s, Host(), c.path.data(), i32(c.path.size()));
        const f64 want = c.length / (c.feed * c.factor) * 0.06 * 1000.0;
        const f64 subStep = 100.0;
        EXPECT_NEAR(f64(slept_), want, 1.0) << "within a millisecond, far within a sub-step " << subStep;
        EXPECT_NEAR(s.sleptMs, want, 1e-6 * (1 + want));
        if (c.pieces) {
            EXPECT_EQ(pieces_.size(), c.pieces);
        }
        EXPECT_GE(s.z, 0.0f);
    }
}

TEST_F(PathPlayer, RapidMovesAtFiveMetresInColourSevenOrAJump) {
    const std::vector<TVectorRecord> path = {test::M(0, 0), test::L(1, 0), test::M(11, 0), test::L(12, 0)};
    for (const bool rapid : {true, false}) {
        SCOPED_TRACE(rapid);
        pieces_.clear();
        slept_ = 0;
        jumps_ = 0;
        TPlayerState s = State(0.5f, 0.0f, rapid);
        s.factor = 10.0f;  // the factor does not speed up rapid moves
        PlayPathRecords(s, Host(), path.data(), i32(path.size()));
        i32 grey = 0;
        for (const TPlayedPiece& p : pieces_) grey += p.colour == kPlayerRapidColour;
        const f64 cuts = 2.0 / 5.0 * 60.0;  // 2 mm at 5 m/min (0.5 x 10)
        if (rapid) {
            // 10 mm at 5 m/min: 8.33 mm per sub-step, two pieces, 120 ms.
            EXPECT_EQ(grey, 2);
            EXPECT_NEAR(f64(slept_), cuts + 120.0, 1.0);
        } else {
            EXPECT_EQ(grey, 0);
            EXPECT_GE(jumps_, 2);
            EXPECT_NEAR(f64(slept_), cuts, 1.0);
        }
    }
}

TEST_F(PathPlayer, EscConfirmedEndsThePlayer) {
    TPlayerHost h = Host();
    i32 polls = 0;
    h.key = [&polls]() -> u8 { return ++polls == 3 ? 27 : 0; };
    h.confirmAbort = [] { return true; };
    TPlayerState s = State(1.0f, 0.0f);
    const std::vector<TVectorRecord> path = {test::R(12, 100, 0, 0), test::R(12, 100, 100, 0)};
    EXPECT_FALSE(PlayPathRecords(s, h, path.data(), 2));
    EXPECT_TRUE(s.aborted);
    EXPECT_EQ(CamError, 1);
    EXPECT_LT(slept_, 400) << "ends within the sub-step the key came in";
}

}  // namespace
}  // namespace quor
