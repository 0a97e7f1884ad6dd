#include "fonts/GlyphMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fonts/ByteFile.h"
#include "fonts/CharSets.h"
#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/InputLine.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr int kGmBlock = 5000;
constexpr int kGmArcPointsMax = 1000;      // points of one arc at most
constexpr std::size_t kGmSnapMax = 10000;  // snap candidates at most
constexpr f32 kGmExtentStart = 900;
// The chooser strip and its preview box, in pixels.
constexpr i32 kGmStripRight = 705, kGmStripBottom = 66, kGmPreviewLeft = 616;
constexpr i16 kGmStripRows = 5, kGmStripFace = 261, kGmStripText = 274, kGmStripFrame = 8;
constexpr int kGmMapRow = 75;
constexpr i16 kGmEdgeLineColour = 13;

bool GmFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

std::vector<TVectorRecord> GmReadAll(const std::string& file) {
    std::vector<TVectorRecord> all;
    const i64 size = bytefile::Size(file);
    if (size < i64(sizeof(TVectorRecord))) return all;
    const i64 count = size / i64(sizeof(TVectorRecord));
    all.resize(std::size_t(count));
    for (i64 done = 0; done < count;) {
        const int n = int(std::min<i64>(kGmBlock, count - done));
        const int want = n * int(sizeof(TVectorRecord));
        const int got = bytefile::ReadAt(file, done * i64(sizeof(TVectorRecord)), &all[std::size_t(done)], want);
        if (got != want) {
            all.resize(std::size_t(done + std::max(got, 0) / int(sizeof(TVectorRecord))));
            break;
        }
        done += n;
    }
    return all;
}

struct TGmExtent {
    TExtent2D e{};
    void Add(double x, double y) {
        // The record is packed: compare copies, never references.
        const f32 fx = f32(x), fy = f32(y);
        if (fx < e.min.x) e.min.x = fx;
        if (fy < e.min.y) e.min.y = fy;
        if (fx > e.max.x) e.max.x = fx;
        if (fy > e.max.y) e.max.y = fy;
    }
};

int GmArcSteps() { return std::clamp<int>(ArcPrecision, 1, 56); }

std::string GmMapLine(int mode) {
    std::string line;
    if (mode == kChooserCharSet) {
        for (int slot = 0; slot < 100; ++slot) line += CharSetHasSlot(slot) ? char(u8(slot + 32)) : ' ';
        return line;
    }
    for (int c = kFirstGlyphCode; c <= 255; ++c) line += GlyphPresent(c) ? char(u8(c)) : ' ';
    return line;
}

std::string GmAdvanceField(f32 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f", double(v));
    return buf;
}

// The glyph of code drawn small in the chooser's preview box.
void GmDrawPreview(int code) {
    const i32 rgbFace = ColorCodeToRgb(kGmStripFace);
    GdiFillRect(kGmPreviewLeft + 2, 2, kGmStripRight - 2, kGmStripBottom - 2, rgbFace);
    TViewStateSnapshot view;
    SaveViewState(view);
    const f32 f = 66.0f / std::max(19.0f, 62.0f * 18.0f / 85.0f);
    ViewLeft = kGmPreviewLeft + 2;
    ViewTop = 2;
    ViewRight = kGmPreviewLeft + 2 + 85 - 4;
    ViewBottom = kGmStripBottom - 2;
    ViewScaleX = ViewScaleY = f;
    ViewOriginX = -3;
    ViewOriginY = -4;
    ViewMaxX = ViewOriginX + f32(ViewRight - ViewLeft) / f;
    ViewMaxY = ViewOriginY + f32(ViewBottom - ViewTop) / f;
    std::vector<TVectorRecord> own;
    TVectorRecord* const saved = VectorBuf13;
    if (saved == nullptr) {
        own.resize(kSharedBufferRecords);
        VectorBuf13 = own.data();
    }
    i32 ch = 0;
    OpenChannel(kGlyphScratchFile, 1, ch, 2);
    TGlyphPlacement p{};
    p.channel = u16(ch);
    p.code = u16(code);
    p.scale = 1;
    p.widthFactor = 1;
    p.drawFlag = 1;
    SetDrawMode(kRopCopy, kGmStripText);
    DecodeGlyph(p);
    if (ch != 0) CloseChannel(ch);
    VectorBuf13 = saved;
    CopyPenMode();
    RestoreViewState(view);
}

void GmShowStatus(const std::string& map, int previous, int current) {
    auto cell = [&](int code, bool highlight) {
        const int pos = code - kFirstGlyphCode;
        if (pos < 0 || pos >= int(map.size())) return;
        const std::string ch(1, map[std::size_t(pos)]);
        if (highlight)
            CellText(1 + pos % kGmMapRow, 1 + pos / kGmMapRow, ch, kGmStripText, kGmStripFace, false);
        else
            CellText(1 + pos % kGmMapRow, 1 + pos / kGmMapRow, ch, kGmStripFace, kGmStripText, false);
    };
    if (previous != current) cell(previous, false);
    cell(current, true);
    CellText(51, 0, "#" + CharacterCode(current) + "  " + CharacterLabelChar(current), kGmStripFace, kGmStripText, false);
    CellText(66, 0, ">" + GmAdvanceField(GlyphAdvance(current)), kGmStripFace, kGmStripText, false);
    GmDrawPreview(current);
}

void GmDrawEdgeLine(f32 x) {
    SetDrawMode(kRopXor, kGmEdgeLineColour);
    ViewMoveTo(x, -3);
    ViewLineTo(x, 12);
    CopyPenMode();
}

void GmShowValue(f32 x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", double(x));
    CellText(51, 2, buf, kFace, kBlack, false);
}

// Steps 1-3 of both metric commands: the character, its glyph in the work
// file and the view. False when there is nothing to do.
bool GmStartMetricCommand(TFontEditFont& font, u16& code) {
    if (!TargetFontChosen(font)) return false;
    LoadFont(font.name.View());
    code = font.current;
    ChooseCharacter(kChooserFont, font, code);
    if (code < kFirstGlyphCode) return false;
    font.current = code;
    ExportGlyph(kGlyphWorkFile, code);
    ShowGlyphView(font);
    WaitMouseRelease();
    return true;
}

// A typed number in the input line replaces x.
void GmTypedValue(const ShortStr& text, f32& x) {
    if (text.Empty()) return;
    TParsedPoints pts{};
    i16 count = 0;
    ParseCoordinates(text.View(), pts, 0, count);
    if (count == 1 && std::isfinite(pts.p[0].x)) x = pts.p[0].x;
}

// The line at x, the information line and question 40; true for yes.
bool GmConfirm(TFontEditFont& font, f32 x) {
    GmDrawEdgeLine(x);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(x));
    ClearPromptArea();
    CellText(1, 2, font.name.Str() + "  " + buf, kFace, kBlack, false);
    bool yes = false;
    AskMessage(i16(kMsgGlyphQuestion), yes);
    GmDrawEdgeLine(x);
    return yes;
}

}  // namespace

std::string ChooserMapLine(int mode) { return GmMapLine(mode); }

void ChooserKey(u8 key, bool extended, u16& current) {
    if (!extended) {
        if (key >= 32) current = key;
        return;
    }
    switch (key) {
    case kScanHome: current = 32; break;
    case kScanUp:
    case kScanPgUp: current = current >= 107 ? u16(current - 75) : u16(32); break;
    case kScanLeft: current = current > 32 ? u16(current - 1) : u16(32); break;
    case kScanRight: current = current < 255 ? u16(current + 1) : u16(255); break;
    case kScanEnd: current = 255; break;
    case kScanDown:
    case kScanPgDn: current = current < 180 ? u16(current + 75) : u16(255); break;
    default: break;
    }
}

void ChooseCharacter(int mode, TFontEditFont& font, u16& character) {
    HideMouseCursor();
    u32 saved = 0;
    SaveWindowArea(0, i16(kGmStripRight), 0, saved, kGmStripRows);
    GdiFillRect(0, 0, kGmStripRight, kGmStripBottom, ColorCodeToRgb(kGmStripFace));
    SetDrawColor(kGmStripFrame);
    GdiFrameRect(0, 0, kGmStripRight, kGmStripBottom);
    TButtonRec face = ButtonRec(1, kGmPreviewLeft, 0, kGmStripRight, kGmStripBottom);
    DrawButton("", "", face, 0, kGmStripFace, 1);

    const std::string map = GmMapLine(mode);
    CellText(1, 0, "Zeichensatz:" + font.name.Str(), kGmStripFace, kGmStripText, false);
    if (mode == kChooserFont)
        CellText(27, 0, "'" + FontHeader.fontName.Str().substr(0, 20) + "'", kGmStripFace, kGmStripText, false);
    for (int row = 0; row * kGmMapRow < int(map.size()); ++row)
        CellText(1, 1 + row, map.substr(std::size_t(row * kGmMapRow), kGmMapRow), kGmStripFace, kGmStripText, false);

    u16 current = u16(std::clamp<int>(character, kFirstGlyphCode, 255));
    GmShowStatus(map, current, current);
    bool accepted = false;
    WaitMouseRelease();
    for (;;) {
        MouseButtonState();
        if (RedrawRequest == 1 || !ActiveBackend()) break;  // a view change cancels
        if (ButtonCode != 0) {
            accepted = ButtonCode != 4;
            break;
        }
        if (KeyBuffer.count == 0) continue;
        const u8 k = ReadKey();
        if (k == kKeyEnter) {
            accepted = true;
            break;
        }
        if (k == kKeyEsc) break;
        const u16 before = current;
        if (k == 0) {
            ChooserKey(ReadKey(), true, current);
        } else {
            ChooserKey(k, false, current);
        }
        GmShowStatus(map, before, current);
    }
    WaitMouseRelease();
    RestoreWindowArea(0, 0, saved);
    character = accepted ? current : 0;
}

TExtent2D GlyphFileExtent(const std::string& file) {
    TGmExtent x;
    x.e.min = TQ2RRecord{1, kGmExtentStart, kGmExtentStart};
    x.e.max = TQ2RRecord{5, -kGmExtentStart, -kGmExtentStart};
    double cx = 0, cy = 0;
    bool pending = false;
    double b1x = 0, b1y = 0, b2x = 0, b2y = 0;
    std::vector<TVectorRecord> smooth;
    bool smoothOpen = false;
    const int curveSteps = std::max<int>(CurveSteps, 1);
    auto flushMove = [&] {
        if (pending) x.Add(cx, cy);
        pending = false;
    };
    for (const TVectorRecord& r : GmReadAll(file)) {
        if (!GmFinite(r)) continue;  // a damaged record counts nowhere
        switch (r.kind) {
        case 11:
            cx = r.x;
            cy = r.y;
            pending = true;
            break;
        case 10:
        case 25:
        case 26:
            flushMove();
            x.Add(r.x, r.y);
            cx = r.x;
            cy = r.y;
            break;
        case 13: {
            flushMove();
            const double radius = r.x, start = r.y, sweep = r.value;
            const double mx = cx - radius * std::cos(start), my = cy - radius * std::sin(start);
            const int s = GmArcSteps();
            const double span = std::fabs(sweep * s);
            if (span > 2) {
                const int n = int(std::min<double>(std::round(span), kGmArcPointsMax));
                const double step = (sweep < 0 ? -1.0 : 1.0) / double(s);
                for (int k = 1; k < n; ++k)
                    x.Add(mx + radius * std::cos(start + k * step), my + radius * std::sin(start + k * step));
            } else {
                x.Add(mx + radius * std::cos(start + sweep / 2), my + radius * std::sin(start + sweep / 2));
            }
            cx = mx + radius * std::cos(start + sweep);
            cy = my + radius * std::sin(start + sweep);
            x.Add(cx, cy);
            break;
        }
        case 14:
            b1x = r.x;
            b1y = r.y;
            break;
        case 15:
            b2x = r.x;
            b2y = r.y;
            break;
        case 16: {
            pending = false;
            for (int k = 1; k <= curveSteps; ++k) {
                const double t = double(k) / curveSteps, u = 1 - t;
                x.Add(u * u * u * cx + 3 * u * u * t * b1x + 3 * u * t * t * b2x + t * t * t * r.x,
                      u * u * u * cy + 3 * u * u * t * b1y + 3 * u * t * t * b2y + t * t * t * r.y);
            }
            cx = r.x;
            cy = r.y;
            break;
        }
        case 17:
            if (!smoothOpen) {
                flushMove();
                smooth.assign(1, MakeRecord(10, f32(cx), f32(cy), 0.0f));
                smoothOpen = true;
            } else {
                for (const TVectorRecord& p : SmoothCurveRecords(smooth, curveSteps)) x.Add(p.x, p.y);
                for (const TVectorRecord& p : smooth) x.Add(p.x, p.y);
                if (!smooth.empty()) {
                    cx = smooth.back().x;
                    cy = smooth.back().y;
                }
                smooth.clear();
                smoothOpen = false;
            }
            break;
        case 18:
            if (smoothOpen && smooth.size() < std::size_t(kGmArcPointsMax)) smooth.push_back(r);
            break;
        default: break;
        }
    }
    return x.e;
}

void ShiftGlyphFileX(f32 amount, const std::string& file) {
    std::vector<TVectorRecord> all = GmReadAll(file);
    for (TVectorRecord& r : all) {
        switch (r.kind) {
        case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: r.x -= amount; break;
        default: break;
        }
    }
    bytefile::Create(file, all.data(), int(all.size() * sizeof(TVectorRecord)));
}

std::vector<f32> LeftEdgeSnapCandidates(const std::string& file) {
    std::vector<f32> out;
    double px = 0, py = 0;
    for (const TVectorRecord& r : GmReadAll(file)) {
        if (out.size() >= kGmSnapMax) break;
        if (!GmFinite(r)) continue;
        switch (r.kind) {
        case 10: case 11: case 16: case 18:
            out.push_back(f32(r.x));
            px = r.x;
            py = r.y;
            break;
        case 13: {
            const double mx = px - r.x * std::cos(r.y), my = py - r.x * std::sin(r.y);
            px = mx + r.x * std::cos(double(r.y) + r.value);
            py = my + r.x * std::sin(double(r.y) + r.value);
            out.push_back(f32(px));
            break;
        }
        default: break;
        }
    }
    return out;
}

f32 NearestSnapCandidate(const std::vector<f32>& candidates, f32 x) {
    f32 best = x;
    double distance = 9999.999;
    for (f32 c : candidates) {
        const double d = std::fabs(double(c) - x);
        if (d < distance) {
            distance = d;
            best = c;
        }
    }
    return best;
}

f32 AdvanceAfterLeftEdge(f32 oldAdvance, f32 x) { return std::max(0.0f, oldAdvance - x); }

void EditGlyphAdvance(TFontEditFont& font) {
    u16 code = 0;
    if (!GmStartMetricCommand(font, code)) return;
    font.width = GlyphAdvance(code);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(font.width));
    ShowPrompt(MessageText(i16(kMsgGlyphAdvancePrompt), -kMessageTextLength) + "  " + buf);
    f32 x = std::max(0.0f, f32(std::round(CursorRec.x * 10) / 10));
    GmDrawEdgeLine(x);
    ShortStr text;
    do {
        EditInputLine(text);
        const f32 now = std::max(0.0f, std::isfinite(CursorRec.x) ? f32(std::round(CursorRec.x * 10) / 10) : 0.0f);
        if (now != x) {
            GmDrawEdgeLine(x);
            x = now;
            GmShowValue(x);
            GmDrawEdgeLine(x);
        }
    } while (ButtonCode == 0);
    GmDrawEdgeLine(x);
    if (ButtonCode == 2) {
        GmTypedValue(text, x);
        x = std::max(0.0f, x);
        if (GmConfirm(font, x)) SetGlyphAdvance(code, x);
    }
    ClearPromptArea();
}

void EditGlyphLeftEdge(TFontEditFont& font) {
    u16 code = 0;
    if (!GmStartMetricCommand(font, code)) return;
    const f32 oldAdvance = GlyphAdvance(code);
    ShowPrompt(MessageText(i16(kMsgGlyphLeftEdgePrompt), -kMessageTextLength));
    const std::vector<f32> candidates = LeftEdgeSnapCandidates(kGlyphWorkFile);
    bool snapping = false;
    f32 x = std::isfinite(CursorRec.x) ? CursorRec.x : 0.0f;
    GmDrawEdgeLine(x);
    ShortStr text;
    do {
        EditInputLine(text);
        std::string t = text.Str();
        if (!t.empty() && (t.back() == 'F' || t.back() == 'f' || t.back() == 'A' || t.back() == 'a')) {
            snapping = t.back() == 'F' || t.back() == 'f';
            text = "";
        }
        f32 now = std::isfinite(CursorRec.x) ? CursorRec.x : 0.0f;
        if (now != x) {
            if (snapping) now = NearestSnapCandidate(candidates, now);
            GmDrawEdgeLine(x);
            x = now;
            GmShowValue(x);
            GmDrawEdgeLine(x);
        }
    } while (ButtonCode == 0);
    GmDrawEdgeLine(x);
    if (ButtonCode == 2) {
        GmTypedValue(text, x);
        if (GmConfirm(font, x)) {
            ShiftGlyphFileX(x, kGlyphWorkFile);
            DrawViewBackground();
            DrawGlyphGuides(font);
            DrawGlyphFile(kGlyphWorkFile, kRopCopy, kGlyphColour, true);
            if (ReplaceGlyph(kGlyphWorkFile, code)) SetGlyphAdvance(code, AdvanceAfterLeftEdge(oldAdvance, x));
        }
    }
    ClearPromptArea();
}

}  // namespace quor
