// The chain pattern tool ("RKETTE", op -966, pattern menu item 8): a link
// chain along the contours. Links of one pitch follow each run of the
// contours (a move record starts a run), flat links (an oval ring with an
// optional cross bar) and standing links (a bar along the chain rising to
// twice the wire thickness) in turn; a wire profile is stamped along every
// link. The equalising fits the pitch so that a run holds a whole, even
// number of links. The tool itself is ChainFormMenu.h.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Numbers of the values: R, S, T, Mi, V, Ty, A, B.
constexpr i32 kChainR = 0, kChainS = 1, kChainT = 2, kChainMi = 3, kChainV = 4, kChainTy = 5, kChainA = 6,
              kChainB = 7;
// Side-menu entries: 1 R, 2 S, 3 T, 4 Mi, 5 V, 6 Ty, 7 A, 8 B, 9 mode,
// 10 preview, 11 apply.
constexpr i16 kChainEntryR = 1, kChainEntryS = 2, kChainEntryT = 3, kChainEntryMi = 4, kChainEntryV = 5,
              kChainEntryTy = 6, kChainEntryA = 7, kChainEntryB = 8, kChainEntryMode = 9, kChainEntryPreview = 10,
              kChainEntryApply = 11;
constexpr i16 kChainHint = 1815;
// More links than this are not laid (CamError 12): a chain far longer than
// its pitch.
constexpr i32 kChainLinksMax = 1000000;

// The values a stored or cycled value stands for: V 1..3 (else 2), Ty 0,
// 1, 129 or 3 (else 3), A 0..3 (else 1).
i32 ChainShape(i32 v);
i32 ChainWireProfile(i32 ty);
i32 ChainEqualising(i32 a);

// The pitch and link shape of one run of length L: P0 = 2 (R - T) + S;
// with A 1..3 an even count n of links (A 1 2 round(f), 2 2 trunc(f), 3 the
// next even count unless the fraction of f = L / P0 / 2 is at most 0.05),
// P = L / n and R', S' absorbing P - P0. A run with n = 0 is laid out
// unequalised (P0, R, S).
struct TChainPitch {
    f64 pitch = 0, r = 0, s = 0;
    i32 links = 0;  // n; 0 unequalised
};
TChainPitch ChainRunPitch(f64 length, i32 a, f64 r, f64 s, f64 t);

// The link outlines of all runs: flat links (closed ovals, z 0), the bars
// (two records each) and the standing links' silhouettes (points with z).
struct TChainLinks {
    std::vector<TVectorRecord> flat, bars, standing;
    i32 flatCount = 0, standingCount = 0;
    bool tooMany = false;
};
TChainLinks LayOutChain(const std::vector<TVectorRecord>& records, i32 v, i32 a, f64 r, f64 s, f64 t);

// The compute routine: checks (at least 2 records, R >= 0.1, 0.05 <= T <=
// R / 3; else CamError 1), the links laid out and stamped into a layer
// closed with the mode.
void ComputeChain(i32 v, i32 a, TCombineMode mode, f32 r, f32 s, f32 t, f32 mi, f32 b, i32 ty, u8 progress);
// The layer step of ComputeChain on the open layer.
void FillChainLayer(TReliefRaster& layer, i32& rowIndex, i32 v, i32 a, f32 r, f32 s, f32 t, f32 mi, f32 b, i32 ty);

}  // namespace quor
