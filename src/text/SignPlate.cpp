#include "text/SignPlate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fonts/ByteFile.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr u8 kPlateMoveTo = 11, kPlateLineTo = 10;

void PlateSegment(std::vector<TVectorRecord>& out, f32 x1, f32 y1, f32 x2, f32 y2) {
    out.push_back(MakeRecord(kPlateMoveTo, x1, y1, 0));
    out.push_back(MakeRecord(kPlateLineTo, x2, y2, 0));
}

}  // namespace

TPlateGrid PlateGridSize(const TSignSetParams& p) {
    TPlateGrid g;
    const f64 cw = f64(p.plateDx) + p.width, ch = f64(p.plateDy) + p.height;
    const f64 across = f64(p.plateWidth) - p.plateLeft - p.plateRight + p.plateDx;
    const f64 down = f64(p.plateHeight) - p.plateBottom - p.plateTop + p.plateDy;
    // A cell of no size or a plate too small gives no grid (no division by 0).
    const f64 columns = cw > 0 && across > 0 ? std::trunc(across / cw) : 0.0;
    const f64 rowsFit = ch > 0 && down > 0 ? std::trunc(down / ch) : 0.0;
    g.columns = int(std::min(columns, f64(kPlateMaxSigns)));
    const int rowsThatFit = int(std::min(rowsFit, f64(kPlateMaxSigns)));
    const int signs = std::clamp<int>(int(p.signCount), 0, kPlateMaxSigns);
    if (signs < g.columns) g.columns = signs;
    if (g.columns < 1) {
        g.columns = std::max(g.columns, 0);
        g.rows = 0;
        return g;
    }
    g.rows = std::min((signs + g.columns - 1) / g.columns, rowsThatFit);
    return g;
}

bool PlateCountFits(TSignSetParams& p, TPlateGrid& grid) {
    grid = PlateGridSize(p);
    const i32 fits = i32(grid.columns) * grid.rows;
    if (fits >= p.signCount) return false;
    p.signCount = fits;
    return true;
}

std::vector<TPlateSignPlace> PlateSignPlaces(const TSignSetParams& p) {
    const TPlateGrid g = PlateGridSize(p);
    std::vector<TPlateSignPlace> out;
    const int signs = std::clamp<int>(int(p.signCount), 0, kPlateMaxSigns);
    if (g.columns < 1 || g.rows < 1 || signs < 1) return out;
    out.reserve(std::size_t(std::min(signs, g.columns * g.rows)));
    const f64 stepX = f64(p.width) + p.plateDx, stepY = f64(p.height) + p.plateDy;
    const f64 top = f64(p.plateHeight) - p.plateTop - p.height;
    auto xOf = [&](int c) { return f64(p.plateLeft) + c * stepX; };
    auto yOf = [&](int r) { return top - r * stepY; };
    auto put = [&](f64 x, f64 y) {
        if (int(out.size()) < signs) out.push_back({f32(x), f32(y)});
    };
    if (p.fillOrder == kPlateFillColumns) {
        for (int c = 0; c < g.columns; ++c)
            for (int r = 0; r < g.rows; ++r) put(xOf(c), yOf(r));
        return out;
    }
    // A right-to-left row starts with its rightmost sign's right edge at the
    // plate's usable right edge or the block's, whichever is further left.
    const f64 rightEdge = std::min(f64(p.plateWidth) - p.plateRight,
                                   f64(p.plateLeft) + g.columns * f64(p.width) + (g.columns - 1) * f64(p.plateDx));
    for (int r = 0; r < g.rows; ++r) {
        const bool backwards = p.fillOrder != kPlateFillRows && (r % 2) == 1;
        for (int c = 0; c < g.columns; ++c) {
            if (backwards) put(rightEdge - p.width - c * stepX, yOf(r));
            else put(xOf(c), yOf(r));
        }
    }
    return out;
}

int PlateLinesPerSign(const TSignSetParams& p, i16 plateKind) {
    if (plateKind == kPlateTableSigns) return std::clamp(SignTableLineCount(p), 0, kMaxTextLines);
    return std::clamp<int>(int(p.lineCount), 0, kMaxTextLines);
}

std::vector<TVectorRecord> SignBorderRecords(i16 kind, f32 x1, f32 y1, f32 x2, f32 y2) {
    std::vector<TVectorRecord> r;
    // Corners in the order lower left, lower right, upper right, upper left.
    const f32 cx[4] = {x1, x2, x2, x1}, cy[4] = {y1, y1, y2, y2};
    switch (kind) {
    case kSignBorderFrame:
        r.push_back(MakeRecord(kPlateMoveTo, x1, y1, 0));
        for (int k = 1; k <= 4; ++k) r.push_back(MakeRecord(kPlateLineTo, cx[k % 4], cy[k % 4], 0));
        break;
    case kSignBorderCorners: {
        const f32 d = std::min(0.45f * std::min(std::fabs(x2 - x1), std::fabs(y2 - y1)), 5.0f);
        const f32 sx[4] = {d, -d, -d, d}, sy[4] = {d, d, -d, -d};
        for (int k = 0; k < 4; ++k) {
            r.push_back(MakeRecord(kPlateMoveTo, cx[k] + sx[k], cy[k], 0));
            r.push_back(MakeRecord(kPlateLineTo, cx[k], cy[k], 0));
            r.push_back(MakeRecord(kPlateLineTo, cx[k], cy[k] + sy[k], 0));
        }
        break;
    }
    case kSignBorderPoints:
        for (int k = 0; k < 4; ++k) {
            r.push_back(MakeRecord(kPlateMoveTo, cx[k], cy[k], 0));
            r.push_back(MakeRecord(kPlateLineTo, cx[k], cy[k], 0));
        }
        break;
    default: break;
    }
    return r;
}

std::vector<TVectorRecord> AppendSignBorder(i16 kind, const std::string& layerFile, f32 x1, f32 y1, f32 x2, f32 y2) {
    std::vector<TVectorRecord> r = SignBorderRecords(kind, x1, y1, x2, y2);
    if (r.empty()) return r;
    const TRecordBuffer b = RecordBufferOver(r);
    i32 written = 0;
    if (!bytefile::Exists(layerFile)) CreateEmptyFile(layerFile);
    AppendRecordBuffer(layerFile, b, written);
    return r;
}

std::vector<TVectorRecord> PlateCuttingLines(const std::vector<TQ2RRecord>& corners, f32 signWidth, f32 signHeight) {
    std::vector<TVectorRecord> out;
    if (corners.empty()) return out;
    // One pass over one axis: the highest coordinate below the limit, the
    // line across all points on it, the next limit a sign's size further.
    auto pass = [&](bool horizontal, f32 step) {
        f32 limit = std::numeric_limits<f32>::infinity();
        // Each pass lowers the limit by at least the step or to the value
        // found, so it ends; the count guard covers a step of 0.
        for (std::size_t guard = 0; guard <= corners.size(); ++guard) {
            bool found = false;
            f32 at = 0;
            for (const TQ2RRecord& c : corners) {
                const f32 v = horizontal ? c.y : c.x;
                if (v < limit && (!found || v > at)) {
                    at = v;
                    found = true;
                }
            }
            if (!found) return;
            f32 lo = std::numeric_limits<f32>::infinity(), hi = -lo;
            for (const TQ2RRecord& c : corners) {
                if ((horizontal ? c.y : c.x) != at) continue;
                const f32 v = horizontal ? c.x : c.y;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (horizontal) PlateSegment(out, lo, at, hi, at);
            else PlateSegment(out, at, lo, at, hi);
            limit = std::min(at - std::max(step, 0.0f), std::nextafter(at, -limit));
        }
    };
    pass(true, signHeight);
    pass(false, signWidth);
    return out;
}

std::vector<TVectorRecord> PlateBorderRecords(const TSignSetParams& p, const std::vector<TPlateSignPlace>& places) {
    std::vector<TVectorRecord> out;
    std::vector<TQ2RRecord> corners;
    const f32 hx = p.plateDx / 2, hy = p.plateDy / 2;
    for (const TPlateSignPlace& s : places) {
        const f32 x1 = s.x - hx, y1 = s.y - hy, x2 = s.x + p.width + hx, y2 = s.y + p.height + hy;
        if (p.borderKind == kSignBorderCut) {
            const f32 cx[4] = {x1, x2, x2, x1}, cy[4] = {y1, y1, y2, y2};
            for (int k = 0; k < 4; ++k) corners.push_back(TQ2RRecord{0, cx[k], cy[k]});
        } else {
            const std::vector<TVectorRecord> r = SignBorderRecords(p.borderKind, x1, y1, x2, y2);
            out.insert(out.end(), r.begin(), r.end());
        }
    }
    if (p.borderKind == kSignBorderCut) out = PlateCuttingLines(corners, p.width, p.height);
    return out;
}

namespace {

// The store's lines up to the first that cannot be dealt out (invalid, cut
// short or on a layer above 50), and its header.
std::vector<TTextLine> PlateStoreLines(TTextBlockHeader& header) {
    ReadTextBlockHeader(header);
    std::vector<TTextLine> lines;
    const int count = std::clamp<int>(header.lineCount, 0, kMaxTextLines);
    if (count == 0) return lines;
    std::vector<u8> bytes(std::size_t(kTextHeaderSize) + std::size_t(count) * kTextSlotSize, 0);
    const int got = bytefile::ReadAt(kTextStoreName, 0, bytes.data(), int(bytes.size()));
    for (int k = 0; k < count; ++k) {
        const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(k) * kTextSlotSize;
        if (got < 0 || std::size_t(got) < at + kTextLineSize) break;
        TTextLine line;
        std::memcpy(&line, bytes.data() + at, kTextLineSize);
        if (TextLineInvalid(line) || line.layer > 50) break;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

bool WritePlateLines(i16 plateKind, const TSignSetParams& p, bool writeBorder, TPlateOutcome& outcome) {
    outcome = TPlateOutcome();
    if (AutoSignState == nullptr || (!AutoSignState->lines && !AutoSignState->columns)) return false;
    const bool table = plateKind == kPlateTableSigns;
    if (table ? !AutoSignState->columns : !AutoSignState->lines) return false;
    TTextBlockHeader header{};
    const std::vector<TTextLine> stored = PlateStoreLines(header);
    const std::vector<TSignLinePlace> sign =
        table ? SignLinePlacesK(p, *AutoSignState->columns, AutoSignState->lineHeight, AutoSignState->lineGap)
              : SignLinePlacesS(p, *AutoSignState->lines);
    const std::vector<TPlateSignPlace> places = PlateSignPlaces(p);
    std::vector<TTextLine> out;
    TTextLine last{};
    ReadParamRecord(38, &last, kTextLineSize);
    ShortString<12> fontName;
    fontName = p.font.View().substr(0, 12);
    const std::string_view placeholder("\x01", 1);
    std::vector<TPlateSignPlace> dealt;
    if (!stored.empty() && !places.empty()) {
        int index = 0;
        const int have = int(stored.size());
        const std::size_t lastSign = places.size() - 1;
        for (std::size_t s = 0; s < places.size(); ++s) {
            const TPlateSignPlace& at = places[s];
            bool full = false;
            for (const TSignLinePlace& place : sign) {
                if (index >= kMaxTextLines) {
                    full = true;
                    break;
                }
                TTextLine line;
                if (index < have) {
                    line = stored[std::size_t(index)];
                    if (line.text.Length() == 0) line.text = placeholder;
                } else {
                    line = last;
                    line.text = placeholder;
                    line.caseMode = 'K';
                    line.widthFactor = 1.0f;
                    line.slant = 0;
                    line.spacing = 2.5f;
                }
                line.x = place.x + at.x;
                line.y = place.y + at.y;
                line.height = place.height;
                line.widthMode = 'T';
                line.lineWidth = place.lineWidth;
                line.alignment = place.alignment;
                line.radius = 0;
                line.angle = 0;
                line.direction = 'P';
                line.lineGap = place.lineGap;
                line.font = fontName;
                line.layer = CurrentLayer;
                RepairTextLine(line);
                out.push_back(line);
                last = line;
                ++index;
            }
            dealt.push_back(at);
            if (full || (index >= kMaxTextLines && s != lastSign && !sign.empty())) {
                outcome.tooManyLines = true;
                ShowInfo(MessageText(kMsgPlateTooManyLines, -39));
                break;
            }
        }
    }
    outcome.border = PlateBorderRecords(p, dealt);
    if (writeBorder && !outcome.border.empty()) {
        const TRecordBuffer b = RecordBufferOver(outcome.border);
        i32 written = 0;
        const std::string layerFile = LayerTmpName(p.borderLayer);
        if (!bytefile::Exists(layerFile)) CreateEmptyFile(layerFile);
        AppendRecordBuffer(layerFile, b, written);
    }
    // The store ends after the last line dealt out.
    header.lineCount = i16(out.size());
    std::vector<u8> bytes(std::size_t(kTextHeaderSize) + out.size() * kTextSlotSize, 0);
    std::memcpy(bytes.data(), &header, kTextHeaderSize);
    for (std::size_t k = 0; k < out.size(); ++k)
        std::memcpy(bytes.data() + kTextHeaderSize + k * kTextSlotSize, &out[k], kTextLineSize);
    if (!bytefile::Create(kTextStoreName, bytes.data(), int(bytes.size()))) return false;
    TextBlockHeader = header;
    outcome.lines = int(out.size());
    return true;
}

}  // namespace quor
