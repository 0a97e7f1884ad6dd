/*
 * Lets the user pick one of seven trochoidal or spiral milling forms from a menu, asks for its
 * values and writes the resulting path into a layer. TrochoidalMillingCommand scans the selection
 * once and loops over the menu; a form entry goes through TrochFormDialog, which loads the stored
 * settings, shows the fields, saves the answers and hands them to TrochRunForm. That function
 * checks the tool, saves an undo state and opens the path block in which TrochRunKernel calls the
 * geometry kernels. Dialogs and menu loop share gTrochMenuResult, the kernels report through
 * CamError, and the contours travel in the selection work file. Settings are clamped on loading
 * and again when fields are stored, so the kernels get values within the dialog limits.
 */
#include "clearing/TrochoidMillingCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "clearing/TrochoidMilling.h"
#include "cycles/LayerPathBlocks.h"
#include "cycles/TrochoidLoops.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionCommands.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamErrors.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// The kernels read their contours from this file by its fixed name, so nothing may replace its
// content between the menu scan and the kernel call.
const std::string kTrochSelection = "VekAR1.TMP";
const std::string kTrochParkedSelection = "VekArTro.TMP";
constexpr const char* kTrochMenuPicture = "WirbelTeil.gif";
constexpr i16 kTrochMenuPictureWidth = 102, kTrochMenuPictureHeight = 111;
constexpr i16 kTrochPlacement = 5;
constexpr u8 kTrochAccepted = 8, kTrochCancelled = 3;
constexpr TUndoParts kTrochUndoParts = kUndoSelection | kUndoAllLayers | kUndoTextStore;
constexpr i16 kTrochRedrawMode = 2;
constexpr u8 kTrochToolMask = 31;

// The menu result of the running command (entry, or 99 after a cancel).
i16 gTrochMenuResult = 0;

using TTrochFields = std::array<TParamField, kParamOutputRecord>;

// The form decides which fields are asked, which orientation is forced and which kernel runs. The
// value is not stored or turned into a number, so the order of the names carries no meaning; a new
// form needs a case in each switch over this type.
enum class TTrochForm { Track, Channel, BreakOut, Contour, Pocket, SpiralContour, SpiralPocket };

std::string TrochText(i16 n) { return MessageText(n, -39); }

std::string TrochTitle(i16 n) { return "Umek " + TrochText(n) + MessageTextIndented(kMsgTrochTitle, 29); }

// A list entry right-aligned in 8 characters.
std::string TrochEntry8(const std::string& text) {
    // Cutting to 8 first keeps the subtraction below from going under zero. Trailing blanks are
    // dropped so that they do not count as text: "Kreis   " becomes "   Kreis".
    std::string t = text.substr(0, 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return std::string(8 - t.size(), ' ') + t;
}

void TrochPicture(TParamField& f, const char* name, i16 w, i16 h) {
    f.PictureName = name;
    f.PictureWidth = w;
    f.PictureHeight = h;
}

// NaN has to be caught before std::clamp, whose comparisons would let it through unchanged.
// Infinity also takes the fallback instead of the nearer limit, while a finite value out of range
// moves to the limit.
f32 TrochClampReal(f32 v, f32 lo, f32 hi, f32 fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

// The limits callers pass must fit 16 bits, since the result is narrowed after clamping.
i16 TrochClampWhole(i32 v, i32 lo, i32 hi) { return i16(std::clamp(v, lo, hi)); }

// Anything other than the yes letter counts as no, so a damaged stored character cannot reach a
// comparison as a third state.
char TrochClampYesNo(char c) { return c == kTrochoidYes ? kTrochoidYes : kTrochoidNo; }

// Fields hold reals even for whole numbers, hence the rounding. A value that is not finite becomes
// 0, which the callers' clamps turn into the lowest valid choice, such as slot 0 or list entry 1.
i16 TrochWhole(f32 v) { return i16(std::lround(std::isfinite(v) ? v : 0.0f)); }

f32 TrochYes(char c) { return c == kTrochoidYes ? 1.0f : 0.0f; }

// The two parameter records are read, changed and written as a pair, so a dialog that asks for a
// few values hands the others back unchanged.
struct TTrochState {
    TCamCycleParams cycle{};
    TCycleExtraSettings extra{};
};

TTrochState TrochRead() {
    TTrochState s;
    ReadTrochoidSettings(s.cycle, s.extra);
    return s;
}

void TrochWrite(const TTrochState& s) { WriteTrochoidSettings(s.cycle, s.extra); }

// Fields 1 and 2 of every form: the tool slot and the layer.
void TrochCommonFields(TTrochFields& f, const TTrochState& s, const char* toolPicture, i16 pw, i16 ph) {
    TrochoidToolAndLayerFields(f, s.cycle.toolSlot, s.cycle.targetLayer, toolPicture, pw, ph);
}

void TrochYesNoField(TParamField& f, i16 label, char value, const char* picture, i16 pw, i16 ph) {
    TrochoidYesNoField(f, TrochText(label), value, picture, pw, ph);
}

// The field value runs from 1 to 4 while the entries are indexed from 0. The four names are taken
// from consecutive message numbers, so those messages must stay together and in the order of the
// loop forms.
void TrochFormField(TParamField& f, const TTrochState& s) {
    SetParamField(f, TrochText(kMsgTrochLoopForm), s.extra.loopForm, 'A', 1, 4, 8, 0);
    NewPopupList(f.List);
    for (int k = 0; k < 4; ++k) f.List->Entries[std::size_t(k)] = TrochEntry8(TrochText(i16(kMsgTrochFormFirst + k)));
    TrochPicture(f, "UmekWirbelform.GIF", 280, 118);
}

void TrochListField(TParamField& f, const std::string& label, i16 value, std::initializer_list<std::string> entries,
                    const char* picture, i16 pw, i16 ph) {
    TrochoidListField(f, label, value, entries, picture, pw, ph);
}

// Where each value of a form sits in its fields (-1: not asked).
struct TTrochLayout {
    int helix = -1, pass = -1, corner = -1, strategy = -1, form = -1, width = -1, pitch = -1, kind = -1;
    // Starts at 2 because tool and layer occupy fields 0 and 1 in all forms.
    int count = 2;
};

// Fills the fields in the order they are shown and notes the position of each optional one;
// TrochStoreForm needs the same layout to read the answers. For the pocket this gives helix 2,
// contour pass 3, corner 4, strategy 5, loop form 6 and a count of 7.
TTrochLayout TrochFillForm(TTrochForm form, TTrochFields& f, const TTrochState& s) {
    TTrochLayout l;
    // Hands out the next free field; count is thereby both the next index and the number of fields
    // given to the dialog.
    const auto next = [&l] { return l.count++; };
    switch (form) {
    case TTrochForm::Track:
        TrochCommonFields(f, s, "UmekWirbelstrecke.GIF", 280, 132);
        break;
    case TTrochForm::Channel:
        TrochCommonFields(f, s, "UmekWirbelkanal.GIF", 280, 120);
        l.width = next();
        SetParamField(f[std::size_t(l.width)], TrochText(kMsgTrochChannelWidth), s.cycle.channelWidth, 'S', 2, 200, 8,
                      3);
        TrochPicture(f[std::size_t(l.width)], "UmekWirbelkanalBreite.GIF", 280, 130);
        break;
    case TTrochForm::BreakOut: TrochCommonFields(f, s, "UmekWirbelAusbruch.GIF", 270, 140); break;
    case TTrochForm::Contour: TrochCommonFields(f, s, "UmekWirbelUmfaesung.GIF", 250, 142); break;
    case TTrochForm::Pocket: TrochCommonFields(f, s, "UmekWirbelTasche.GIF", 272, 145); break;
    case TTrochForm::SpiralContour:
        TrochCommonFields(f, s, "UmekWirbelSpiralum.GIF", 280, 97);
        l.pitch = next();
        SetParamField(f[std::size_t(l.pitch)], TrochText(kMsgTrochSpiralPitch), s.cycle.spiralPitch, 'S', 0.1f, 10, 8,
                      3);
        TrochPicture(f[std::size_t(l.pitch)], "CAM_VerSteigung.GIF", 280, 140);
        // The spiral contour has no start helix, contour pass or loop form to ask for, so it ends
        // with three fields.
        return l;
    case TTrochForm::SpiralPocket: TrochCommonFields(f, s, "UmekSpiraltasche.GIF", 276, 145); break;
    }
    l.helix = next();
    TrochYesNoField(f[std::size_t(l.helix)], kMsgTrochStartHelix, s.extra.startHelix, "CAM_StartSpirale.GIF", 280, 142);
    if (form == TTrochForm::BreakOut || form == TTrochForm::Contour || form == TTrochForm::Pocket ||
        form == TTrochForm::SpiralPocket) {
        l.pass = next();
        TrochYesNoField(f[std::size_t(l.pass)], kMsgTrochContourPass, s.extra.contourPass, "CAM_KontOffs.GIF", 159, 142);
    }
    if (form == TTrochForm::BreakOut || form == TTrochForm::Pocket) {
        l.corner = next();
        TrochYesNoField(f[std::size_t(l.corner)], kMsgTrochCornerFinish, s.extra.cornerFinishing,
                        "UmekSchlichtEcke.GIF", 280, 118);
    }
    if (form == TTrochForm::Pocket) {
        l.strategy = next();
        // The stored strategy is the position in this list, from 1 to 6. Reordering the entries
        // would change the meaning of saved settings.
        TrochListField(f[std::size_t(l.strategy)], TrochText(kMsgTrochStrategy), s.cycle.areaClearing,
                       {" iZeilen", TrochText(kMsgTrochLines2), "iBahnPRa", "iBahnPDm", "iKontSp.", "iKreisSp"},
                       "UmekAbraeumverf6.GIF", 248, 101);
    }
    if (form == TTrochForm::SpiralPocket) {
        l.kind = next();
        TrochListField(f[std::size_t(l.kind)], TrochText(kMsgTrochMethod) + ":", s.cycle.spiralKind,
                       {"iKontSp.", "iKreisSp"}, "UmekAbraeumverf2.GIF", 280, 81);
        // Leaves before the loop form is asked, as the spiral pocket kernel takes none.
        return l;
    }
    l.form = next();
    TrochFormField(f[std::size_t(l.form)], s);
    return l;
}

// Copies the answers back through the layout. A position of -1 leaves the setting as it was read,
// so running one form keeps the values that belong to the others. The limits repeat those of the
// fields and of ClampTrochoidSettings and must be changed together with them.
void TrochStoreForm(const TTrochLayout& l, const TTrochFields& f, TTrochState& s) {
    s.cycle.toolSlot = TrochClampWhole(TrochWhole(f[0].Value), 0, 199);
    s.cycle.targetLayer = TrochClampWhole(TrochWhole(f[1].Value), 0, LayerCount);
    const auto at = [&f](int i) { return f[std::size_t(i)].Value; };
    if (l.helix >= 0) s.extra.startHelix = TrochoidYesNo(at(l.helix));
    if (l.pass >= 0) s.extra.contourPass = TrochoidYesNo(at(l.pass));
    if (l.corner >= 0) s.extra.cornerFinishing = TrochoidYesNo(at(l.corner));
    if (l.strategy >= 0) s.cycle.areaClearing = TrochClampWhole(TrochWhole(at(l.strategy)), 1, 6);
    if (l.kind >= 0) s.cycle.spiralKind = TrochClampWhole(TrochWhole(at(l.kind)), 1, 2);
    if (l.form >= 0) s.extra.loopForm = TrochClampWhole(TrochWhole(at(l.form)), 1, 4);
    if (l.width >= 0) s.cycle.channelWidth = TrochClampReal(at(l.width), 2, 200, 8.0f);
    if (l.pitch >= 0) s.cycle.spiralPitch = TrochClampReal(at(l.pitch), 0.1f, 10, 1.0f);
}

i16 TrochFormTitle(TTrochForm form) {
    switch (form) {
    case TTrochForm::Track: return kMsgTrochTrack;
    case TTrochForm::Channel: return kMsgTrochChannel;
    case TTrochForm::BreakOut: return kMsgTrochBreakOut;
    case TTrochForm::Contour: return kMsgTrochContour;
    case TTrochForm::Pocket: return kMsgTrochPocket;
    case TTrochForm::SpiralContour: return kMsgTrochSpiralContour;
    case TTrochForm::SpiralPocket: return kMsgTrochSpiralPocket;
    }
    // Reached only by a value outside the named forms.
    return kMsgTrochTrack;
}

// The form's kernel between the path block's opening and closing.
void TrochRunKernel(TTrochForm form, const TTrochState& s, TCamCycleParams work, const TToolRecord& tool,
                    const std::string& file, i16 colour, f32 channelRadius, TExtent2D& extent) {
    // w is the offset at which the contour pass runs, and the loop radius and both pitches are
    // scaled from it. With w = 5, a horizontal pitch of 50 percent gives 2.5 and a vertical pitch
    // of 20 percent gives 1.
    const f32 w = tool.FrS, depth = tool.FEt;
    const f32 k = s.extra.loopRadiusFactor;
    const f32 hpitch = w * s.extra.horizontalPitch / 100.0f, vpitch = w * s.extra.verticalPitch / 100.0f;
    // Direction 1 is counter-clockwise; the other permitted value, 2, is clockwise.
    const bool ccw = s.extra.loopDirection == 1;
    const char helix = s.extra.startHelix;
    const i32 loopForm = s.extra.loopForm;
    TTrochoidFeed feed;
    // Replaces the default start feed with that of the tool. Only the break-out, contour and
    // pocket kernel receives this record.
    feed.feed = tool.VXY;
    feed.depth = depth;
    switch (form) {
    case TTrochForm::Track: LoopsAlongSelection(ccw, loopForm, helix, colour, extent, file, depth, vpitch, hpitch, k * w); break;
    case TTrochForm::Channel:
        // The channel takes the radius that CheckChannelWidth derived from the width; the radius
        // factor k plays no part here.
        LoopsAlongSelection(ccw, loopForm, helix, colour, extent, file, depth, vpitch, hpitch, channelRadius);
        // An error left by the loops also suppresses the wall pass and the growth of the extent.
        if (CamError == 0) {
            // The wall pass at W/2 - w lies the finishing offset beyond the loops.
            const f32 wall = s.cycle.channelWidth / 2.0f - w;
            SweptOutlineOfPaths(kTrochSelection, file, colour, wall);
            // With a width of 20, w = 5 and a finishing offset of 10 percent, the wall pass lies 5
            // from the centre line and the loops reach 4.5, so beyond is 0.5. The lower bound of 0
            // keeps rounding from shrinking the extent when the finishing offset is 0.
            const f32 beyond = std::max(0.0f, wall - channelRadius);
            // The loops kernel sets the extent to that of its loops, so the wall pass beyond them
            // has to be added on all four sides.
            extent.min.x -= beyond;
            extent.min.y -= beyond;
            extent.max.x += beyond;
            extent.max.y += beyond;
        }
        break;
    case TTrochForm::BreakOut:
    case TTrochForm::Contour:
    case TTrochForm::Pocket: {
        // Distance of the loop centres from the contour. Adding the loop radius to w keeps the
        // loops off the contour pass by the finishing offset: w = 5, k = 1.5 and 10 percent give 5
        // + 7.5 + 0.5 = 13, and the loops come as near as 13 - 7.5 = 5.5, which is 0.5 short of
        // the pass at 5.
        const f32 f = w + k * w + w * s.extra.finishOffset / 100.0f;
        // The contour form does not ask for corner finishing, so a yes saved by another form must
        // not take effect here.
        const char corner = form == TTrochForm::Contour ? kTrochoidNo : s.extra.cornerFinishing;
        TrochoidAroundContours(work, s.extra.contourPass, corner, extent, colour, file, helix, loopForm, depth, vpitch,
                               ccw, hpitch, k * w, f, w, feed);
        break;
    }
    // Uses the spiral pitch as entered, as a length per turn, and not vpitch, which is a
    // percentage of w.
    case TTrochForm::SpiralContour: SpiralContourKernel(work, file, extent, depth, s.cycle.spiralPitch, w); break;
    case TTrochForm::SpiralPocket:
        SpiralPocketKernel(work, s.extra.contourPass, s.cycle.spiralKind, extent, file, helix, depth, vpitch, w);
        break;
    }
}

// Runs a form after OK: the tool check, the undo level, the path block with
// the kernel's records, the error report.
void TrochRunForm(TTrochForm form, const TTrochState& s) {
    // A copy takes the forced values, so the settings in s stay as the user chose them.
    // Orientation is 1 for the two contour forms and 2 for break-out and both pockets. Only the
    // pocket keeps its clearing strategy; the other closed-contour forms set 0, which lies outside
    // the strategies 1 to 6. Track and channel pass nothing from this copy to their kernel.
    TCamCycleParams work = s.cycle;
    switch (form) {
    case TTrochForm::BreakOut: work.orientation = 2; work.areaClearing = 0; break;
    case TTrochForm::Contour: work.orientation = 1; work.areaClearing = 0; break;
    case TTrochForm::Pocket: work.orientation = 2; break;
    case TTrochForm::SpiralContour: work.orientation = 1; work.areaClearing = 0; break;
    case TTrochForm::SpiralPocket: work.orientation = 2; work.areaClearing = 0; break;
    default: break;
    }
    TToolRecord tool{};
    GetTool(tool, s.cycle.toolSlot);
    // Tool and channel width are checked before the undo state is saved, so a refused form leaves
    // neither an undo level nor a path block behind.
    if (!CheckToolWithMessage(tool, kTrochToolMask)) return;
    // Stays 0 for the other forms, whose kernels do not receive it.
    f32 channelRadius = 0.0f;
    if (form == TTrochForm::Channel &&
        !CheckChannelWidth(s.cycle.channelWidth, tool.FrS, s.extra.finishOffset, channelRadius))
        return;
    SaveUndoState(kTrochUndoParts);
    const i16 layer = s.cycle.targetLayer;
    WriteLayerPathBlock(layer, tool, s.cycle.storeWithTool == kTrochoidYes, kPathKindClearing,
                        [&](const std::string& file, TExtent2D& extent) {
                            // The closed-contour kernels leave their corrected contours in the
                            // selection file: the user's selection is parked and put back.
                            const bool parks = form != TTrochForm::Track && form != TTrochForm::Channel;
                            if (parks) CopyFileBlocks(kTrochSelection, kTrochParkedSelection, false);
                            TrochRunKernel(form, s, work, tool, file, i16(LayerColor(layer)), channelRadius, extent);
                            if (parks) {
                                // Runs whatever CamError holds, so a failed kernel also gives the
                                // selection back. The parked copy may be erased only after this.
                                CopyFileBlocks(kTrochParkedSelection, kTrochSelection, false);
                                EraseIfExists(kTrochParkedSelection);
                            }
                        });
    // Reported once the path block has been written, then cleared: a value left over could make
    // the next channel run skip its wall pass, which depends on CamError being 0.
    if (CamError > 0) {
        ReportCamError();
        CamError = 0;
    }
    if (form != TTrochForm::Track && form != TTrochForm::Channel) RedrawScreen(kTrochRedrawMode);
}

// Repeats until the user accepts or cancels. Accepting saves the settings before the form runs, so
// they are kept even when the tool or the channel width is then refused. Cancelling saves nothing
// and sets the menu result that makes the command show its menu again.
void TrochFormDialog(TTrochForm form) {
    for (;;) {
        TTrochState s = TrochRead();
        TTrochFields f{};
        const TTrochLayout l = TrochFillForm(form, f, s);
        u8 result = 0;
        ParamDialog(TrochTitle(TrochFormTitle(form)), f, l.count, kTrochPlacement, 0, result);
        if (result == kTrochCancelled) {
            gTrochMenuResult = kTrochoidMenuAgain;
            return;
        }
        // Any other result starts over from the stored settings, dropping what was typed.
        if (result != kTrochAccepted) continue;
        TrochStoreForm(l, f, s);
        TrochWrite(s);
        TrochRunForm(form, s);
        return;
    }
}

}  // namespace

// Gives state 1 to the entries the selection allows and 3 to the others; bit 1 of flags stands for
// closed contours and bit 4 for open ones. Break-out, contour and pocket need a single closed
// contour, the two spirals a closed one, track and channel either kind, and the settings entry has
// no condition. For flags 5 with single 1, flags is neither exactly 1 nor 4, so the states are 1,
// 1, 3, 3, 3, 1, 1, 1.
std::array<i16, kTrochoidMenuEntries> TrochoidMenuStates(i32 flags, i32 single) {
    const bool oneContour = (single == 1 && (flags == 1 || flags == 4)) || (single == 2 && (flags == 2 || flags == 4));
    const bool closed = (flags & 1) != 0, open = (flags & 4) != 0;
    const auto st = [](bool on) { return i16(on ? 1 : 3); };
    return {st(closed || open), st(closed || open), st(oneContour && closed), st(oneContour && closed),
            st(oneContour && closed), st(closed), st(closed), 1};
}

// Captions, keywords and states are parallel lists. Their order must also match the case numbers
// in TrochoidalMillingCommand, where entry n stands at index n - 1 here.
void BuildTrochoidMenu(TMenuList& list, i32 flags, i32 single) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = "Umek Swirl  " + MessageTextIndented(kMsgTrochTitle, 29);
    const std::array<std::string, kTrochoidMenuEntries> captions = {
        "Umek " + TrochText(kMsgTrochTrack),       "Umek " + TrochText(kMsgTrochChannel),
        "Umek " + TrochText(kMsgTrochBreakOut),    "Umek " + TrochText(kMsgTrochContour),
        "Umek " + TrochText(kMsgTrochPocket),      "Umek " + TrochText(kMsgTrochSpiralContour),
        "Umek " + TrochText(kMsgTrochSpiralPocket), "Umek " + TrochText(kMsgTrochSettings)};
    static constexpr const char* kKeywords[kTrochoidMenuEntries] = {
        "_WIRBELFRAESEN", "_WIRBELFRAESEN", "AusbrIn", "AusbrAu", "Tasche", "_Spiraltasche", "_Spiraltasche",
        "Parameter"};
    const std::array<i16, kTrochoidMenuEntries> states = TrochoidMenuStates(flags, single);
    for (int k = 0; k < kTrochoidMenuEntries; ++k) {
        list.Captions[std::size_t(k)] = captions[std::size_t(k)];
        list.Keywords[std::size_t(k)] = kKeywords[k];
        list.States[std::size_t(k)] = states[std::size_t(k)];
    }
    list.Result = 1;
}

// The records are read as raw bytes and may hold values outside the ranges, so clamping has to
// follow before anyone uses them. As the structures are stored by their size in memory, a change
// to their members changes the meaning of records already saved.
void ReadTrochoidSettings(TCamCycleParams& cycle, TCycleExtraSettings& extra) {
    ReadParamRecord(kTrochoidExtraRecord, &extra, i32(sizeof extra));
    ReadParamRecord(32, &cycle, i32(sizeof cycle));
    ClampTrochoidSettings(cycle, extra);
}

void WriteTrochoidSettings(const TCamCycleParams& cycle, const TCycleExtraSettings& extra) {
    WriteParamRecord(kTrochoidExtraRecord, &extra, i32(sizeof extra));
    WriteParamRecord(32, &cycle, i32(sizeof cycle));
}

// Reverse of TrochYes. The exact comparison works because 1 is represented exactly; every other
// value, NaN included, counts as no.
char TrochoidYesNo(f32 value) { return value == 1.0f ? kTrochoidYes : kTrochoidNo; }

// Brings loaded settings into the ranges the dialogs offer, with a default for reals that are not
// finite. Overlap 120 becomes 90, while a NaN overlap becomes 20.
void ClampTrochoidSettings(TCamCycleParams& c, TCycleExtraSettings& e) {
    c.toolSlot = TrochClampWhole(c.toolSlot, 0, 199);
    c.targetLayer = TrochClampWhole(c.targetLayer, 0, LayerCount);
    // The strategy 0 that TrochRunForm uses exists only in its working copy; a stored 0 is raised
    // to 1 here.
    c.areaClearing = TrochClampWhole(c.areaClearing, 1, 6);
    c.spiralKind = TrochClampWhole(c.spiralKind, 1, 2);
    // An unknown code falls back to 1 instead of the nearest value: 7 becomes 1, where a clamp
    // would give 2.
    if (c.sideCode != 1 && c.sideCode != 2) c.sideCode = 1;
    c.lineAngle = TrochClampReal(c.lineAngle, -180, 180, 0.0f);
    c.overlap = TrochClampReal(c.overlap, 0, 90, 20.0f);
    c.roundingAngle = TrochClampReal(c.roundingAngle, 5, 180, 20.0f);
    c.storeWithTool = TrochClampYesNo(c.storeWithTool);
    c.convFeedPercent = TrochClampReal(c.convFeedPercent, 0, 100, 100.0f);
    c.circleLinks = TrochClampYesNo(c.circleLinks);
    c.channelWidth = TrochClampReal(c.channelWidth, 2, 200, 8.0f);
    c.spiralPitch = TrochClampReal(c.spiralPitch, 0.1f, 10, 1.0f);
    e.loopDirection = u8(std::clamp<int>(e.loopDirection, 1, 2));
    e.finishOffset = TrochClampReal(e.finishOffset, 0, 100, 10.0f);
    e.loopRadiusFactor = TrochClampReal(e.loopRadiusFactor, 0.5f, 100, 1.5f);
    e.horizontalPitch = TrochClampReal(e.horizontalPitch, 5, 100, 50.0f);
    e.verticalPitch = TrochClampReal(e.verticalPitch, 5, 100, 20.0f);
    e.startHelix = TrochClampYesNo(e.startHelix);
    e.contourPass = TrochClampYesNo(e.contourPass);
    e.cornerFinishing = TrochClampYesNo(e.cornerFinishing);
    e.loopForm = TrochClampWhole(e.loopForm, 1, 4);
}

// Solves width = 2 * (radius + w + w * s / 100) for the radius, s being the finishing offset in
// percent. Both results are set even when the width is refused, because the message needs
// minWidth; the radius may then be negative and must not be used.
bool ChannelLoopRadius(f32 width, f32 w, f32 s, f32& radius, f32& minWidth) {
    radius = (width - 2.0f * w - 2.0f * w * s / 100.0f) / 2.0f;
    // The smallest loop is 15 percent of w but at least 0.5. For w = 4 and s = 10 it is 0.6, so
    // the narrowest channel is 2 * (0.6 + 4 + 0.4) + 0.001 = 10.001 and a width of 8 is refused.
    // For w = 3 the floor of 0.5 applies, the limit is 7.601 and 8 passes.
    const f32 rMin = std::max(0.15f * w, 0.5f);
    minWidth = 2.0f * (rMin + w + w * s / 100.0f) + 0.001f;
    // The width at which R reaches its minimum exactly is refused with the
    // minimum that the box shows (+ 0.001), so box and check agree.
    return std::isfinite(radius) && std::isfinite(width) && width >= minWidth;
}

// On refusal, tells the user the smallest permitted width. Three decimals are needed to show the
// added 0.001; with fewer, typing the displayed width could be refused again.
bool CheckChannelWidth(f32 width, f32 w, f32 s, f32& radius) {
    f32 minWidth = 0.0f;
    if (ChannelLoopRadius(width, w, s, radius, minWidth)) return true;
    ShowInfo(TrochText(kMsgTrochNarrow) + "\n" + TrochText(kMsgTrochNarrow2) + "\n" + TrochText(kMsgTrochNarrow3) +
             "\n" + FormatReal(0, 3, minWidth) + "mm " + TrochText(kMsgTrochWidthTail));
    return false;
}

// The entry points differ only in the form they pass on; TrochFormDialog does the work.
void TrochoidTrackDialog() { TrochFormDialog(TTrochForm::Track); }
void TrochoidChannelDialog() { TrochFormDialog(TTrochForm::Channel); }
void TrochoidBreakOutDialog() { TrochFormDialog(TTrochForm::BreakOut); }
void TrochoidContourDialog() { TrochFormDialog(TTrochForm::Contour); }
void TrochoidPocketDialog() { TrochFormDialog(TTrochForm::Pocket); }
void SpiralContourDialog() { TrochFormDialog(TTrochForm::SpiralContour); }
void SpiralPocketDialog() { TrochFormDialog(TTrochForm::SpiralPocket); }

// Edits the shared settings and returns true once they are saved, false on cancel with nothing
// written. extended adds the fields for convFeedPercent and circleLinks: 11 fields instead of 9.
// Positions after the first of them shift, which is why each index is kept in a variable.
bool RunTrochoidSettingsDialog(const std::string& title, bool extended) {
    for (;;) {
        TTrochState s = TrochRead();
        TTrochFields f{};
        int n = 0;
        // Fills field n, advances n and returns the index used, so the order of these calls is the
        // order in the dialog.
        const auto real = [&f, &n](i16 label, f32 value, f32 lo, f32 hi, const char* picture, i16 pw, i16 ph) {
            SetParamField(f[std::size_t(n)], TrochText(label), value, 'S', lo, hi, 8, 3);
            TrochPicture(f[std::size_t(n)], picture, pw, ph);
            return n++;
        };
        // This must remain the first field, as its answer is read back from the fixed index 0.
        TrochListField(f[std::size_t(n++)], TrochText(kMsgTrochDirection), s.extra.loopDirection,
                       {MessageText(kMsgTrochClimb, -8), MessageText(kMsgTrochConventional, -8)},
                       "CAM_MitlGegenl_200x93.GIF", 200, 93);
        const int rounding = real(kMsgTrochRounding, s.cycle.roundingAngle, 5, 180, "CAM_AbrundWink.GIF", 200, 141);
        const int store = n++;
        TrochYesNoField(f[std::size_t(store)], kMsgTrochStoreTool, s.cycle.storeWithTool, "CAM_SpeichMitWZ.GIF", 200, 107);
        // The octal escape ends after three digits. A hexadecimal one would also take in the
        // following "be", which are hexadecimal digits, and spoil the file name.
        const int overlap = real(kMsgTrochOverlap, s.cycle.overlap, 0, 90, "CAM_\334berlapp.GIF", 200, 141);
        const int hatch = real(kMsgTrochHatchAngle, s.cycle.lineAngle, -180, 180, "CAM_SchraffWink.GIF", 200, 142);
        const int finish = real(kMsgTrochFinishOffset, s.extra.finishOffset, 0, 100, "CAM_SchlichtOffset.GIF", 248, 142);
        const int conv = extended ? real(kMsgTrochConvFeed, s.cycle.convFeedPercent, 0, 100, "UmekVorsGegenl.GIF", 331, 140)
                                  : -1;
        const int factor = real(kMsgTrochRadiusFactor, s.extra.loopRadiusFactor, 0.5f, 100, "CAM_SpiralRadius.GIF", 217, 140);
        const int hpitch = real(kMsgTrochHPitch, s.extra.horizontalPitch, 5, 100, "CAM_HorizSteigung.GIF", 217, 140);
        const int vpitch = real(kMsgTrochVPitch, s.extra.verticalPitch, 5, 100, "CAM_VerSteigung.GIF", 280, 140);
        // -1 marks a field that was not asked; its setting is then left untouched when the answers
        // are stored.
        const int links = extended ? n++ : -1;
        if (extended)
            TrochYesNoField(f[std::size_t(links)], kMsgTrochCircleLinks, s.cycle.circleLinks, "UmekKreisVerb.GIF", 330, 120);
        u8 result = 0;
        ParamDialog(title, f, n, kTrochPlacement, 0, result);
        if (result == kTrochCancelled) return false;
        if (result != kTrochAccepted) continue;
        const auto at = [&f](int i) { return f[std::size_t(i)].Value; };
        s.extra.loopDirection = u8(std::clamp<int>(TrochWhole(at(0)), 1, 2));
        s.cycle.roundingAngle = TrochClampReal(at(rounding), 5, 180, 20.0f);
        s.cycle.storeWithTool = TrochoidYesNo(at(store));
        s.cycle.overlap = TrochClampReal(at(overlap), 0, 90, 20.0f);
        s.cycle.lineAngle = TrochClampReal(at(hatch), -180, 180, 0.0f);
        s.extra.finishOffset = TrochClampReal(at(finish), 0, 100, 10.0f);
        if (conv >= 0) s.cycle.convFeedPercent = TrochClampReal(at(conv), 0, 100, 100.0f);
        s.extra.loopRadiusFactor = TrochClampReal(at(factor), 0.5f, 100, 1.5f);
        s.extra.horizontalPitch = TrochClampReal(at(hpitch), 5, 100, 50.0f);
        s.extra.verticalPitch = TrochClampReal(at(vpitch), 5, 100, 20.0f);
        if (links >= 0) s.cycle.circleLinks = TrochoidYesNo(at(links));
        TrochWrite(s);
        return true;
    }
}

// After OK the menu result is still that of the settings entry, which ends the menu loop;
// cancelling shows the menu again.
void TrochoidSettingsDialog() {
    if (!RunTrochoidSettingsDialog(TrochTitle(kMsgTrochSettings), true)) gTrochMenuResult = kTrochoidMenuAgain;
}

// Needs room for at least two fields. TrochStoreForm reads the tool from index 0 and the layer
// from index 1, so these places are fixed.
void TrochoidToolAndLayerFields(std::span<TParamField> f, i16 slot, i16 layer, const char* toolPicture, i16 pw,
                                i16 ph) {
    SetParamField(f[0], TrochText(kMsgTrochTool), slot, 'W', 0, 199, 8, 0);
    f[0].ToolFlags = 1;
    TrochPicture(f[0], toolPicture, pw, ph);
    SetParamField(f[1], TrochText(kMsgTrochLayer), layer, 'L', 0, f32(LayerCount), 8, 0);
    TrochPicture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
}

void TrochoidYesNoField(TParamField& f, const std::string& label, char value, const char* picture, i16 pw, i16 ph) {
    SetParamField(f, label, TrochYes(value), 'B', 0, 1, 5, 0);
    TrochPicture(f, picture, pw, ph);
}

// Values count from 1, and the upper limit follows the number of entries given. The popup list has
// to be set up before the entries are written into it.
void TrochoidListField(TParamField& f, const std::string& label, i16 value, std::initializer_list<std::string> entries,
                       const char* picture, i16 pw, i16 ph) {
    SetParamField(f, label, value, 'A', 1, f32(entries.size()), 8, 0);
    NewPopupList(f.List);
    std::size_t k = 0;
    for (const std::string& e : entries) f.List->Entries[k++] = TrochEntry8(e);
    TrochPicture(f, picture, pw, ph);
}

void TrochoidalMillingCommand() {
    if (!EnsureSelection()) return;
    // Scanned once for all passes of the menu loop. This holds because TrochRunForm puts the
    // selection back after the kernels that change it.
    const i32 flags = ScanContourKinds(kTrochSelection, 0).flags;
    const i32 single = SingleContourCheck(kTrochSelection);
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kTrochMenuPicture, picture);
    for (;;) {
        TMenuList list;
        BuildTrochoidMenu(list, flags, single);
        // A file below 50 bytes is taken as no usable picture, and the menu appears without one.
        if (FileSizeOf(picture) >= 50)
            SetMenuListPicture(picture, kTrochMenuPictureWidth, kTrochMenuPictureHeight, list);
        RunMenuList(list);
        // Taken over before the dialogs run, since a cancelled dialog overwrites it to ask for the
        // menu again.
        gTrochMenuResult = list.Result;
        switch (gTrochMenuResult) {
        case 0: RequestSelectCommand(); break;
        case 1: TrochoidTrackDialog(); break;
        case 2: TrochoidChannelDialog(); break;
        case 3: TrochoidBreakOutDialog(); break;
        case 4: TrochoidContourDialog(); break;
        case 5: TrochoidPocketDialog(); break;
        case 6: SpiralContourDialog(); break;
        case 7: SpiralPocketDialog(); break;
        case 8: TrochoidSettingsDialog(); break;
        default: break;
        }
        // Cancelled dialogs come back to the menu, and so does the spiral contour, whose result 6
        // stays set after it has run. The remaining results end the command, including 0, which
        // hands over to the select command.
        if (gTrochMenuResult != 6 && gTrochMenuResult != kTrochoidMenuAgain) break;
    }
    CurrentCommand = 0;
    // The picture is extracted once before the loop and used by each menu shown, so it can be
    // erased only here.
    EraseIfExists(picture);
}

}  // namespace quor
