#include "fonts/GlyphEditCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphMetrics.h"
#include "fonts/QzeFont.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/InputLine.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// The chooser strip and its preview box, in pixels.
constexpr i32 kGmStripRight = 705, kGmStripBottom = 66, kGmPreviewLeft = 616;
constexpr i16 kGmStripRows = 5, kGmStripFace = 261, kGmStripText = 274, kGmStripFrame = 8;
constexpr int kGmMapRow = 75;
constexpr i16 kGmEdgeLineColour = 13;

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
    const SharedVectorBufferScope vectorBuffer;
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

void ChooseCharacter(int mode, TFontEditFont& font, u16& character) {
    HideMouseCursor();
    u32 saved = 0;
    SaveWindowArea(0, i16(kGmStripRight), 0, saved, kGmStripRows);
    GdiFillRect(0, 0, kGmStripRight, kGmStripBottom, ColorCodeToRgb(kGmStripFace));
    SetDrawColor(kGmStripFrame);
    GdiFrameRect(0, 0, kGmStripRight, kGmStripBottom);
    TButtonRec face = ButtonRec(1, kGmPreviewLeft, 0, kGmStripRight, kGmStripBottom);
    DrawButton("", "", face, 0, kGmStripFace, 1);

    const std::string map = ChooserMapLine(mode);
    CellText(1, 0, MessageText(i16(kMsgGlyphFontLabel), -kMessageTextLength) + font.name.Str(), kGmStripFace,
             kGmStripText, false);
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
        if (TypedEntryRefused(text, std::string(), u8(1u << 1))) continue;  // one number: the advance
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
        if (TypedEntryRefused(text, std::string(), u8(1u << 1))) continue;  // one number: the edge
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


void FetchGlyphForEdit() {
    if (!TargetFontChosen(TargetFont)) return;
    LoadFont(TargetFont.name.View());
    u16 code = TargetFont.current;
    ChooseCharacter(kChooserFont, TargetFont, code);
    if (code < kFirstGlyphCode) return;
    TargetFont.current = code;
    ExportGlyph(kGlyphWorkFile, code);
    ShowGlyphView(TargetFont);
}

bool StoreEditedGlyph() {
    if (!TargetFontChosen(TargetFont)) return false;
    if (FileSizeOf(kGlyphWorkFile) < i64(2 * sizeof(TVectorRecord))) {
        ShowErrorNumber(kMsgGlyphNoData);
        return false;
    }
    const TExtent2D e = GlyphFileExtent(kGlyphWorkFile);
    if (e.min.x < -kGlyphStoreLimit || e.min.y < -kGlyphStoreLimit || e.max.x > kGlyphStoreLimit ||
        e.max.y > kGlyphStoreLimit) {
        ShowErrorNumber(kMsgGlyphTooLarge);
        return false;
    }
    LoadFont(TargetFont.name.View());
    u16 code = TargetFont.current;
    ChooseCharacter(kChooserFont, TargetFont, code);
    if (code < kFirstGlyphCode) return false;
    TargetFont.current = code;
    if (!ReplaceGlyph(kGlyphWorkFile, code)) return false;
    // A glyph drawn wholly left of 0 gets the advance 0.
    const f32 reach = e.max.x;
    SetGlyphAdvance(code, reach > 0 ? reach : 0.0f);
    ReloadFont();
    ShowGlyphView(TargetFont);
    return true;
}

}  // namespace quor
