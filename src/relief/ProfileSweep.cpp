/*
 * Raises a height profile along the contours of the selection file in a relief layer and merges
 * that layer into the working relief. SweepProfileCommand copies the profile into SPVERL.TMP,
 * opens the layer, picks a route by sweep type and record count, and closes the layer with the
 * combine mode. Each route loads the profile from that work file, so the copy has to come first.
 * Selections that fit in memory are stamped in one call, longer ones are streamed contour by
 * contour. ReapplySweepObject sends stored parameters through the same command.
 */
#include "relief/ProfileSweep.h"

#include <algorithm>
#include <memory>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// The profile of SPVERL.TMP; false when it is empty (length or step 0).
bool PswLoadProfile(TProfileCurve& curve, u8 maximumFlag, f32& reference) {
    LoadProfileCurve(kProfileWorkFile, curve.samples, curve.length, curve.step, curve.endHeight);
    if (curve.length == 0 || curve.step == 0) return false;
    ProfileRisesAboveStart(curve);
    reference = 0;
    if (maximumFlag != 0) ProfileMaxHeight(curve, reference);
    return true;
}

// A pen-up line-to: a line record lifted to -10000 or below.
bool PswPenUp(const TVectorRecord& r) { return r.kind == 10 && r.value <= kPenUpMark; }

}  // namespace

// Anything outside 0 and 1 gives 0, so 2 wraps round and a stray stored value such as 7 also
// returns to a valid type.
i16 NextSweepType(i16 type) { return type >= 0 && type < 2 ? i16(type + 1) : i16(0); }

void SweepStampRecords(std::vector<TVectorRecord>& records, i32 count, const TExtent2D&, TReliefRaster& layer,
                       i32&, u8 ends, f32 base, u8, u8 maximumFlag) {
    auto curve = std::make_unique<TProfileCurve>();
    f32 reference = 0;
    if (!PswLoadProfile(*curve, maximumFlag, reference)) return;
    // The smaller of the two counts keeps the stamper from reading past the end of the vector.
    count = std::min(count, i32(records.size()));
    StampToolAlongRecords(records.data(), count, layer, *curve, 0, maximumFlag != 0 ? 1 : 0, ends, base, reference);
}

i64 SweepProfileContours(const std::string& file, u8 ends, u8, f32 base, u8 maximumFlag, i32&, TReliefRaster& layer,
                         const TExtent2D&) {
    auto curve = std::make_unique<TProfileCurve>();
    f32 reference = 0;
    if (!PswLoadProfile(*curve, maximumFlag, reference)) return 0;
    TFile f;
    GuardedReset(f, file, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return 0;
    std::vector<TVectorRecord> block(std::size_t(kSweepRecordsInMemory) + 1), contour;
    contour.reserve(std::size_t(kSweepRecordsInMemory) + 1);
    i64 total = 0;
    const u8 above = maximumFlag != 0 ? 1 : 0;
    // Stamps the gathered contour and empties it for the next one. Esc inside the stamper sets
    // CamError, which ends both reading loops. The total counts records handed over, including
    // those the stamper skips as non-finite.
    auto flush = [&] {
        if (contour.empty()) return;
        StampToolAlongRecords(contour.data(), i32(contour.size()), layer, *curve, 0, above, ends, base, reference);
        total += i64(contour.size());
        contour.clear();
    };
    for (;;) {
        i32 done = 0;
        GuardedBlockRead(f, block.data(), kSweepRecordsInMemory, done);
        for (i32 k = 0; k < done && CamError <= 0; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            // The change to a move has to come before the next test: it closes the contour so far,
            // and the lifted line is not stamped.
            if (PswPenUp(r)) r.kind = 11;
            if (r.kind == 11) flush();
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) contour.push_back(r);
        }
        // A short block marks the end of the file: 450000 records are read as 200000, 200000 and
        // 50000, while exactly 400000 need a third read that returns 0. A contour cut by a block
        // boundary goes on growing, because only a flush empties it.
        if (CamError > 0 || done < kSweepRecordsInMemory) break;
    }
    // A read that ended on a short block leaves no error of its own.
    if (CamError <= 0) flush();
    GuardedClose(f);
    return total;
}

void SweepProfileCommand(const std::string& profile, i16 type, u8 ends, TCombineMode mode, f32 base, u8 newFlag,
                         u8 maximumFlag) {
    // Tested before the layer is opened, so this return leaves no layer to close.
    if (profile.empty() || FileSizeOf(profile) < 2) {
        ReportMissingFile(profile);
        return;
    }
    TransferVectorFile(profile, kProfileWorkFile, kTransferReplace, -1);
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // Kept apart because rowIndex is passed on by reference below, while CloseLayer must get the
    // value OpenLayer set.
    const i32 backupFlag = rowIndex;
    if (type == 0) {
        const i32 n = FileRecordCount(kToolSelectionFile);
        std::vector<TVectorRecord> records;
        TExtent2D extent{};
        i32 count = 0;
        // Two records at the same place have no direction to sweep in, so they become a single
        // round stamp. With 0 or 1 records no branch applies, and the layer is closed with nothing
        // stamped.
        if (n == 2) {
            LoadSelectionWithExtent(records, extent, count);
            if (count == 2 && SameRecordPoint(records[0], records[1])) {
                auto curve = std::make_unique<TProfileCurve>();
                f32 reference = 0;
                if (PswLoadProfile(*curve, maximumFlag, reference)) {
                    TVectorRecord point = records[0];
                    point.kind = 12;
                    point.value = 0;
                    StampToolAtPoint(point, maximumFlag != 0 ? 1 : 0, 0, layer, *curve, base, reference);
                }
            } else {
                SweepStampRecords(records, count, extent, layer, rowIndex, ends, base, newFlag, maximumFlag);
            }
        } else if (n > 2 && n <= kSweepRecordsInMemory) {
            LoadSelectionWithExtent(records, extent, count);
            SweepStampRecords(records, count, extent, layer, rowIndex, ends, base, newFlag, maximumFlag);
        } else if (n > kSweepRecordsInMemory) {
            FileExtentBusy(kToolSelectionFile, true, extent);
            SweepProfileContours(kToolSelectionFile, ends, newFlag, base, maximumFlag, rowIndex, layer, extent);
        }
    } else if (type == 1 || type == 2) {
        std::vector<TVectorRecord> records;
        TExtent2D extent{};
        i32 count = 0;
        LoadSelectionWithExtent(records, extent, count);
        auto curve = std::make_unique<TProfileCurve>();
        f32 reference = 0;
        // Type 1 sweeps on the left of the direction of travel, type 2 on the right. The one-sided
        // sweep takes no reference height, so the profile is loaded with a flag of 0 whatever
        // maximumFlag says.
        if (count > 0 && PswLoadProfile(*curve, 0, reference))
            SweepProfileOneSide(records.data(), count, type == 2 ? 1 : 0, layer, *curve, ends, base);
    }
    // Reached on every path after OpenLayer, also when the profile was empty or Esc ended the
    // sweep.
    CloseLayer(layer, backupFlag, mode);
}

void ResolveSweepProfile(std::string& name, i32 maximumLength) {
    std::string upper = name;
    for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    // Only the copy is upper-cased, so ".pli" matches and the name keeps its own spelling. The
    // length test also keeps the offset from wrapping below zero on names shorter than four
    // characters.
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".PLI") == 0) ResolveProjectFile(name, maximumLength);
    else ResolveStandardProfile(name, maximumLength, CurveSegmentCount);
}

void ReapplySweepObject(i32 objectNumber) {
    TSweepParams p;
    ReadStreckProps(objectNumber, p.profile, p.ends, p.type, p.base, p.mode);
    if (CombineModeInactive(p.mode)) return;
    if (ReapplyObjectLayer(objectNumber, p.mode) != 0) return;
    ResolveSweepProfile(p.profile, 255);
    SweepProfileCommand(p.profile, p.type, p.ends, p.mode, p.base, 0, 0);
    // Has to follow the sweep directly, since it commits the layer backup that the sweep has just
    // left.
    CommitReliefBackup(objectNumber);
}

}  // namespace quor
