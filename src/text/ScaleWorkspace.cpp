/*
 * Runs the interactive session in which one scale, straight or circular, is set up, labelled,
 * saved and written to the current layer. ScaleWork holds that scale for the whole session;
 * commands read from the menu change it, and the preview follows. The preview is erased by drawing
 * it again in the background colour, so a command must erase before it changes a value and show
 * afterwards. The label loop runs inside the main loop and exchanges the numbering values with it
 * through the parameter record. On leaving, the scale goes back to its work file and to that
 * record.
 */
#include "text/ScaleWorkspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/FontChooserDialog.h"
#include "drawing/LayerCommands.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextOptionDialog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "text/TextWorkspace.h"
#include "toolpath/PathOutput.h"
#include "ui/FileSelection.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/Steppers.h"
#include "ui/TextFieldEditor.h"

namespace quor {

// The one scale of the session. Its text buffer exists from the start of ScaleWorkspace to its
// end; DrawScale does nothing without it.
TScale ScaleWork;
// The menu set that fits the current kind. The label loop puts its own menu up, and this tells the
// workspace which one to restore afterwards.
i16 ScaleReturnMenuSet = kScaleMenuStraight;

namespace {

// True while ScaleWorkspace is in its command loop or saving its state; ScaleWorkspaceActive
// reports it.
bool gScaleRunning = false;

constexpr i16 kMsgScalePlacePrompt = 32, kMsgScaleDeleteTexts = 4;
constexpr i16 kMsgTickShapeTitle = 1275;
constexpr i16 kMsgScaleLinear = 1733, kMsgScaleFunctionTitle = 2060, kMsgScaleArcsineCount = 2061;
constexpr i16 kMsgScaleTickPosTitle = 2627, kMsgScaleOrientationTitle = 2628, kMsgScaleDirectionTitle = 2629;
constexpr i16 kMsgScaleFileTitle = 3375;
constexpr i16 kMsgScaleCaseTitle = 1302;
// WriteScaleToDrawing sets 9901 itself, so writing the scale ends the session in the same way as a
// leaving command.
constexpr TCommandCode kScaleLeaveCodes[] = {9900, 9901, 9997};

// Indexed by the shape number, so the order must match the numbers 0 to 5.
const char* const kScaleShapeIcons[6] = {"StrKein", "StrAkt", "StrRechtE", "StrEllipse", "StrDreiELi", "StrDreiESt"};

std::string ScaleNumber(f32 v) { return FormatReal(8, 3, v); }

void ScaleReadRecord4(TScaleParams& p) {
    std::array<u8, 256> r{};
    ReadParamRecord(kScaleParamRecord, r.data(), kScaleParamAt + i32(sizeof p));
    std::memcpy(&p, r.data() + kScaleParamAt, sizeof p);
}

// The scale block is only part of the record. The record is read first and the block laid over it,
// so that the bytes around it are written back unchanged.
void ScaleWriteRecord4(const TScaleParams& p) {
    std::array<u8, 256> r{};
    const i32 size = std::min<i32>(ParamRecordSize(kScaleParamRecord), i32(r.size()));
    ReadParamRecord(kScaleParamRecord, r.data(), size);
    std::memcpy(r.data() + kScaleParamAt, &p, sizeof p);
    WriteParamRecord(kScaleParamRecord, r.data(), size);
}

// The label part of the menu entry of a code.
std::string ScaleEntryCaption(TCommandCode code) {
    for (const TMenuListEntry& e : MenuListEntries)
        if (e.code == code) {
            std::string s = e.caption.Str();
            const auto colon = s.find(':');
            if (colon != std::string::npos) s.resize(colon);
            return s;
        }
    return std::string();
}

// Draws the collected ticks, then a square for each empty label and the centre mark. The centre
// mark is XORed in a fixed colour, so a second pass at the same place takes it away again,
// whatever colour was passed.
void ScaleDrawTicks(const TScaleOutput& out, i16 colour) {
    SetDrawMode(kRopCopy, colour);
    for (const TVectorRecord& r : out.records) {
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else ViewDrawTo(r.x, r.y);
    }
    for (const TFramePoint& m : out.emptyLabels) DrawSquareMark(1, m.x, m.y);
    CopyPenMode();
    if (out.centreMark) {
        SetDrawMode(kRopXor, kScalePreviewColour);
        DrawPointMark(3, out.centreX, out.centreY);
        CopyPenMode();
    }
}

// A label as the layout takes it: a free-width line (width mode 'V')
// measures its own line width, so the 0 of the default line is no
// refusal.
TTextLine ScaleLayoutLine(const TTextLine& stored) {
    TTextLine line = stored;
    const f32 w = line.lineWidth;
    // Written as a negated comparison so that a NaN width is replaced as well.
    if (line.widthMode == 'V' && !(std::fabs(w) >= 0.001f)) line.lineWidth = 1;
    return line;
}

bool ScaleLeaving(TCommandCode c) {
    return std::find(std::begin(kScaleLeaveCodes), std::end(kScaleLeaveCodes), c) != std::end(kScaleLeaveCodes);
}

// Draws the scale over itself in the background colour. This covers the old picture only while the
// parameters are still those it was drawn with.
void ScaleErase() { DrawScale(ViewBackColor); }
// Once the scale is written, its lines belong to the layer and are no longer drawn as a preview.
void ScaleShow() {
    if (!ScaleWork.written) DrawScale(kScalePreviewColour);
}

// The value a command edits (byte offset in the block; 0 none) with its
// limits and step.
struct TScaleValueSpec {
    std::size_t at = 0;
    f32 minimum = 0, maximum = 0, step = 1;
};

// The interval of the highest class in use becomes the step, so the length and angles move by
// whole main divisions: intervals 1, 5, 10, 0, 0 give 10. With no interval set the step is 1.
f32 ScaleHighestIntervalStep(const TScaleParams& p) {
    for (int k = 4; k >= 0; --k) {
        const f32 iv = p.classes[k].interval;
        if (iv != 0) return std::fabs(iv);
    }
    return 1.0f;
}

TScaleValueSpec ScaleValueOf(TCommandCode code, const TScaleParams& p) {
    const f32 s = ScaleHighestIntervalStep(p);
    switch (code) {
    case 1511: return {offsetof(TScaleParams, length), 1.0f, 9999.999f, s};
    case 1512: return {offsetof(TScaleParams, angle), -360, 360, 1};
    case 1513: return {offsetof(TScaleParams, textDistance), -100, 100, 0.5f};
    case 1531: return {offsetof(TScaleParams, radius), 0, 9999.999f, 1};
    case 1532: return {offsetof(TScaleParams, startAngle), -360, 360, s};
    case 1533: return {offsetof(TScaleParams, endAngle), -360, 360, s};
    default: return {};
    }
}

// Reads a float by its byte offset, which lets one stepper routine serve the different fields. The
// bytes are copied, so the field need not be aligned.
f32 ScaleValueAt(const TScaleParams& p, std::size_t at) {
    f32 v = 0;
    std::memcpy(&v, reinterpret_cast<const u8*>(&p) + at, 4);
    return v;
}

void SetScaleValueAt(TScaleParams& p, std::size_t at, f32 v) { std::memcpy(reinterpret_cast<u8*>(&p) + at, &v, 4); }

}  // namespace

bool ScaleWorkspaceActive() { return gScaleRunning; }

namespace {

// Where a chunk of ticks goes: to the view in this colour and, if a file is named, to that file
// too. The success flag stays false after the first failed append.
struct TScaleTickSink {
    i16 colour = 0;
    std::string file;  // empty: the view only
    bool ok = true;
};

// Called for each chunk during the generation. After a failed append no later chunk is added to
// the file, so it has no gap in the middle, but the drawing goes on.
void ScaleSinkTicks(void* context, const TVectorRecord* records, std::size_t count) {
    auto& sink = *static_cast<TScaleTickSink*>(context);
    if (!sink.file.empty() && count > 0 && sink.ok)
        sink.ok = AppendRecordsToFile(sink.file, records, i32(count));
    SetDrawMode(kRopCopy, sink.colour);
    for (std::size_t i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else ViewDrawTo(r.x, r.y);
    }
    CopyPenMode();
}

// The generator of the scale's kind with its ticks drawn (and appended to
// the file when one is given) chunk by chunk, then the marks.
void ScaleGenerateInto(TScale& scale, TScaleTickSink& sink) {
    // A layer without records may have no file yet.
    if (!sink.file.empty()) CreateFileIfMissing(sink.file);
    TScaleOutput out;
    // The ticks are passed on in chunks instead of being collected whole.
    out.keepTicks = false;
    out.flush = ScaleSinkTicks;
    out.flushContext = &sink;
    GenerateScale(scale, out);
    // The last chunk may still be waiting in the records, so it is passed on by hand. The records
    // are then cleared, which leaves only the marks for ScaleDrawTicks; otherwise that chunk would
    // be drawn twice.
    ScaleSinkTicks(&sink, out.records.data(), out.records.size());
    out.records.clear();
    ScaleDrawTicks(out, sink.colour);
}

}  // namespace

// Draws ticks and labels of the working scale in the given colour, to the view only. Both the
// preview and its erasure run through here, so they cover the same points.
void DrawScale(i16 colour) {
    if (!ScaleWork.text) return;
    TScaleTickSink sink;
    sink.colour = colour;
    ScaleGenerateInto(ScaleWork, sink);
    DrawScaleTexts(ScaleWork, colour, false, 0);
}

// Draws the labels or, with write set, also sends their vectors to the open channel. Labels that
// cannot be laid out are skipped.
void DrawScaleTexts(TScale& scale, i16 colour, bool write, i32 channel) {
    const int count = ScaleLineCount(scale);
    if (count == 0) return;
    for (int k = 0; k < count; ++k) {
        // The fit moves a copy; the stored line keeps its anchor.
        TTextLine line = ScaleLayoutLine(scale.text->lines[k]);
        if (TextLineCannotBeLaidOut(line)) continue;
        TTextFrame frame{};
        ComputeTextLineFrame(scale.text->header, line, frame, false, 0, kRopCopy);
        FitLabelToScale(line, frame, scale.p.orientation, scale.p.textDistance);
        // A label under 5 pixels high is shown as its frame alone: height 2 at a view scale of 2
        // gives 4 pixels and a frame, height 3 gives 6 and the full text. When writing, the size
        // on screen must not matter, so the vectors are produced in either case.
        if (write || f64(line.height) * ViewScaleX >= 5) {
            SetDrawMode(kRopCopy, colour);
            TextLineToVectors(scale.text->header, line, frame, write ? channel : 0);
        } else {
            SetDrawMode(kRopCopy, colour);
            DrawTextFrameOutline(frame);
        }
        CopyPenMode();
    }
}

// The screen is rebuilt first because the preview is not part of the drawing and has to go on top
// of it.
void RedrawScaleView() {
    RedrawScreen(2);
    ScaleShow();
    ShowScaleMenuValues();
}

// Appends the scale to the current layer's file, ticks first and labels after them. The undo state
// must be saved before the first record is added.
void WriteScaleToDrawing(TScale& scale) {
    SaveUndoState(kUndoCurrentLayer);
    const std::string file = CurrentLayerFile();
    const i16 colour = CurrentLayerColor();
    TScaleTickSink sink;
    sink.colour = colour;
    sink.file = file;
    ScaleGenerateInto(scale, sink);
    // Opened only after the ticks are in, since these are appended by file name and the labels
    // through this channel. An existing file is continued at its end; a missing one is created.
    i32 ch = 0;
    if (FileExistsWild(file)) {
        OpenChannel(file, 1, ch, 2);
        if (ch != 0) SeekChannelEnd(ch);
    } else {
        OpenChannel(file, 2, ch, 2);
    }
    if (ch != 0) {
        DrawScaleTexts(scale, colour, true, ch);
        CloseChannel(ch);
    }
    scale.written = true;
    // The layer's count is taken from the file again, as records were added to it directly.
    LayerRecordCounts[CurrentLayer] = FileRecordCount(file);
    // Ends the workspace: its loop looks at the command once more after the switch.
    CurrentCommand = 9901;
}

void ShowScaleMenuValues() {
    TScaleParams& p = ScaleWork.p;
    // The letters are repaired first because the pictures below are chosen by them.
    RepairScaleLetters(p);
    const bool straight = ScaleWork.kind == kScaleStraight;
    // Entries of the list (0 is the title).
    int e = 1;
    if (straight) {
        SetMenuEntryValue(e++, ScaleNumber(p.length));
        SetMenuEntryValue(e++, ScaleNumber(p.angle));
        SetMenuEntryPicture(e++, p.tickPos == 'O' ? "StrichOben" : p.tickPos == 'U' ? "StrichUnten" : "StrichZentr", 16,
                            16);
    } else {
        SetMenuEntryValue(e++, ScaleNumber(p.radius));
        SetMenuEntryValue(e++, ScaleNumber(p.startAngle));
        SetMenuEntryValue(e++, ScaleNumber(p.endAngle));
        const char t = p.circleTickPos;
        SetMenuEntryPicture(e++, t == 'A' ? "StrichAussen" : t == 'I' ? "StrichInnen" : "StrichKZentr", 16, 16);
    }
    for (const TTickClass& c : p.classes)
        SetMenuEntryValue(e++, c.interval > 0 ? ScaleNumber(c.interval) : std::string());
    if (p.function == 0) SetMenuEntryValue(e, "linear");
    else if (p.function == 1) SetMenuEntryValue(e, "ASin(x)");
    // Counted on separately, so that a function other than 0 or 1 leaves its entry alone without
    // shifting the ones after it.
    ++e;
    SetMenuEntryValue(e++, ScaleNumber(p.textDistance));
    const char o = p.orientation;
    SetMenuEntryPicture(e++,
                        o == 'H'   ? "TextHor"
                        : o == 'V' ? "TextVer"
                        : o == 'K' ? "TextKrs"
                        : o == 'S' ? "TextStrahlenf"
                                   : "TextZentr",
                        16, 16);
    SetMenuEntryPicture(e, p.labelDirection == 'N' ? "TextRichtPos" : "TextRichtNeg", 40, 16);
}

namespace {

// The byte offset being stepped. The stepper's callback receives just the value, so EditScaleValue
// leaves the offset here first.
std::size_t gScaleStepAt = 0;

// A step of a value stepper: the scale drawn with the value.
void ScaleStepPreview(f32 v) {
    // The old value must still be in the block here, or the erasing would miss the lines on
    // screen.
    ScaleErase();
    SetScaleValueAt(ScaleWork.p, gScaleStepAt, v);
    ScaleShow();
}

}  // namespace

// Steps one value with a live preview. The block is copied beforehand because the preview writes
// each step into the working scale. At the end either that copy or the clamped value goes in, and
// the view is rebuilt.
void EditScaleValue(TCommandCode code) {
    const TScaleValueSpec spec = ScaleValueOf(code, ScaleWork.p);
    if (spec.at == 0) return;
    const TScaleParams before = ScaleWork.p;
    const f32 old = ScaleValueAt(ScaleWork.p, spec.at);
    f32 value = old;
    u8 result = 0;
    gScaleStepAt = spec.at;
    StepperDialog(ScaleEntryCaption(code), 4, value, spec.minimum, spec.maximum, spec.step, result, ScaleStepPreview);
    // Esc (or a value that is no number) puts the whole block back.
    if (result == 3 || !std::isfinite(value)) ScaleWork.p = before;
    else SetScaleValueAt(ScaleWork.p, spec.at, std::clamp(value, spec.minimum, spec.maximum));
    RedrawScaleView();
}

// Shows the choices for one letter field and returns the chosen letter, or 0 for a cancel or an
// unknown code. The field itself is left to ChooseScaleOption.
char ScaleOptionMenu(TCommandCode code, char current) {
    struct Entry {
        i16 text;
        const char* icon;
        char letter;
    };
    static constexpr Entry kDirection[] = {{356, "TestGKNeg", 'P'}, {357, "TestGK", 'N'}};
    static constexpr Entry kStraightPos[] = {{360, "StrichOben", 'O'}, {338, "StrichZentr", 'Z'},
                                             {362, "StrichUnten", 'U'}};
    static constexpr Entry kOrientation[] = {{591, "TextHor", 'H'},
                                             {593, "TextVer", 'V'},
                                             {592, "TextKrs", 'K'},
                                             {338, "TextZentr", 'Z'},
                                             {2630, "TextStrahlenf", 'S'}};
    static constexpr Entry kCirclePos[] = {{571, "StrichInnen", 'I'}, {338, "StrichKZentr", 'Z'},
                                           {572, "StrichAussen", 'A'}};
    const Entry* entries = nullptr;
    int n = 0;
    i16 title = 0;
    switch (code) {
    case 1528: entries = kDirection, n = 2, title = kMsgScaleDirectionTitle; break;
    case 1514: entries = kStraightPos, n = 3, title = kMsgScaleTickPosTitle; break;
    case 1515: entries = kOrientation, n = 5, title = kMsgScaleOrientationTitle; break;
    case 1534: entries = kCirclePos, n = 3, title = kMsgScaleTickPosTitle; break;
    default: return 0;
    }
    TMenuList list;
    InitMenuList(list);
    list.Title = MessageText(title, -39);
    for (int i = 0; i < n; ++i) {
        list.Captions[std::size_t(i)] = MessageText(entries[i].text, -39);
        list.Keywords[std::size_t(i)] = entries[i].icon;
        // State 2 marks the entry that is in force now.
        if (entries[i].letter == current) list.States[std::size_t(i)] = 2;
    }
    list.X = CursorPosX;
    // Opens a little above the cursor but not beyond the top of the screen: cursor row 20 gives 0,
    // not -12.
    list.Y = i16(std::max(0, CursorPosY - 32));
    RunMenuList(list);
    // The result counts from 1, the entries from 0.
    if (list.Result < 1 || list.Result > n) return 0;
    return entries[list.Result - 1].letter;
}

void ChooseScaleOption(TCommandCode code) {
    TScaleParams& p = ScaleWork.p;
    char* field = code == 1528 ? &p.labelDirection
                  : code == 1514 ? &p.tickPos
                  : code == 1515 ? &p.orientation
                  : code == 1534 ? &p.circleTickPos
                                 : nullptr;
    if (field == nullptr) return;
    const char chosen = ScaleOptionMenu(code, *field);
    // Nothing is redrawn when the menu was cancelled or the same letter chosen again.
    if (chosen == 0 || chosen == *field) return;
    ScaleErase();
    *field = chosen;
    ScaleShow();
}

void ScaleFunctionMenu() {
    TScaleParams& p = ScaleWork.p;
    TMenuList list;
    InitMenuList(list);
    list.Title = MessageText(kMsgScaleFunctionTitle, -39);
    list.Captions[0] = MessageText(kMsgScaleLinear, -39);
    list.Captions[1] = "Wx = ASin(x/as)";
    list.Keywords[0] = "StrichOben";
    list.Keywords[1] = "StrichSonder";
    if (p.function == 0 || p.function == 1) list.States[std::size_t(p.function)] = 2;
    list.X = CursorPosX;
    list.Y = i16(std::max(0, CursorPosY - 32));
    RunMenuList(list);
    if (list.Result != 1 && list.Result != 2) return;
    // The changes are gathered in a copy, so the working scale still matches the screen when it is
    // erased. Cancelling the count below also drops the change of function.
    TScaleParams next = p;
    if (list.Result == 1) {
        next.function = 0;
    } else {
        next.function = 1;
        const i16 asCount = p.arcsineCount;
        // Brought into the stepper's range first, as the stored count may lie outside it.
        f32 count = f32(std::clamp<i16>(asCount, 1, 9999));
        u8 result = 0;
        StepperDialog(MessageText(kMsgScaleArcsineCount, -39), 4, count, 1, 9999, 1, result);
        if (result == 3 || !std::isfinite(count)) return;
        next.arcsineCount = i16(std::lround(std::clamp(count, 1.0f, 9999.0f)));
    }
    if (next.function == p.function && next.arcsineCount == p.arcsineCount) return;
    ScaleErase();
    p = next;
    ScaleShow();
}

// Returns the chosen shape number or -1 for a cancel. The tick-class window calls this too, from
// its shape field. Caption, icon and hot key all follow the shape number: shape 3 takes message
// 1279 and the key 3.
int TickShapeMenu(u8 current) {
    TMenuList list;
    InitMenuList(list);
    list.Title = MessageText(kMsgTickShapeTitle, -39);
    for (int i = 0; i <= kTickShapeLast; ++i) {
        list.Captions[std::size_t(i)] = MessageText(i16(1276 + i), -39);
        list.Keywords[std::size_t(i)] = kScaleShapeIcons[i];
        list.HotKeys[std::size_t(i)] = char('0' + i);  // the shape's number
    }
    if (current <= kTickShapeLast) list.States[current] = 2;
    list.X = CursorPosX;
    list.Y = i16(std::max(0, CursorPosY - 32));
    RunMenuList(list);
    if (list.Result < 1 || list.Result > kTickShapeLast + 1) return -1;
    return list.Result - 1;
}

// Classes are numbered from 1 here and stored from 0. The edit works on a copy; a false result
// means cancelled or unchanged, and then nothing is drawn.
void TickClassCommand(int n) {
    if (n < 1 || n > 5) return;
    TTickClass c = ScaleWork.p.classes[n - 1];
    if (!EditTickClass(n, c)) return;
    ScaleErase();
    ScaleWork.p.classes[n - 1] = c;
    ScaleShow();
}

namespace {

// The smaller and larger limit are sorted out first because std::clamp requires its lower bound
// not to exceed the upper, and the corners may be stored either way round.
void ScaleClampToLimits(f32& x, f32& y) {
    const f32 ax = LayoutLimits.min.x, bx = LayoutLimits.max.x, ay = LayoutLimits.min.y, by = LayoutLimits.max.y;
    x = std::clamp(x, std::min(ax, bx), std::max(ax, bx));
    y = std::clamp(y, std::min(ay, by), std::max(ay, by));
}

// The placement box at a point (the cursor, clamped into the limits), XOR.
void ScalePlacementBox(f32 px, f32 py) {
    if (!std::isfinite(px) || !std::isfinite(py)) return;
    ScaleClampToLimits(px, py);
    const TScaleParams& p = ScaleWork.p;
    const f64 len = p.classes[0].length;
    f64 corners[4][2];
    if (ScaleWork.kind == kScaleStraight) {
        const f64 L = p.length;
        // With function 1 the scale lies centred on its point, so length 100 runs from -50 to 50;
        // otherwise it runs from 0 to 100.
        const f64 x0 = p.function == 1 ? -L / 2 : 0, x1 = p.function == 1 ? L / 2 : L;
        // The ticks lie below, across or above the line. Length 4 gives -4 to 0 for U, -2 to 2 for
        // Z and 0 to 4 otherwise.
        const f64 y0 = p.tickPos == 'U' ? -len : p.tickPos == 'Z' ? -len / 2 : 0;
        const f64 y1 = p.tickPos == 'U' ? 0 : p.tickPos == 'Z' ? len / 2 : len;
        const f64 a = f64(p.angle) * kDegToRad, c = std::cos(a), s = std::sin(a);
        const f64 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            // Turns the corner by the scale's angle about the placement point and then moves it
            // there.
            corners[i][0] = px + xs[i] * c - ys[i] * s;
            corners[i][1] = py + xs[i] * s + ys[i] * c;
        }
    } else {
        const f64 r = p.radius;
        // Half the side of the square around the circle. Radius 50 and tick length 4 give 54 for
        // outer ticks, 52 for centred ones and 50 for inner ones, which stay within the radius.
        const f64 h = p.circleTickPos == 'A' ? r + len : p.circleTickPos == 'Z' ? r + len / 2 : r;
        const f64 xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = px + xs[i];
            corners[i][1] = py + ys[i];
        }
    }
    SetDrawMode(kRopXor, XorColor);
    // Starts at the last corner, so the four strokes close the box and draw each side once. A side
    // drawn twice would vanish under XOR.
    ViewMoveTo(f32(corners[3][0]), f32(corners[3][1]));
    for (const auto& q : corners) ViewDrawTo(f32(q[0]), f32(q[1]));
    CopyPenMode();
}

}  // namespace

void PlaceScaleWithMouse() {
    TPointInput point{};
    InputPointTracked(MessageText(kMsgScalePlacePrompt, -60), point, ScalePlacementBox);
    // Kind 10 is the one result taken as a placement; with another the scale stays where it was.
    if (point.kind != 10) return;
    f32 x = point.x, y = point.y;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The same clamping as in the preview box, so the scale lands where the box was shown.
    ScaleClampToLimits(x, y);
    ScaleErase();
    ScaleWork.p.x0 = x;
    ScaleWork.p.y0 = y;
    ScaleShow();
}

bool LoadScaleFile(const std::string& name) {
    // Checked before anything changes: a refused file leaves the scale,
    // its labels and HS07.TMP as they were.
    std::string bytes;
    if (!ReadScaleFileBytes(name, bytes) || !ScaleFileBytesValid(bytes)) {
        ShowErrorNumber(kMsgScaleFileBad);
        return false;
    }
    const std::string work = ScaleWorkFileName();
    // The chosen file is first copied to the work file and then read from there, so the session
    // does not work on the user's file.
    if (!CopyScaleFile(name, work)) return false;
    InitScaleTextBuffer(ScaleWork);
    if (!ReadWriteScaleWorkFile(0, ScaleWork)) return false;
    // The loaded scale is not in the drawing yet, so its preview must show again.
    ScaleWork.written = false;
    const u8 kind = ScaleWork.p.kind == 1 ? kScaleStraight : kScaleCircular;
    // The menu is changed only when the file holds the other kind. The return menu has to change
    // with it, or the label loop would come back to the wrong one.
    if (kind != ScaleWork.kind) {
        ScaleWork.kind = kind;
        ScaleReturnMenuSet = kind == kScaleStraight ? kScaleMenuStraight : kScaleMenuCircular;
        SelectMenuWithPicture(ScaleReturnMenuSet, kScalePicture);
    }
    RedrawScaleView();
    return true;
}

void ScaleFileCommand(TCommandCode code) {
    ShortString<255> folder;
    ReadParamRecord(kScaleFolderRecord, &folder, 256);
    // 1525 loads, 1526 saves, and 1527 just chooses the folder: it stores the folder and then
    // matches neither branch at the end.
    const TFileDialogMode mode = code == 1525 ? 0 : code == 1526 ? 1 : 2;
    std::string name;
    if (mode == 2) ShowPrompt(MessageText(kMsgScaleFileTitle, -60));
    SelectFile(folder.Str(), ".SKA", 0, mode, name);
    if (name.empty()) return;
    std::string dir;
    FileNamePart(name, 'D', dir);
    folder = dir;
    WriteParamRecord(kScaleFolderRecord, &folder, 256);
    if (code == 1525) {
        LoadScaleFile(name);
    } else if (code == 1526) {
        // The work file is brought up to date first, since the copy is made from it and not from
        // memory.
        ReadWriteScaleWorkFile(1, ScaleWork);
        CopyScaleFile(ScaleWorkFileName(), name);
    }
}

// Changes the kind and keeps the parameters: both kinds share one block, so each finds its own
// values again after switching back and forth.
void SwitchScaleKind(u8 kind) {
    const i16 set = kind == kScaleStraight ? kScaleMenuStraight : kScaleMenuCircular;
    SelectMenuWithPicture(set, kScalePicture);
    ScaleWork.kind = kind;
    RedrawScreen(2);
    ScaleShow();
    ScaleReturnMenuSet = set;
}

// Sets the session up, runs its command loop and stores the state at the end. The toolbar kind is
// saved on entry and restored on leaving.
void ScaleWorkspace(u8 kind) {
    const u8 toolBar = ToolBarKind;
    ToolBarKind = 2;
    DrawToolBar();
    ScaleWork.kind = kind;
    // The defaults come first, then the stored record over them. If the result is still not valid
    // after the letters are repaired, the whole block falls back to the defaults.
    ScaleWork.p = DefaultScaleParams();
    ScaleReadRecord4(ScaleWork.p);
    RepairScaleLetters(ScaleWork.p);
    if (!ScaleParamsValid(ScaleWork.p)) ScaleWork.p = DefaultScaleParams();
    InitScaleTextBuffer(ScaleWork);
    ReadWriteScaleWorkFile(0, ScaleWork);
    // Set again after the reading, so the kind asked for holds whatever kind the work file
    // contained.
    ScaleWork.kind = kind;
    ScaleWork.written = false;
    gScaleRunning = true;
    ScaleReturnMenuSet = kind == kScaleStraight ? kScaleMenuStraight : kScaleMenuCircular;
    ScaleShow();
    for (;;) {
        ShowScaleMenuValues();
        ReadCommand();
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            RedrawScreen(2);
            ScaleShow();
            // The command that came with a redraw request is dropped; 0 matches no case and the
            // loop goes round again.
            CurrentCommand = 0;
        }
        const TCommandCode c = CurrentCommand;
        if (ScaleLeaving(c)) break;
        switch (c) {
        case 1092: ColourSettingsMenu(); break;
        case 1102: RedrawScaleView(); break;
        case 1105:
        case 1106:
        case 1107:
        case 1111:
            TextViewCommand(c);
            ScaleShow();
            break;
        case 1510: PlaceScaleWithMouse(); break;
        case 1511:
        case 1512:
        case 1513:
        case 1531:
        case 1532:
        case 1533: EditScaleValue(c); break;
        case 1514:
        case 1515:
        case 1528:
        case 1534: ChooseScaleOption(c); break;
        case 1516: ScaleFunctionMenu(); break;
        case 1517:
        case 1518:
        case 1519:
        case 1520:
        // Codes 1517 to 1521 become the class numbers 1 to 5.
        case 1521: TickClassCommand(c - 1516); break;
        case 1525:
        case 1526:
        case 1527: ScaleFileCommand(c); break;
        case 1529: WriteScaleToDrawing(ScaleWork); break;
        case 7926: ChangeCurrentLayer(true); break;
        case 9912: SwitchScaleKind(kScaleStraight); break;
        case 9913: SwitchScaleKind(kScaleCircular); break;
        // The label loop has put up its own menu and drawn its highlights, so the menu of the
        // current kind and a clean preview are restored. The command and redraw request are
        // cleared so that this loop does not act on them.
        case 9914:
            ScaleTextLoop();
            SelectMenuWithPicture(ScaleReturnMenuSet, kScalePicture);
            RedrawScaleView();
            RedrawRequest = 0;
            CurrentCommand = 0;
            break;
        default: break;
        }
        // Checked a second time because a command in the switch can set a leaving code itself, as
        // writing the scale does.
        if (ScaleLeaving(CurrentCommand)) break;
        WaitMouseRelease();
    }
    RedrawScreen(2);
    // Must come before the text buffer is released below, as the labels are written from it.
    ReadWriteScaleWorkFile(1, ScaleWork);
    ScaleWriteRecord4(ScaleWork.p);
    gScaleRunning = false;
    ScaleWork.text.reset();
    ToolBarKind = toolBar;
    RestoreToolBar();
}

// ---- Label lines ------------------------------------------------------------

namespace {

// The selected label line, counted from 0; the helpers below work on it.
int gScaleLine = 0;

// Marks the selected label or covers it in the background colour. Switching off must happen before
// the line, its text or the selection changes, or the marks of the old state would remain on
// screen.
void ScaleHighlight(bool on) {
    if (!ScaleWork.text || ScaleLineCount(ScaleWork) == 0) return;
    TTextLine line = ScaleLayoutLine(ScaleWork.text->lines[gScaleLine]);
    if (TextLineCannotBeLaidOut(line)) return;
    TTextFrame frame{};
    ComputeTextLineFrame(ScaleWork.text->header, line, frame, false, 0, kRopCopy);
    FitLabelToScale(line, frame, ScaleWork.p.orientation, ScaleWork.p.textDistance);
    // Small labels get an XORed frame, which appears with one call and goes with the next. On and
    // off are therefore the same drawing, and the calls must come in pairs.
    if (f64(line.height) * ViewScaleX < 5) {
        SetDrawMode(kRopXor, 12);
        DrawTextFrameOutline(frame);
        CopyPenMode();
        return;
    }
    SetDrawMode(kRopCopy, on ? 12 : ViewBackColor);
    DrawTextFrameOutline(frame);
    SetDrawMode(kRopCopy, on ? 13 : ViewBackColor);
    TextLineToVectors(ScaleWork.text->header, line, frame, 0);
    CopyPenMode();
}

void ScaleShowLineValues() {
    const int count = ScaleLineCount(ScaleWork);
    const TTextLine& l = ScaleWork.text->lines[gScaleLine];
    char buf[24];
    // The line is shown counting from 1: index 2 of 12 lines gives 003/012.
    std::snprintf(buf, sizeof buf, "%03d/%03d", gScaleLine + 1, count);
    SetMenuEntryValue(0, buf);
    SetMenuEntryValue(1, TextLineFontName(l).substr(0, 12));
    SetMenuEntryValue(2, TextModeCaption(u8(l.caseMode)));
    SetMenuEntryValue(3, ScaleNumber(l.height));
    SetMenuEntryValue(4, ScaleNumber(l.widthFactor));
    SetMenuEntryValue(5, ScaleNumber(l.lineWidth));
    SetMenuEntryValue(6, ScaleNumber(l.slant));
    SetMenuEntryValue(7, ScaleNumber(l.spacing));
    ShowPrompt(l.text.Str().substr(0, 100));
}

// Value field of a line for the steppers, with the limits and step.
struct TScaleLineSpec {
    std::size_t field = 0;  // byte offset in the line; 0 none
    f32 minimum = 0, maximum = 0, step = 0;
    char widthMode = 0;
};

// The step grows with the present value: a line width of 250 moves by 5, one of 50 by 1 and one of
// 8 by 0.2. Editing the width factor switches the line to mode V, editing the line width to mode
// B.
TScaleLineSpec ScaleLineSpecOf(TCommandCode code, const TTextLine& l) {
    switch (code) {
    case 1322: return {offsetof(TTextLine, height), 0.1f, 9999.99f, l.height > 10 ? 0.5f : 0.1f, 0};
    case 1324: return {offsetof(TTextLine, widthFactor), -100, 100, std::fabs(l.widthFactor) > 2 ? 0.1f : 0.05f, 'V'};
    case 1325:
        return {offsetof(TTextLine, lineWidth), -9999.999f, 9999.999f,
                std::fabs(l.lineWidth) > 100 ? 5.0f : std::fabs(l.lineWidth) > 10 ? 1.0f : 0.2f, 'B'};
    case 1326: return {offsetof(TTextLine, slant), -50, 50, 0.5f, 0};
    case 1327: return {offsetof(TTextLine, spacing), -100, 100, std::fabs(l.spacing) > 5 ? 0.1f : 0.05f, 0};
    default: return {};
    }
}

void ScaleEditLineText() {
    const int count = ScaleLineCount(ScaleWork);
    for (;;) {
        // Fetched again on each round, since the selection may have moved to another line.
        TTextLine& l = ScaleWork.text->lines[gScaleLine];
        ShortStr text;
        text = l.text.View();
        TFieldResult result = 0;
        ShowPrompt(std::string());
        EditTextField(1, kInputLineRow, 100, 0, text, 15, 0, result);
        // Result 3 leaves the stored text as it was; the other results store what was typed.
        if (result == 3) return;
        ScaleHighlight(false);
        l.text = text.View().substr(0, 100);
        // Results 4 and 7 go to the line before, 5 and 6 to the one after, stopping at the ends.
        // After these four the editing continues; any other result ends it.
        if ((result == 4 || result == 7) && gScaleLine > 0) --gScaleLine;
        else if ((result == 5 || result == 6) && gScaleLine < count - 1) ++gScaleLine;
        ScaleHighlight(true);
        ScaleShowLineValues();
        if (result != 4 && result != 5 && result != 6 && result != 7) return;
    }
}

}  // namespace

namespace {

std::size_t gScaleLineStepAt = 0;
char gScaleLineStepMode = 0;

void ScaleLineStepPreview(f32 v) {
    // The old picture is removed before the value changes, because a new height or width would
    // leave parts of it uncovered.
    ScaleHighlight(false);
    TTextLine& l = ScaleWork.text->lines[gScaleLine];
    if (gScaleLineStepMode != 0) l.widthMode = gScaleLineStepMode;
    std::memcpy(reinterpret_cast<u8*>(&l) + gScaleLineStepAt, &v, 4);
    ScaleHighlight(true);
}

}  // namespace

// Steps one value of the selected line with a live preview. On acceptance, lines without text take
// the value as well, so labels typed later match; lines that have text keep theirs.
void EditScaleLineValue(TCommandCode code) {
    TTextLine& l = ScaleWork.text->lines[gScaleLine];
    const TScaleLineSpec spec = ScaleLineSpecOf(code, l);
    if (spec.field == 0) return;
    const TTextLine before = l;
    f32 value = 0;
    std::memcpy(&value, reinterpret_cast<const u8*>(&l) + spec.field, 4);
    u8 result = 0;
    gScaleLineStepAt = spec.field;
    gScaleLineStepMode = spec.widthMode;
    StepperDialog(ScaleEntryCaption(code), 4, value, spec.minimum, spec.maximum, spec.step, result,
                  ScaleLineStepPreview);
    // Erased while the line still holds the last previewed value, which is the one on screen. Only
    // then is the saved line put back, so that a cancel needs no further work.
    ScaleHighlight(false);
    l = before;
    if (result != 3 && std::isfinite(value)) {
        value = std::clamp(value, spec.minimum, spec.maximum);
        const int count = ScaleLineCount(ScaleWork);
        for (int k = 0; k < count; ++k) {
            TTextLine& o = ScaleWork.text->lines[k];
            if (k != gScaleLine && o.text.Length() != 0) continue;
            if (spec.widthMode != 0) o.widthMode = spec.widthMode;
            std::memcpy(reinterpret_cast<u8*>(&o) + spec.field, &value, 4);
        }
    }
    ScaleHighlight(true);
}

// Takes start and step from the parameter record and stores them there, not in ScaleWork.
// ScaleTextLoop writes the record before its loop and fetches both values back after it, which
// keeps the two in agreement.
bool NumberingDialog() {
    const int count = ScaleLineCount(ScaleWork);
    TScaleParams p;
    ScaleReadRecord4(p);
    i32 start = p.numberStart, step = p.numberStep;
    if (!NumberingWindow(start, step, count)) return false;
    p.numberStart = start;
    p.numberStep = step;
    ScaleWriteRecord4(p);
    ScaleHighlight(false);
    NumberScaleLines(ScaleWork, start, step);
    // The selection itself is the loop counter because ScaleHighlight draws the selected line. It
    // must be set back afterwards, as it ends one past the last line.
    for (gScaleLine = 0; gScaleLine < count; ++gScaleLine) ScaleHighlight(true);
    gScaleLine = 0;
    return true;
}

void ScaleTextCommand(TCommandCode code) {
    const int count = ScaleLineCount(ScaleWork);
    TTextLine& l = ScaleWork.text->lines[gScaleLine];
    switch (code) {
    case 1320: {
        std::string name = TextLineFontName(l);
        ChooseFont(name, l.text.Str());
        // An empty name or one longer than 12 characters leaves the fonts as they are.
        if (name.empty() || name.size() > 12) return;
        ScaleHighlight(false);
        // The selected line and the lines without text take the font, by the same rule as in
        // EditScaleLineValue.
        for (int k = 0; k < count; ++k)
            if (k == gScaleLine || ScaleWork.text->lines[k].text.Length() == 0) ScaleWork.text->lines[k].font = name;
        ScaleHighlight(true);
        break;
    }
    case 1321: {
        u8 mode = u8(l.caseMode);
        if (!BoolButtEin(2, MessageText(kMsgScaleCaseTitle, 16), mode)) return;
        for (int k = 0; k < count; ++k)
            if (k == gScaleLine || ScaleWork.text->lines[k].text.Length() == 0)
                ScaleWork.text->lines[k].caseMode = char(mode);
        break;
    }
    case 1322:
    case 1324:
    case 1325:
    case 1326:
    case 1327: EditScaleLineValue(code); break;
    case 1344:
    case 1347: ScaleEditLineText(); break;
    case 1345:
        if (gScaleLine > 0) {
            ScaleHighlight(false);
            --gScaleLine;
            ScaleHighlight(true);
        }
        break;
    case 1346:
        if (gScaleLine < count - 1) {
            ScaleHighlight(false);
            ++gScaleLine;
            ScaleHighlight(true);
        }
        break;
    case 1523:
        // Gives the other lines the format of the selected one; their texts stay.
        for (int k = 0; k < count; ++k) {
            if (k == gScaleLine) continue;
            TTextLine& o = ScaleWork.text->lines[k];
            o.font = l.font;
            o.caseMode = l.caseMode;
            o.height = l.height;
            o.widthMode = l.widthMode;
            o.widthFactor = l.widthFactor;
            o.lineWidth = l.lineWidth;
            o.slant = l.slant;
            o.spacing = l.spacing;
            o.alignment = l.alignment;
            o.direction = l.direction;
            o.layer = l.layer;
        }
        break;
    case 1524: {
        bool yes = false;
        AskMessage(kMsgScaleDeleteTexts, yes);
        if (!yes) return;
        // Taken off while the text is still there, since an empty line could no longer cover it.
        ScaleHighlight(false);
        for (int k = 0; k < count; ++k) ScaleWork.text->lines[k].text = "";
        break;
    }
    case 1530: NumberingDialog(); break;
    default: break;
    }
}

void ScaleTextLoop() {
    // Checked before anything else: the code below reads the selected line without a test of its
    // own, so at least one must exist.
    if (ScaleLineCount(ScaleWork) < 1) {
        ShowErrorNumber(kMsgScaleNoLabels);
        return;
    }
    // The numbering dialog reads and rewrites the whole block of the record, so the record has to
    // hold the current values first.
    ScaleWriteRecord4(ScaleWork.p);
    SelectMenuWithPicture(kScaleMenuLabels, kScalePicture);
    gScaleLine = 0;
    ScaleHighlight(true);
    for (;;) {
        ScaleShowLineValues();
        ReadCommand();
        if (RedrawRequest != 0) {
            RedrawRequest = 0;
            RedrawScreen(2);
            ScaleShow();
            ScaleHighlight(true);
            CurrentCommand = 0;
        }
        const TCommandCode c = CurrentCommand;
        if (c == 9900 || c == 9997 || c == 9999) break;
        switch (c) {
        case 0: break;
        case 1092: ColourSettingsMenu(); ScaleHighlight(true); break;
        case 1102:
            RedrawScreen(2);
            ScaleShow();
            ScaleHighlight(true);
            break;
        case 1105:
        case 1106:
        case 1107:
        case 1111:
            TextViewCommand(c);
            ScaleShow();
            ScaleHighlight(true);
            break;
        case 7926: ChangeCurrentLayer(true); ScaleHighlight(true); break;
        default: ScaleTextCommand(c); break;
        }
        WaitMouseRelease();
    }
    ScaleHighlight(false);
    TScaleParams stored;
    // Only the two numbering values are taken over, as the dialog changes them in the record
    // alone.
    ScaleReadRecord4(stored);
    ScaleWork.p.numberStart = stored.numberStart;
    ScaleWork.p.numberStep = stored.numberStep;
    // Cleared so that the code that ended the label loop does not also end the workspace around
    // it.
    CurrentCommand = 0;
    RestoreToolBar();
}

// Enters the workspace with a straight scale and restores the menu groups and the icon panel state
// afterwards.
void ScaleWorkspaceCommand() {
    // The values go into the menu list, not the icon panel, meanwhile.
    const u8 panel = PanelEnabled;
    PanelEnabled = 0;
    SetMenuGroups(0);
    SelectMenuWithPicture(kScaleMenuStraight, kScalePicture);
    ScaleWorkspace(kScaleStraight);
    SetMenuGroups(7);
    PanelEnabled = panel;
}

// Brings the module back to its starting state: no text buffer, a default scale and the straight
// menu.
void InitScaleWorkspace() {
    ScaleWork.text.reset();
    ScaleWork = TScale();
    ScaleReturnMenuSet = kScaleMenuStraight;
    gScaleRunning = false;
    gScaleLine = 0;
}

}  // namespace quor
