// The one pattern every relief modelling tool runs: new object or re-edit,
// the input contours from the contour pool, the undo copy of the working
// relief, the side menu with the tool's parameters, the combine mode, the
// preview and the apply entry, the object written and its contours stored.
// A tool module describes itself with a TReliefToolDescriptor and calls
// RunReliefTool from its tool entry and ReapplyReliefTool from its
// re-apply routine; docs/relief-objects.md shows a whole tool.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"
#include "toolpath/PropertyContours.h"
#include "ui/ScreenWindows.h"

namespace quor {

// The parameters of one tool run: the combine mode, the tool's numbers in
// its own order and its texts (file names).
struct TReliefToolValues {
    TCombineMode mode = cmAdd;
    std::vector<f32> numbers;
    std::vector<std::string> texts;
};

// One parameter entry of the side menu.
struct TReliefParamEntry {
    i16 caption = 0;             // message text before the value
    const char* icon = "";
    i32 number = -1;             // the number shown with 3 decimals (index into numbers); -1 none
    // The caption of a choice instead of a number (null: none).
    std::string (*shown)(const TReliefToolValues&) = nullptr;
    // The input of the entry; null: a height input for the number.
    void (*edit)(TReliefToolValues&, i32 entry) = nullptr;
    // The entry's state word: kEntryNormal, kEntrySecond (the second caption
    // colour, what 0 stands for), kEntryPlain (the plain background) or
    // kEntryGreyed (an option that does not apply); stateOf chooses it by
    // the values where it depends on them (null: state).
    i16 state = 0;
    i16 (*stateOf)(const TReliefToolValues&) = nullptr;
    // The icon where it follows the values (null: icon; an empty name: no
    // icon).
    std::string (*iconOf)(const TReliefToolValues&) = nullptr;
};

// State words of side-menu entries: the low four bits choose the caption
// colour, the higher bits the background.
constexpr i16 kEntryNormal = 257, kEntrySecond = 258, kEntryPlain = 17, kEntryGreyed = 19, kEntryApply = 33;
// The profile panel's row below the view's top, in text rows.
constexpr i16 kProfilePanelRow = 2;

// A preview merges with the chosen combine mode unless the tool names one.
constexpr i16 kPreviewWithChosenMode = -1;

struct TReliefToolDescriptor {
    i16 op = 0;                    // TPropertyType of the objects
    i16 command = 0;               // its command: the help tip while picking
    i16 title = 0;                 // message text of the side menu's title
    const char* applyIcon = "";    // the tool's own icon on the apply entry
    i32 requiredKinds = kContourClosed;  // ScanContourKinds flags the input must have; 0 any
    i32 kindsMode = 0;             // ScanContourKinds' mode (1: point records count as lines)
    i16 kindsMessage = 1289;       // shown when the input does not fit
    bool kindsAsInfo = false;      // ... as an information instead of an error
    i16 menuRowOffset = 32;        // the side menu's row below the reference row (32 or 160)
    std::span<const TReliefParamEntry> entries;
    u16 combineExtras = 0;         // CombineModeMenu's optional modes
    i16 previewMode = kPreviewWithChosenMode;
    // The defaults of a new run (the mode included).
    void (*defaults)(TReliefToolValues&) = nullptr;
    // Read<CODE>Object: block n's values, the defaults without a line.
    void (*read)(i32 n, TReliefToolValues&) = nullptr;
    // Write<CODE>Object: the line for every contour of the file, the layer
    // committed; false when refused or not stored.
    bool (*write)(const std::string& selection, const TReliefToolValues&) = nullptr;
    // Fills the open layer from the contours of VekAR1.TMP; long loops poll
    // Esc and set CamError 1.
    void (*computeLayer)(const TReliefToolValues&, TReliefRaster& layer, i32& rowIndex) = nullptr;
    // Before a re-apply computes (a file resolved in the project folder);
    // false skips the object.
    bool (*prepareReapply)(TReliefToolValues&) = nullptr;
    // Optional steps of tools with a profile panel or an input rule of
    // their own: begin after the values are read (false: no menu), ready
    // before a preview or the apply (false: the menu goes on), end after
    // the menu with its result.
    bool (*begin)(TReliefToolValues&, u8 flag) = nullptr;
    bool (*ready)(const TReliefToolValues&) = nullptr;
    void (*end)(TReliefToolValues&, u8 flag, i16 result) = nullptr;
    // A preview works on the relief as it was before the tool (the undo
    // copy) instead of a flat one: tools that reshape the relief itself.
    bool previewOnRelief = false;
    // Tools with a profile file: the index of its name in the texts (-1
    // none) and the standard profile of a missing one (EnsureProfileFile's
    // kind). The pattern then resolves the name in the project folder,
    // shows the profile panel above the menu while the tool runs, erases
    // the project copy a cancelled new object made, stores the name
    // relative to the project folder and resolves it before a re-apply.
    i32 profileText = -1;
    i16 profileKind = 1;
    // Tools without a preview show no preview entry: the apply entry
    // follows the combine mode.
    bool preview = true;
    // A title that follows the values (null: the text title).
    std::string (*titleOf)(const TReliefToolValues&) = nullptr;
    // After every compute's CloseLayer (preview, apply, re-apply): a tool
    // that refuses its input with a code of its own reports it here and
    // clears CamError.
    void (*closed)(const TReliefToolValues&) = nullptr;
    // Without the combine-mode entry: the preview and apply entries follow
    // the parameters directly.
    bool noModeEntry = false;
    // Asked at the apply once ready passed: kApplyGo applies, kApplyLeave
    // leaves the menu as Esc does, kApplyBack returns to the menu (null:
    // apply).
    i16 (*confirmApply)(const TReliefToolValues&) = nullptr;
    // Before every pass of the side menu, once the view is as the last step
    // left it (a preview redraws it): a tool that keeps a figure of its own
    // on the screen while its menu runs draws it again (null: nothing).
    void (*beforeMenu)(const TReliefToolValues&) = nullptr;
    // A preview's first step on the flat relief, before the tool's layer
    // (null: none); the hammer blows set the inside of their contours.
    void (*previewBase)(const TReliefToolValues&) = nullptr;
    // After a preview is drawn (the view redrawn, the selection red): a
    // tool's own marks drawn again.
    void (*previewShown)(const TReliefToolValues&) = nullptr;
    // A tool that takes no input contours (a point object): a new object
    // picks nothing and gives nothing back to the contour pool; the tool
    // writes its own contour into VekAR1.TMP (in end) before it is stored.
    // A kindsMessage of 0 ends a re-edit that does not fit without a word.
    bool pointObject = false;
    // Asked when the menu is cancelled: true leaves, false returns to the
    // menu (null: leave).
    bool (*confirmCancel)(const TReliefToolValues&) = nullptr;
    // Tools with a profile panel that some of their values do without: the
    // panel is open before a pass of the side menu while this returns true
    // and closed while it returns false (null: open the whole run).
    bool (*panelShown)(const TReliefToolValues&) = nullptr;
    // Builds that tell the side menu from a re-application: used instead of
    // computeLayer, interactive 1 for a preview or the apply, 0 when a
    // rebuild re-applies the object (null: computeLayer).
    void (*computeLayerFlag)(const TReliefToolValues&, TReliefRaster& layer, i32& rowIndex, u8 interactive) = nullptr;
};
constexpr i16 kApplyGo = 1, kApplyLeave = 0, kApplyBack = -1;

// Computing a layer: OpenLayer, the tool's computeLayer, CloseLayer with the
// mode and the backup flag (>= 0: ROSICH.TMR receives the layer);
// interactive goes to a computeLayerFlag (1 from the menu, 0 re-applied).
void ComputeReliefToolLayer(const TReliefToolDescriptor& tool, const TReliefToolValues& values, TCombineMode mode,
                            i32 backup, u8 interactive = 1);
// The side menu's entries for the values: parameters, combine mode,
// preview (where the tool has one), apply (text 1950 for a new object, 787
// for a re-edit).
struct TReliefToolMenuEntry {
    std::string caption;
    std::string icon;
};
std::vector<TReliefToolMenuEntry> ReliefToolMenuEntries(const TReliefToolDescriptor& tool,
                                                        const TReliefToolValues& values, u8 flag);
// The entries' state words in the same order (an entry's own state, 258
// where it gives none; the apply entry 33).
std::vector<i16> ReliefToolMenuStates(const TReliefToolDescriptor& tool, const TReliefToolValues& values);
// The common pattern: flag 1 a new object from the contour pool, 0 a re-edit
// of the object in VekAR1.TMP.
void RunReliefTool(const TReliefToolDescriptor& tool, u8 flag);
// The re-apply routine of a tool: object n from its stored values.
void ReapplyReliefTool(const TReliefToolDescriptor& tool, i32 n);
// The profile panel of the tool that runs (its edges equal when none is
// open): an entry's input that chooses the profile shows it there.
const TScreenWindow& ReliefToolProfilePanel();

// Texts of the pattern.
constexpr i16 kMsgToolCombineMode = 4249, kMsgToolPreview = 3297, kMsgToolApplyNew = 1950, kMsgToolApplyAgain = 787,
              kMsgToolInactivePreview = 4244;

}  // namespace quor
