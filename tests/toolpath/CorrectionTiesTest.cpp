#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "toolpath/CorrectionTies.h"

namespace quor {
namespace {

// The list as the correction kept it before: sorted on every offer (after
// the entries at the same distance), the window moved by a nearer entry and
// the farthest dropped past the bound.
struct SortedOnOfferTies {
    f64 window;
    std::size_t capacity;
    std::vector<CorrTie> items;
    f64 best = 0.0;

    void Offer(i32 entry, f64 dist, CorrPoint x) {
        if (!items.empty() && dist > best + window) return;
        auto it = std::upper_bound(items.begin(), items.end(), dist, [](f64 d, const CorrTie& t) { return d < t.dist; });
        items.insert(it, {entry, dist, x});
        if (items.size() == 1 || dist < best) {
            best = dist;
            while (items.back().dist > best + window) items.pop_back();
        }
        if (items.size() > capacity) items.pop_back();
    }
};

// Offers in every order the searches make: falling distances (each one
// nearer than the rest), rising ones, repeated distances, clusters inside
// and just outside the window, and more ties than the bound holds.
TEST(CorrectionTies, SameEntriesInTheSameOrderAsSortingOnEveryOffer) {
    const f64 window = 3.3e-4;
    std::mt19937 rng(20261216);
    for (int round = 0; round < 400; ++round) {
        const std::size_t capacity = round % 4 == 0 ? 5 : 299;
        CorrTieList ties(window, i32(capacity));
        SortedOnOfferTies reference{window, capacity, {}};
        const int kind = round % 5;
        const int offers = 1 + int(rng() % (round % 7 == 0 ? 900 : 60));
        f64 d = 1.0 + f64(rng() % 1000) * 1e-3;
        for (int k = 0; k < offers; ++k) {
            f64 dist = d;
            switch (kind) {
            case 0: dist = d - f64(k) * 1e-5; break;                       // each nearer than the rest
            case 1: dist = d + f64(k) * 1e-5; break;                       // each farther
            case 2: dist = d + f64(rng() % 4) * 1e-4; break;               // few distinct distances
            case 3: dist = d + f64(i32(rng() % 2001) - 1000) * 1e-6; break;  // a cluster around the window
            default: dist = f64(rng() % 100000) * 1e-5; break;             // spread wide
            }
            const CorrPoint x{f64(k), -f64(k)};
            ties.Offer(k, dist, x);
            reference.Offer(k, dist, x);
        }
        const std::vector<CorrTie>& got = ties.Entries();
        ASSERT_EQ(got.size(), reference.items.size()) << "round " << round;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].entry, reference.items[i].entry) << "round " << round << " place " << i;
            EXPECT_EQ(got[i].dist, reference.items[i].dist);
            EXPECT_EQ(got[i].x.x, reference.items[i].x.x);
        }
        // Reading twice, and offering after a reset, start from nothing.
        EXPECT_EQ(ties.Entries().size(), got.size());
        ties.Reset();
        EXPECT_TRUE(ties.Empty());
        ties.Offer(7, 2.0, CorrPoint{0.0, 0.0});
        ASSERT_EQ(ties.Entries().size(), 1u);
        EXPECT_EQ(ties.Entries()[0].entry, 7);
    }
}

}  // namespace
}  // namespace quor
