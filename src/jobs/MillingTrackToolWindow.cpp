/*
 * Lets the user try three values of the current layer's tool and stores them only on OK.
 * MillingTrackToolCommand edits a copy of the tool held in TTrackToolWindow, and a click is
 * matched against the rectangles recorded while the window was drawn, leading to an edit, a
 * preview or the end. The preview draws with that copy, so the tool table stays unchanged until
 * PutTool. Field numbers 1 to 3 are also the first three hit numbers, an order that drawing,
 * editing and click handling share.
 */
#include "jobs/MillingTrackToolWindow.h"

#include <array>
#include <string>

#include "drawing/DataCheckDialog.h"
#include "drawing/Selection.h"
#include "drawing/TrackDisplayCommands.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "jobs/MillingTrackCommands.h"
#include "platform/Backend.h"
#include "shell/MainLoop.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgTrackNoStation = 508, kMsgTrackToolCaption = 607, kMsgTrackButton = 608;
constexpr i32 kTrackWindowWidth = 176, kTrackWindowTop = 68, kTrackWindowBottom = 419;
constexpr i32 kTrackFirstRow = 16;  // text rows of the three value lines
constexpr i32 kTrackButtonHeight = 32, kTrackButtonPitch = 34;
constexpr u8 kTrackArrowCursor = 4;
constexpr u8 kTrackCleanupChecks = 7;
constexpr u8 kTrackPreviewMode = 32;  // the edited tool, not the headers' tools
constexpr f32 kTrackMaxFlank = 89.0f, kTrackMaxDepth = 99.999f;
constexpr i16 kTrackDecimals = 3;
constexpr u8 kPreviewTipPass = 0x21;  // fixed width, the edited tool
constexpr i16 kPreviewTipColour = 14, kPreviewTipColourOn14 = 13;

struct TTrackToolWindow {
    TScreenWindow w;
    TToolRecord tool{};
    i32 column = 0;
    std::array<TButtonRec, 6> hits{};  // three value lines, then FrSpur, OK, ABBRUCH
};

const char* const kTrackFieldLabels[3] = {"FrS [mm]:", "FWi     :", "FEt [mm]:"};

// The record is packed: its fields are read and written by value.
f32 TrackToolField(const TToolRecord& t, int field) { return field == 1 ? t.FrS : field == 2 ? t.FWi : t.FEt; }
// A field number other than 1 or 2 means FEt, just as in TrackToolField, so the two must be
// changed together.
void SetTrackToolField(TToolRecord& t, int field, f32 v) {
    if (field == 1) t.FrS = v;
    else if (field == 2) t.FWi = v;
    else t.FEt = v;
}

void DrawTrackToolProfile(const TTrackToolWindow& tw) {
    const TScreenWindow& w = tw.w;
    // The area is wiped first because each changed value redraws the profile in the same place.
    GdiFillRect(w.left + 2, w.top + 24, w.right - 2, kTrackFirstRow * 16 - 4, FaceColor);
    DrawToolProfile(w.left + 4, w.top + 26, w.right - 4, 0, tw.tool, kTrackFirstRow * 16 - 6);
}

void DrawTrackToolValue(const TTrackToolWindow& tw, int field) {
    CellText(tw.column + 9, kTrackFirstRow + field - 1, FormatReal(8, kTrackDecimals, TrackToolField(tw.tool, field)), kWhite,
             kBlack, false);
}

void DrawTrackToolWindow(TTrackToolWindow& tw) {
    const TScreenWindow& w = tw.w;
    DrawStyledButton(w.left, w.top, w.right, 3, MessageText(kMsgTrackToolCaption, -kMessageTextLength), w.bottom);
    DrawTrackToolProfile(tw);
    DrawSunkenFrame(w.left + 4, kTrackFirstRow * 16 - 2, w.right - 4, (kTrackFirstRow + 3) * 16 + 1);
    // Texts are placed by cell row and rectangles by pixel, with 16 pixels to a row: the second
    // line is row 17 and takes clicks from y 272 to 287. Drawing is also what fills hits, so it
    // has to come before the first click is looked up.
    for (int k = 1; k <= 3; ++k) {
        CellText(tw.column, kTrackFirstRow + k - 1, kTrackFieldLabels[k - 1], kFace, kBlack, false);
        DrawTrackToolValue(tw, k);
        const i32 y = (kTrackFirstRow + k - 1) * 16;
        tw.hits[std::size_t(k - 1)] = ButtonRec(1, w.left + 6, y, w.right - 6, y + 15);
    }
    const i16 captions[3] = {kMsgTrackButton, kMsgOk, kMsgCancel};
    const char* const icons[3] = {"FrSpur", "OK", "ABBRUCH"};
    // The buttons start below the value lines at 19 * 16 + 8 = 312, then 346 and 380. The last one
    // ends at 411, inside the window's bottom at 419, so there is no room for a fourth.
    const i32 first = (kTrackFirstRow + 3) * 16 + 8;
    for (int k = 0; k < 3; ++k) {
        const i32 top = first + k * kTrackButtonPitch;
        TButtonRec& b = tw.hits[std::size_t(3 + k)];
        b = ButtonRec(1, w.left + 6, top, w.right - 6, top + kTrackButtonHeight - 1);
        DrawButton(MessageText(captions[k], -kMessageTextLength), icons[k], b, kFace, kBlack, 0);
    }
}

// Edits the value lines from field k on: Tab, Enter and the down keys go
// to the next line, the up keys to the previous one; Enter, Esc and a click
// outside end the editing. Esc gives the line back the value it had.
void EditTrackToolField(TTrackToolWindow& tw, int k) {
    for (;;) {
        const f32 before = TrackToolField(tw.tool, k);
        f32 value = before;
        TFieldResult result = 0;
        InputRealField(value, i16(tw.column + 9), i16(kTrackFirstRow + k - 1), TrackToolFieldLimit(k, tw.tool), 0.0f,
                       kTrackDecimals, result);
        // Only result 3 takes the old value back. Any other way out, including the click outside,
        // keeps what was entered.
        if (result == 3) value = before;
        SetTrackToolField(tw.tool, k, value);
        DrawTrackToolValue(tw, k);
        if (value != before) DrawTrackToolProfile(tw);
        // k stays within 1 to 3, so moving down from the last line or up from the first edits the
        // same line again.
        if (result == 2 || result == 5 || result == 6) k = std::min(k + 1, 3);
        else if (result == 4 || result == 7) k = std::max(k - 1, 1);
        if (result == 2 || result == 3 || result == 8) return;
        // Ends the editing when no backend is active, as the loop would otherwise go on asking for
        // input.
        if (!ActiveBackend()) return;
    }
}

// The track of the edited tool and, with the option, the tip's own track
// over it in colour 14 (13 on a layer drawn in 14): the second pass runs
// with the depth 0, where the tool is as wide as its tip.
void DrawPreviewTrack(const std::string& file, i16 colour, const TToolRecord& tool, bool tipPass) {
    DrawTrackFile(file, kTrackPreviewMode, colour, tool);
    if (!tipPass) return;
    // The zero depth is set in a copy, since the caller goes on to draw further text lines with
    // its own tool.
    TToolRecord tip = tool;
    tip.FEt = 0.0f;
    DrawTrackFile(file, kPreviewTipPass, colour == kPreviewTipColour ? -kPreviewTipColourOn14 : -kPreviewTipColour, tip);
}

}  // namespace

// FrS is bounded by the same tool's SnR: with SnR 6 the line accepts 0 to 6. The other two limits
// are fixed.
f32 TrackToolFieldLimit(int field, const TToolRecord& tool) {
    if (field == 1) return tool.SnR;
    return field == 2 ? kTrackMaxFlank : kTrackMaxDepth;
}

void PreviewLayerTrack(const TToolRecord& tool) {
    if (!LayerVisible[CurrentLayer]) return;
    // Read anew on each call, so changed options take effect with the next preview.
    const TTrackOptions options = ReadTrackOptions();
    // Wiped before the station is checked, so no older preview stays behind the message. A hidden
    // layer returns earlier and leaves the view as it was.
    DrawViewBackground();
    if (tool.WSt == 0) {
        ShowErrorNumber(kMsgTrackNoStation);
        return;
    }
    const std::string file = CurrentLayerFile();
    const i16 colour = CurrentLayerColor();
    if (FileRecordCount(file) > 0) {
        if (options.fillAreas) FillContourAreas(file, colour);
        // The option keepLayerColour decides here whether the tip pass is drawn over the track.
        DrawPreviewTrack(file, colour, tool, options.keepLayerColour);
    }
    if (FileSizeOf(kTextStoreName) < kTextHeaderSize) return;
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    // A buffer that already exists belongs to someone else and is left alone; one taken here is
    // released after the loop, which therefore ends by break.
    const bool ownBuffer = VectorBuf13 == nullptr;
    if (ownBuffer) VectorBuffers(1, true);
    const int count = std::min<int>(std::max<int>(header.lineCount, 0), kMaxTextLines);
    for (int n = 1; n <= count; ++n) {
        TTextLine line{};
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        if (line.layer != CurrentLayer || line.text.Length() == 0 || TextLineCannotBeLaidOut(line)) continue;
        i32 ch = 0;
        // Each text line overwrites the same scratch file, so it is drawn before the next one is
        // laid out.
        OpenChannel(kTrackContourFile, 2, ch, 2);
        if (ch == 0) break;
        TextLineToChannel(header, line, ch, colour);
        CloseChannel(ch);
        DrawPreviewTrack(kTrackContourFile, colour, tool, options.keepLayerColour);
    }
    if (ownBuffer) VectorBuffers(1, false);
    CreateEmptyFile(kTrackContourFile);
}

void MillingTrackToolCommand() {
    const std::string layerFile = CurrentLayerFile();
    // The selection goes back into the layer first, because the check and the preview read the
    // layer's file and would otherwise miss it.
    MergeSelectionInto(layerFile);
    if (!ConfirmDataCleanup(layerFile, CurrentLayerColor(), kTrackCleanupChecks)) return;
    TTrackToolWindow tw;
    GetTool(tw.tool, CurrentLayer);
    if (tw.tool.WSt == 0) {
        // Without a station the tool mills nothing: there is no track to adapt.
        ShowErrorNumber(kMsgTrackNoStation);
        return;
    }
    HideMouseCursor();
    TScreenWindow& w = tw.w;
    w.left = ClampI16(ScreenWidth - kTrackWindowWidth);
    w.right = ScreenWidth;
    w.top = kTrackWindowTop;
    w.bottom = kTrackWindowBottom;
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    // A text cell is 8 pixels wide. On a screen 1024 wide the window starts at 848 and column is
    // 848 / 8 + 2 = 108; the values follow 9 cells further, just behind their labels.
    tw.column = w.left / 8 + 2;
    DrawTrackToolWindow(tw);
    const u8 savedCursor = CursorMode;
    CursorMode = kTrackArrowCursor;
    // Waits until the button is up, so that the click that started the command does not also count
    // as one in the window.
    WaitMouseRelease();
    for (bool done = false; !done;) {
        TrackViewCursor();
        // Leaving this way skips PutTool, so the edited copy is dropped just as with ABBRUCH.
        if (!ActiveBackend() || ButtonCode == 4) break;
        if (ButtonCode != 2) continue;
        int hit = 0;
        for (int k = 0; k < 6 && hit == 0; ++k)
            if (PointInRect(tw.hits[std::size_t(k)], MouseX, MouseY)) hit = k + 1;
        if (hit >= 1 && hit <= 3) {
            WaitMouseRelease();
            EditTrackToolField(tw, hit);
        } else if (hit == 4) {
            PreviewLayerTrack(tw.tool);
        } else if (hit == 5) {
            PutTool(tw.tool, CurrentLayer);
            done = true;
        } else if (hit == 6) {
            done = true;
        }
        WaitMouseRelease();
    }
    // Reached by every way out of the loop, so the view gets back the cursor it had before.
    CursorMode = savedCursor;
    CloseScreenWindow(w);
    WaitMouseRelease();
}

}  // namespace quor
