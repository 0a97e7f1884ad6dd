/*
 * Takes a relief insert from placement input to a stored object that can be applied again. Mouse,
 * typed and dialog steps all edit one TReliefInsertState, and the sizes among them are worked out
 * against its extent, which therefore has to be filled first. The form's contour, the placement
 * frame and the work copy pass between steps through files with fixed names, so the order of calls
 * matters. Re-applying reads the stored line back into a fresh state and, when no cached layer
 * serves, rebuilds the layer from the form file.
 */
#include "relief_tools/ReliefInsert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "relief/LevelCurves.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// The relief core's reduction under the name the outline tracing calls it by.
constexpr auto& ReduceReliefFile = ReduceReliefFileMax;

constexpr f64 kRinDegree = std::numbers::pi / 180.0;
constexpr u8 kRinMoveTo = 11, kRinLineTo = 10;
constexpr i32 kRinBlock = 5000;

// Drops the sign, since mirroring is kept in separate flags, and lifts small values: -0.5 gives
// 0.5, 0.002 gives 0.01. A value that is not finite gives 1.
f32 RinScale(f64 x) {
    const f64 a = std::fabs(x);
    return f32(std::isfinite(a) ? std::max(a, f64(kInsertMinScale)) : 1.0);
}
f64 RinSpan(f32 low, f32 high) { return f64(high) - low; }
f32 RinFinite(f32 x, f32 fallback) { return std::isfinite(x) ? x : fallback; }

}  // namespace

// Resets the placement only; the form name, work copy name, Z reference, end state and extent stay
// as they were.
void ResetInsertPlacement(TReliefInsertState& st) {
    st.p = MakeRecord(0, 0, 0, 0);
    st.s = MakeRecord(0, 1, 1, 1);
    st.mode = cmAdd;
    st.mirror = 0;
    st.angle = 0;
}

void PlacementFromPoint(TReliefInsertState& st, const TReliefInsertState& start, i32 mode, f32 x, f32 y, f32 third,
                        i32 typed) {
    // One number that is not finite drops the whole step, even when the mode does not use that
    // number.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(third)) return;
    const TExtent3D e = st.extent;
    const f64 ex = RinSpan(e.min.x, e.max.x), ey = RinSpan(e.min.y, e.max.y);
    const TVectorRecord s0 = start.s;
    switch (mode) {
    case kPlaceMove:
        st.p.x = x;
        st.p.y = y;
        break;
    case kPlaceMoveX:
        // A typed number is the offset from where the step began.
        st.p.x = typed > 0 ? f32(f64(start.p.x) + x) : x;
        break;
    case kPlaceMoveY:
        st.p.y = typed > 0 ? f32(f64(start.p.y) + y) : y;
        break;
    case kPlaceFreeSize:
        if (typed == 0) {
            // The corner at P stays fixed and the mouse gives the opposite one: with P.x 10, an
            // extent of 50 and the mouse at 110 the scale is 2. An axis without extent keeps its
            // scale.
            if (ex > 0) st.s.x = RinScale((f64(x) - st.p.x) / ex);
            if (ey > 0) st.s.y = RinScale((f64(y) - st.p.y) / ey);
        } else if (typed >= 2) {
            // Percentages count from the scale at the start of the step, not the current one: 150
            // on a start scale of 2 gives 3. A single typed number changes nothing in this mode.
            st.s.x = RinScale(f64(x) * s0.x / 100);
            st.s.y = RinScale(f64(y) * s0.y / 100);
            if (typed >= 3) st.s.value = RinScale(f64(third) * s0.value / 100);
        }
        break;
    case kPlaceProportional: {
        f64 f = 1;
        if (typed == 0 || typed == 2) {
            // Each axis compares the pointer's distance from P with the form's size at the start
            // of the step, and the smaller ratio wins. For a size of 100 by 50 and a pointer 200
            // and 75 away the ratios are 2 and 1.5, so the factor is 1.5. The 1e30 marks an axis
            // without size; if both lack one, the factor is 1.
            const f64 fx = ex * s0.x > 0 ? std::fabs((f64(x) - st.p.x) / (ex * s0.x)) : 1e30;
            const f64 fy = ey * s0.y > 0 ? std::fabs((f64(y) - st.p.y) / (ey * s0.y)) : 1e30;
            f = std::min(fx, fy);
            if (f >= 1e30) f = 1;
        }
        st.s.x = RinScale(s0.x * f);
        st.s.y = RinScale(s0.y * f);
        st.s.value = RinScale(s0.value * f);
        break;
    }
    default: break;
    }
}

TPlacementDialogValues PlacementDialogStart(const TReliefInsertState& st) {
    TPlacementDialogValues v;
    const TExtent3D e = st.extent;
    v.px = st.p.x;
    v.py = st.p.y;
    v.pz = st.p.value;
    const f32 s[3] = {st.s.x, st.s.y, st.s.value};
    const f64 span[3] = {RinSpan(e.min.x, e.max.x), RinSpan(e.min.y, e.max.y), RinSpan(e.min.value, e.max.value)};
    for (int k = 0; k < 3; ++k) {
        // Percent and size show the same scale twice: a scale of 0.5 on an extent of 80 appears as
        // 50 and 40. ApplyPlacementDialog relies on this to tell which of the two was edited.
        v.percent[k] = s[k] * 100.0f;
        v.size[k] = f32(span[k] * s[k]);
    }
    v.degrees = f32(st.angle / kRinDegree);
    return v;
}

// Fields that are not finite leave the old value of their part standing, so one bad entry does not
// spoil the others.
void ApplyPlacementDialog(TReliefInsertState& st, const TPlacementDialogValues& v) {
    const TExtent3D e = st.extent;
    st.p.x = RinFinite(v.px, st.p.x);
    st.p.y = RinFinite(v.py, st.p.y);
    st.p.value = RinFinite(v.pz, st.p.value);
    const f64 span[3] = {RinSpan(e.min.x, e.max.x), RinSpan(e.min.y, e.max.y), RinSpan(e.min.value, e.max.value)};
    f32 s[3] = {st.s.x, st.s.y, st.s.value};
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(v.percent[k])) continue;
        const f64 scale = std::fabs(f64(v.percent[k]) / 100);
        // With an old scale of 0.5 and an extent of 80, percent left at 50 and size set to 60
        // gives 0.75. Percent changed to 70 gives 0.7 and the size is ignored. The tolerance
        // absorbs rounding of the percent field.
        if (std::fabs(scale - s[k]) <= 0.0015 && span[k] > 0 && std::isfinite(v.size[k])) s[k] = RinScale(v.size[k] / span[k]);
        else s[k] = RinScale(scale);
    }
    st.s.x = s[0];
    st.s.y = s[1];
    st.s.value = s[2];
    if (std::isfinite(v.degrees)) st.angle = f32(std::clamp(f64(v.degrees), -360.0, 360.0) * kRinDegree);
}

// Header heights are in grid units, so they are multiplied by dz: zmin -200 with dz 0.01 puts the
// base at -2 mm. An unreadable header or another reference value leaves the base height alone.
void ApplyZReference(TReliefInsertState& st) {
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(st.workName, h)) return;
    const f64 dz = h.dz, zmin = h.zmin, zmax = h.zmax;
    switch (st.zReference) {
    case 1: st.p.value = 0; break;
    case 2: st.p.value = f32(zmin * dz); break;
    case 3: st.p.value = f32((zmax - zmin) * dz); break;
    default: break;
    }
}

void ZeroReliefOrigin(const std::string& name) {
    if (!FileExistsStr(name)) return;
    TReliefHeader h{};
    if (!ReadReliefHeaderFile(name, h)) return;
    const f32 x0 = h.x0, y0 = h.y0;
    // The header is rewritten only when the origin is really off zero.
    if (std::fabs(x0) > 0.0001f || std::fabs(y0) > 0.0001f) {
        h.x0 = 0;
        h.y0 = 0;
        WriteReliefHeaderFile(name, h);
    }
}

void SliceOutlineAtHeight(const std::string& relief, const std::string& output, f32 height) {
    TReliefHeader h{};
    ReadReliefHeaderFile(relief, h);
    // The relief core's slice puts the user's scan raster aside meanwhile.
    SliceToContours(relief, output, h, height);
}

void TraceReliefOutline(const std::string& workName) {
    TReliefHeader h{};
    // Emptied before any check, so that an early return leaves no contour of an earlier form
    // behind.
    WriteRecordFile(kFormContourFile, nullptr, 0);
    if (CheckReliefFile(workName) != TReliefCheck::Ok || !ReadReliefHeaderFile(workName, h)) return;
    std::string source = workName;
    bool reduced = false;
    const i64 points = i64(h.rows) * i64(h.columns);
    if (points > kOutlineTracePoints) {
        // The whole-number quotient, held within 2 to 50, is used in both directions: 1,000,000
        // points give 4, while 300,000 give 1, raised to 2.
        const i32 factor = i32(std::clamp<i64>(points / kOutlineTracePoints, 2, 50));
        EraseIfExists(kOutlineReducedCopy);
        ReduceReliefFile(factor, factor, workName, kOutlineReducedCopy);
        // This also refills h from the reduced copy, so the cut heights and dx below belong to the
        // raster that is really traced.
        if (CheckReliefFile(kOutlineReducedCopy) != TReliefCheck::Ok ||
            !ReadReliefHeaderFile(kOutlineReducedCopy, h)) {
            EraseIfExists(kOutlineReducedCopy);
            return;
        }
        source = kOutlineReducedCopy;
        reduced = true;
    }
    const f64 zmin = h.zmin, zmax = h.zmax, dz = h.dz, z0 = h.z0;
    for (i32 i = 1; i <= 10; ++i) {
        // Starts one tenth above the lowest point and ends at the highest: 0 to 1000 units with dz
        // 0.01 and z0 0 are cut at 1, 2 and so on up to 10 mm.
        const f64 units = zmin + (zmax - zmin) / 10.0 * i;
        SliceOutlineAtHeight(source, kOutlineSliceFile, f32(units * dz + z0));
        TransferVectorFile(kOutlineSliceFile, kFormContourFile, 0, 0);
    }
    const f32 dx = h.dx;
    OptimisePathFile(kFormContourFile, 3, 0, 0.013335f, dx, 0.0127f * 0.0127f, 0.05f, 0.002f, kOptimiseSilent);
    if (reduced) EraseIfExists(kOutlineReducedCopy);
}

f32 WriteFrameToSelection(const TPlacementOutline& outline) {
    std::vector<TVectorRecord> old;
    f32 link = 0;
    // The link has to be read before the file is overwritten below; it is what ties the contour to
    // its object.
    if (ReadRecordFile(kToolSelectionFile, old) && !old.empty()) link = old[0].value;
    if (!std::isfinite(link)) link = 0;
    TVectorRecord frame[5];
    for (int k = 0; k < 4; ++k) frame[k] = outline[std::size_t(k)];
    frame[0].value = link;
    frame[4] = MakeRecord(kRinLineTo, outline[0].x, outline[0].y, 0);
    WriteRecordFile(kToolSelectionFile, frame, 5);
    return link;
}

void UpdateLayerFrame(const std::string& layerFile, f32 link) {
    std::vector<TVectorRecord> frame, layer;
    if (!ReadRecordFile(kToolSelectionFile, frame)) return;
    // Caps the frame at 5000 records.
    if (frame.size() > std::size_t(kRinBlock)) frame.resize(std::size_t(kRinBlock));
    ReadRecordFile(layerFile, layer);
    // Appending is the default; it holds for link 0 and for a link that no move record carries.
    std::size_t at = layer.size();
    if (link != 0) {
        for (std::size_t k = 0; k < layer.size(); ++k) {
            if (layer[k].kind == kRinMoveTo && layer[k].value == link) {
                at = k;
                break;
            }
        }
    }
    // Records are overwritten in place and nothing is shifted. In a layer of 12 records a frame of
    // 5 found at 9 grows the layer to 14, while one found at 4 replaces 4 to 8 and keeps the size.
    if (at + frame.size() > layer.size()) layer.resize(at + frame.size());
    std::copy(frame.begin(), frame.end(), layer.begin() + std::ptrdiff_t(at));
    WriteRecordFile(layerFile, layer.data(), i32(layer.size()));
}

bool WriteRELIEFObject(const std::string& selection, const TReliefInsertState& st) {
    if (st.formName.find('"') != std::string::npos) return false;
    return WriteReliefProps(selection, st.formName, st.p, st.mirror, st.mode, st.angle, st.s);
}

void ReadRELIEFObject(i32 n, TReliefInsertState& st) {
    std::string name;
    u8 mirror = 0;
    TCombineMode mode = cmAdd;
    f32 angle = 0;
    // These defaults are what the state receives when the object has no line.
    TVectorRecord scale = MakeRecord(0, 1, 1, 1), position = MakeRecord(0, 0, 0, 0);
    ReadReliefProps(n, name, mirror, mode, angle, scale, position);
    st.formName = name;
    // Three flag bits give at most 7; a larger value is dropped as a whole, not masked.
    st.mirror = mirror <= 7 ? mirror : 0;
    st.mode = mode;
    st.angle = RinFinite(angle, 0.0f);
    st.p = MakeRecord(0, RinFinite(position.x, 0), RinFinite(position.y, 0), RinFinite(position.value, 0));
    st.s = MakeRecord(0, RinScale(RinFinite(scale.x, 1)), RinScale(RinFinite(scale.y, 1)),
                      RinScale(RinFinite(scale.value, 1)));
}

bool RewriteRELIEFObject(i32 n, const TReliefInsertState& st) {
    if (n <= 0 || st.formName.find('"') != std::string::npos) return false;
    // The object's line rewritten through a one-record file tagged with n.
    const std::string tagged = "VekAR9.TMP";
    // The object number travels as a negative value offset by 1000: object 7 is tagged -1007.
    const TVectorRecord r = MakeRecord(kRinMoveTo, 0, 0, -f32(n + 1000));
    if (!WriteRecordFile(tagged, &r, 1)) return false;
    const bool ok = WriteRELIEFObject(tagged, st);
    EraseIfExists(tagged);
    return ok;
}

// The folder must end with its separator, as the name is joined on directly. Nothing is reserved:
// until the file exists, the next call returns the same name.
std::string NextPixRelName(const std::string& folder) {
    for (i32 k = 1; k <= kPixRelLast; ++k) {
        char b[32];
        std::snprintf(b, sizeof b, "PixRel%04d.QRL", int(k));
        const std::string name = folder + b;
        if (!FileExistsStr(name)) return name;
    }
    return {};
}

bool NormalisePictureRelief(const std::string& name) {
    TReliefHeader h{};
    if (CheckReliefFile(name) != TReliefCheck::Ok || !ReadReliefHeaderFile(name, h)) return false;
    TExtent3D e{};
    ReliefHeaderExtent(h, e, false);
    const f64 w = RinSpan(e.min.x, e.max.x), d = RinSpan(e.min.y, e.max.y), zr = RinSpan(e.min.value, e.max.value);
    const f64 side = std::max(w, d);
    // Written as negated comparisons so that NaN is refused too; a flat picture would otherwise
    // divide by zero.
    if (!(side > 0) || !(zr > 0)) return false;
    // Percent steps as the size dialog scales the working relief.
    const f64 xy = 10000.0 / side / 100.0, z = 100.0 / zr / 100.0;
    const f32 dx = h.dx, dy = h.dy, dz = h.dz;
    const i16 zmin = h.zmin, zmax = h.zmax;
    // Only the steps change, not the grid points. A longer side of 200 mm gives the factor 0.5, a
    // height range of 4 mm gives 0.25.
    h.dx = f32(dx * xy);
    h.dy = f32(dy * xy);
    h.dz = f32(dz * z);
    // The heights in mm are derived again from the new dz, so that they agree with the scaled
    // steps.
    h.zminMm = f32(f64(h.dz) * zmin);
    h.zmaxMm = f32(f64(h.dz) * zmax);
    WriteReliefHeaderFile(name, h);
    return true;
}

void ReapplyRELIEFObjectWith(i32 n, bool (*resolve)(i32 n, TReliefInsertState& st)) {
    TReliefInsertState st;
    ReadRELIEFObject(n, st);
    if (CombineModeInactive(st.mode)) return;
    // The quick way: a cached layer that fits is applied directly, and the form file is not
    // needed. If that returns 0, the layer is rebuilt below.
    if (CachedLayerFits(n) && ReapplyObjectLayer(n, st.mode) != 0) return;
    if (!resolve || !resolve(n, st) || st.formName.empty()) return;
    std::string work = st.formName;
    if (!PrepareReliefWorkCopy(work, 255)) return;
    // Order matters: the extent is taken from the mirrored copy, the outline from that extent, and
    // the insert needs the outline.
    MirrorReliefFile(kReliefWorkCopyFile, st.mirror);
    ReliefFileExtentAtOrigin(kReliefWorkCopyFile, st.extent);
    TPlacementOutline outline;
    i32 count = 0;
    ReliefPlacementOutline(st.p, st.s, st.extent, false, count, outline, st.angle);
    EraseIfExists(kReliefLayerFile);
    InsertReliefFileAsLayer(st.p, st.s, st.mode, st.angle, kReliefWorkCopyFile, outline.data());
    // The layer is committed only when no error was raised; otherwise its file is erased so that
    // no partial result stays.
    if (CamError == 0) CommitReliefBackup(n);
    else EraseIfExists(kReliefLayerFile);
    EraseIfExists(kReliefWorkCopyFile);
}

}  // namespace quor
