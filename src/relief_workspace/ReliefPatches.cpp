#include "relief_workspace/ReliefPatches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

// A line keeps 255 characters; a file read as far as 64 KB (an address
// file is a few lines).
constexpr std::size_t kVdaSenderLineMax = 255, kVdaSenderReadMax = 65536;

}  // namespace

struct TPatchExport {
    const TReliefRaster* raster = nullptr;
    f64 tolerance = 0;  // mm
    i16 lowest = 0;
    TFile out{};
    std::string pending;
    u32 line = 1, surface = 1, patches = 0;
    std::vector<f64> surfaceValues;   // (bh + 1) x (bw + 1), row index first
    // Bernstein weights of the grid columns and rows of the block in fit.
    std::vector<std::array<f64, 4>> columnWeights, rowWeights;
    i16 Height(i32 column, i32 row) const {
        const i16 v = raster->Row(row)[column];
        return v < kReliefUnsetBelow ? lowest : v;
    }
};

namespace {

constexpr i32 kPatchViewColour = 13;
constexpr std::size_t kPatchFlushBytes = 1 << 16;
constexpr i32 kVdaCoefficientLine = 70;
constexpr const char* kVdaStars = "**********************************************************************";

void PatchFlush(TPatchExport& run) {
    if (run.pending.empty()) return;
    i32 done = 0;
    GuardedBlockWrite(run.out, run.pending.data(), i32(run.pending.size()), done);
    run.pending.clear();
}

void PatchLine(TPatchExport& run, std::string_view statement) {
    run.pending += VdaLine(statement, run.line++);
    run.pending += "\r\n";
    if (run.pending.size() >= kPatchFlushBytes) PatchFlush(run);
}

// Column (or row) offsets of the net inside a block of width w.
std::array<i32, 4> PatchOffsets(i32 w) { return {0, Round(f64(w) / 3.0), Round(2.0 * f64(w) / 3.0), w}; }

void SamplePatchNet(const TPatchExport& run, i32 c0, i32 r0, i32 c1, i32 r1, TPatchNet& net) {
    const TReliefHeader& h = run.raster->header;
    const std::array<i32, 4> co = PatchOffsets(c1 - c0), ro = PatchOffsets(r1 - r0);
    for (i32 i = 0; i < 4; ++i)
        for (i32 j = 0; j < 4; ++j)
            net[std::size_t(i)][std::size_t(j)] = {f64(h.dx) * co[std::size_t(j)], f64(h.dy) * ro[std::size_t(i)],
                                                   f64(h.dz) * run.Height(c0 + co[std::size_t(j)], r0 + ro[std::size_t(i)])};
}

// The Bernstein weights of a cubic at t.
std::array<f64, 4> BezierWeights(f64 t) {
    const f64 s = 1.0 - t;
    return {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
}

// The weights of the four net points at the grid positions k x step, k = 0
// .. n, of the cubic whose control positions are pos (non-decreasing, from
// 0 to n x step): the parameter of each grid position is found by
// bisection, so the curve is read where the written patch lies.
void GridWeights(const f64 pos[4], i32 n, f64 step, std::vector<std::array<f64, 4>>& out) {
    out.resize(std::size_t(n) + 1);
    out[0] = {1, 0, 0, 0};
    out[std::size_t(n)] = {0, 0, 0, 1};
    for (i32 k = 1; k < n; ++k) {
        const f64 x = f64(k) * step;
        f64 lo = 0, hi = 1;
        for (i32 it = 0; it < 50; ++it) {
            const f64 mid = 0.5 * (lo + hi);
            const std::array<f64, 4> w = BezierWeights(mid);
            const f64 at = w[0] * pos[0] + w[1] * pos[1] + w[2] * pos[2] + w[3] * pos[3];
            (at < x ? lo : hi) = mid;
        }
        out[std::size_t(k)] = BezierWeights(0.5 * (lo + hi));
    }
}

// The patch the net gives, as written, at every grid point of a block of
// bw x bh cells: the net's x depends on v only and its y on u only, so the
// surface at a grid point is the net's z weighted by the Bernstein weights
// of the parameters where the net's x and y meet the point.
void EvaluatePatch(TPatchExport& run, const TPatchNet& net, i32 bw, i32 bh) {
    std::vector<f64> rowCurves(4 * std::size_t(bw + 1));
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k <= std::size_t(bw); ++k) {
            const std::array<f64, 4>& w = run.columnWeights[k];
            rowCurves[i * std::size_t(bw + 1) + k] =
                w[0] * net[i][0][2] + w[1] * net[i][1][2] + w[2] * net[i][2][2] + w[3] * net[i][3][2];
        }
    run.surfaceValues.assign(std::size_t(bh + 1) * std::size_t(bw + 1), 0.0);
    for (std::size_t j = 0; j <= std::size_t(bh); ++j) {
        const std::array<f64, 4>& w = run.rowWeights[j];
        for (std::size_t k = 0; k <= std::size_t(bw); ++k) {
            f64 z = 0;
            for (std::size_t i = 0; i < 4; ++i) z += w[i] * rowCurves[i * std::size_t(bw + 1) + k];
            run.surfaceValues[j * std::size_t(bw + 1) + k] = z;
        }
    }
}

// Fits the net to its block: true when the patch stays within the
// tolerance at every grid point of the block; the net is left as the last
// round made it. The first and last column depend on the net's outer
// columns only, which no round moves: when they are off the net cannot fit.
// A single cell fits as sampled: its patch passes through its corners.
bool FitPatchNet(TPatchExport& run, TPatchNet& net, i32 c0, i32 r0, i32 c1, i32 r1) {
    const i32 bw = c1 - c0, bh = r1 - r0;
    if (bw <= 1 && bh <= 1) return true;
    const f64 dz = run.raster->header.dz;
    {
        const f64 xs[4] = {net[0][0][0], net[0][1][0], net[0][2][0], net[0][3][0]};
        const f64 ys[4] = {net[0][0][1], net[1][0][1], net[2][0][1], net[3][0][1]};
        GridWeights(xs, bw, run.raster->header.dx, run.columnWeights);
        GridWeights(ys, bh, run.raster->header.dy, run.rowWeights);
    }
    auto deviation = [&](i32 j, i32 k) {
        return run.surfaceValues[std::size_t(j) * std::size_t(bw + 1) + std::size_t(k)] -
               dz * run.Height(c0 + k, r0 + j);
    };
    const i32 b1 = std::max(1, bh / 6), b2 = bh / 2, b3 = (5 * bh) / 6;
    for (i32 round = 1; round <= kPatchFitRounds; ++round) {
        EvaluatePatch(run, net, bw, bh);
        if (round == 1)
            for (i32 j = 0; j <= bh; ++j)
                if (std::fabs(deviation(j, 0)) > run.tolerance || std::fabs(deviation(j, bw)) > run.tolerance)
                    return false;
        f64 dev[4][2] = {};
        for (i32 j = 0; j <= bh; ++j) {
            const i32 band = j < b1 ? 0 : j < b2 ? 1 : j < b3 ? 2 : 3;
            for (i32 k = 1; k < bw; ++k) {
                const f64 d = deviation(j, k);
                f64& g = dev[band][k < bw / 2 ? 0 : 1];
                if (std::fabs(d) > std::fabs(g)) g = d;
            }
        }
        bool fits = true;
        for (const auto& band : dev)
            for (const f64 d : band) fits = fits && std::fabs(d) <= run.tolerance;
        if (fits) return true;
        if (round == kPatchFitRounds) return false;
        for (std::size_t i = 0; i < 4; ++i) {
            net[i][1][2] -= dev[i][0] / 2.0;
            net[i][2][2] -= dev[i][1] / 2.0;
        }
    }
    return false;
}

void WritePatch(TPatchExport& run, const TPatchNet& net, i32 c0, i32 r0) {
    const TReliefHeader& h = run.raster->header;
    std::array<std::array<std::array<f64, 4>, 4>, 3> world{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            world[0][i][j] = net[i][j][0] + f64(c0) * h.dx + h.x0;
            world[1][i][j] = f64(i32(h.rows) - 1 - r0) * h.dy - net[i][j][1] + h.y0;
            world[2][i][j] = net[i][j][2] + h.z0;
        }
    ++run.patches;
    char head[48];
    std::snprintf(head, sizeof head, "S%07u  = SURF / 1,1,0.,1.,0.,1.,4,4,", run.surface++ % 10000000u);
    PatchLine(run, head);
    std::string line;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto a = BezierToPower(world[axis]);
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t i = 0; i < 4; ++i) {
                const bool last = axis == 2 && i == 3 && j == 3;
                const std::string c = VdaCoefficient(a[i][j]) + (last ? "" : ",");
                if (!line.empty() && line.size() + c.size() > std::size_t(kVdaCoefficientLine)) {
                    PatchLine(run, line);
                    line.clear();
                }
                line += c;
            }
    }
    if (!line.empty()) PatchLine(run, line);
    ReliefSetDrawMode(kDrawModeCopy, kPatchViewColour);
    ReliefMoveTo(world[0][0][0], world[1][0][0]);
    ReliefLineTo(world[0][0][3], world[1][0][3]);
    ReliefLineTo(world[0][3][3], world[1][3][3]);
    ReliefLineTo(world[0][3][0], world[1][3][0]);
    ReliefLineTo(world[0][0][0], world[1][0][0]);
}

}  // namespace

std::string VdaCoefficient(f64 v) {
    if (!std::isfinite(v) || v == 0.0) v = 0.0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7E", std::fabs(v));  // d.dddddddE+xx
    std::string s(buf);
    const std::size_t e = s.find('E');
    const int exponent = std::atoi(s.c_str() + e + 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return std::string(v < 0 ? "-" : " ") + s.substr(0, e) + tail;
}

std::string VdaLine(std::string_view statement, u32 lineNumber) {
    std::string s(statement.substr(0, std::size_t(kVdaStatementColumns)));
    s.resize(std::size_t(kVdaStatementColumns), ' ');
    char seq[16];
    std::snprintf(seq, sizeof seq, " %07u0", lineNumber % 10000000u);
    return s + seq;
}

std::array<std::array<f64, 4>, 4> BezierToPower(const std::array<std::array<f64, 4>, 4>& net) {
    static constexpr f64 m[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};
    std::array<std::array<f64, 4>, 4> mn{}, a{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t l = 0; l < 4; ++l)
            for (std::size_t k = 0; k < 4; ++k) mn[i][l] += m[i][k] * net[k][l];
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t l = 0; l < 4; ++l) a[i][j] += mn[i][l] * m[j][l];
    return a;
}

void SubdividePatchBlock(TPatchExport& run, i32 c0, i32 r0, i32 c1, i32 r1) {
    const TReliefRaster& g = *run.raster;
    c1 = std::min(c1, g.Columns() - 1);
    r1 = std::min(r1, g.Rows() - 1);
    if (c1 <= c0 || r1 <= r0) return;  // no area: no patch
    TPatchNet net{};
    SamplePatchNet(run, c0, r0, c1, r1, net);
    if (FitPatchNet(run, net, c0, r0, c1, r1)) {
        WritePatch(run, net, c0, r0);
        return;
    }
    const i32 m = (c1 - c0 + 1) / 2, n = (r1 - r0 + 1) / 2;
    const i32 cm = c0 + m, rm = r0 + n;
    auto test = [&](i32 a, i32 b, i32 c, i32 d) {
        TPatchNet part{};
        SamplePatchNet(run, a, b, c, d, part);
        if (!FitPatchNet(run, part, a, b, c, d)) return false;
        WritePatch(run, part, a, b);
        return true;
    };
    auto split = [&](i32 a, i32 b, i32 c, i32 d) { SubdividePatchBlock(run, a, b, c, d); };
    if (m < 3 && n < 3) {
        // Down to single cells, whose patches pass through their corners:
        // a part of no width gives nothing.
        split(c0, r0, cm, rm), split(cm, r0, c1, rm), split(c0, rm, cm, r1), split(cm, rm, c1, r1);
    } else if (m < 3) {
        split(c0, r0, c1, rm), split(c0, rm, c1, r1);
    } else if (n < 3) {
        split(c0, r0, cm, r1), split(cm, r0, c1, r1);
    } else if (test(c0, r0, c1, rm)) {
        if (!test(c0, rm, c1, r1)) split(c0, rm, cm, r1), split(cm, rm, c1, r1);
    } else if (test(c0, r0, cm, r1)) {
        if (!test(cm, r0, c1, r1)) split(cm, r0, c1, rm), split(cm, rm, c1, r1);
    } else if (test(c0, rm, c1, r1)) {
        split(c0, r0, cm, rm), split(cm, r0, c1, rm);
    } else if (test(cm, r0, c1, r1)) {
        split(c0, r0, cm, rm), split(c0, rm, cm, r1);
    } else {
        split(c0, r0, cm, rm), split(cm, r0, c1, rm), split(c0, rm, cm, r1), split(cm, rm, c1, r1);
    }
}

bool ReadVdaSender(std::string_view name, TVdaSender& sender) {
    sender.firm.clear();
    for (std::string& a : sender.address) a.clear();
    if (!sys::FileExists(name)) return false;
    TFile f;
    sys::Assign(f, name);
    sys::ResetText(f);
    if (IOResult() != 0) return false;
    std::array<std::string, 5> lines;
    bool failed = false;
    std::size_t read = 0;
    bool afterCr = false;
    for (std::string& line : lines) {
        if (failed || sys::Eof(f)) break;
        while (!sys::Eof(f) && read++ < kVdaSenderReadMax) {
            const char c = sys::ReadChar(f);
            if (IOResult() != 0) {
                failed = true;
                break;
            }
            // A line ends at LF, CR or CR LF.
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\n' || c == '\r') break;
            if (line.size() < kVdaSenderLineMax) line += u8(c) < 32 ? ' ' : c;
        }
        line.erase(line.find_last_not_of(' ') + 1);
    }
    sys::Close(f);
    IOResult();
    sender.firm = lines[0];
    for (std::size_t k = 0; k < sender.address.size(); ++k) sender.address[k] = lines[k + 1];
    return !sender.firm.empty();
}

u32 WriteReliefPatchFile(const TReliefRaster& raster, std::string_view name, i32 divisor, const TVdaSender& sender,
                         TFacetCountShow show, f32 tolerance) {
    TPatchExport run;
    run.raster = &raster;
    run.tolerance = tolerance;
    run.lowest = LowestSetHeight(raster);
    const TReliefHeader& h = raster.header;
    const i16 stateBefore = ReliefIoState;
    GuardedRewrite(run.out, sys::BesideName(name), 1);
    if (!sender.firm.empty()) {
        PatchLine(run, "VDADAT    = HEADER / 12");
        PatchLine(run, kVdaStars);
        PatchLine(run, "VDAFS Version      : 2.0");
        PatchLine(run, "-------- ANGABEN UEBER DEN ABSENDER ----------------------------------");
        PatchLine(run, "Sendefirma         : " + sender.firm);
        for (const std::string& a : sender.address) PatchLine(run, "  Adresse          : " + a);
        PatchLine(run, "Erzeugendes System : " + sender.program);
        PatchLine(run, "Erzeugungsdatum    : " + sender.dateTime);
        PatchLine(run, "Sende-Filename     : " + OsFormPath(h.name.Str()));
        PatchLine(run, kVdaStars);
    } else {
        PatchLine(run, "VDADAT    = HEADER / 3");
        PatchLine(run, kVdaStars);
        PatchLine(run, "VDAFS Version      : 2.0");
        PatchLine(run, kVdaStars);
    }
    divisor = std::max(1, divisor);
    const i32 rows = raster.Rows(), cols = raster.Columns();
    const i32 p = std::clamp((cols + divisor - 1) / divisor, 1, kPatchBlockMax);
    const i32 q = std::clamp((rows + divisor - 1) / divisor, 1, kPatchBlockMax);
    ReliefProgressBegin(rows);
    bool stopped = false;
    for (i32 r = 0; r < rows && !stopped; r += q) {
        ReliefProgressShow(r);
        for (i32 c = 0; c < cols; c += p) {
            SubdividePatchBlock(run, c, r, c + p, r + q);
            if (show) show(run.patches);
            if (ReliefEscPressed()) {
                stopped = true;
                break;
            }
        }
    }
    PatchLine(run, "VDADAT    = END");
    PatchFlush(run);
    GuardedClose(run.out);
    PutBesideInPlace(name, stateBefore);
    return run.patches;
}

}  // namespace quor
