// What the layer chooser computes apart from its window: the flag record it
// works on (one byte per layer, also the export layer choice of parameter
// record 19), what each of its modes does and shows, where the layers stand
// in its two columns, the count text of an entry, and the list helper with
// which export preparation takes text lines layer by layer.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

#include "foundation/files/LayerFiles.h"
#include "platform/Pascal.h"

namespace quor {

// One flag byte per layer 0..50; non-zero = ticked (visible, chosen).
struct TLayerChoiceFlags {
    u8 flag[kMaxLayers];
};
static_assert(sizeof(TLayerChoiceFlags) == 51);
static_assert(std::is_trivially_copyable_v<TLayerChoiceFlags>);

constexpr int kExportLayerChoiceRecord = 19;

// How a click on a layer entry acts.
enum class LayerClick : u8 {
    Pick,     // the layer becomes current and the chooser ends (the current one: see pickCurrent)
    Current,  // the layer becomes current and confirms, the current one too
    Tick,     // the layer's flag is switched; the action button confirms
};

// What a mode of the chooser does and shows.
struct TLayerChoiceMode {
    i16 title;             // message number, 0 none
    LayerClick click;
    bool pickCurrent;      // picking the current layer counts as a choice
    i16 actionCaption;     // message number of the action button; 0: the current layer's number
    const char* actionIcon;
    bool countTextLines;   // the count text shows " / " and the text lines
    bool countSelection;   // the selection counts into the current layer
    bool allColoured;      // every entry in its layer colour, ticked ones crossed out
    bool toggles;          // an input toggle beside every entry
    bool centred;          // the window in the middle of the screen; a click outside cancels
    bool textField;        // the editable text field, given enough text rows
};
// Modes 0..12; any other mode ticks without a title.
const TLayerChoiceMode& LayerChoiceMode(int mode);

// What a click on the action button or the spare confirm area does.
enum class LayerAction : u8 { Cancel, Nothing, Confirm };
LayerAction LayerChoiceAction(int mode);

// What a click on layer `layer` does while `current` is the current layer.
enum class LayerClickResult : u8 {
    Chosen,        // the layer is current now and the chooser ends with a choice
    EndsWithout,   // the chooser ends without a choice
    Toggled,       // the flag was switched
};
LayerClickResult LayerChoiceClick(int mode, int layer, int current);

// Entries per column for layers 0..layerCount (the first column is filled
// first and holds the extra one).
int LayerChoiceRows(int layerCount);

// The count of an entry: the layer's records, plus those of the selection
// when the layer is the current one and the mode counts the selection
// (selectionRecords is 0 without a selection).
i32 LayerEntryCount(int mode, int layer, int current, i32 layerRecords, i32 selectionRecords);
// The count text, right-aligned in 12 characters: count " / " text lines in
// the modes that show them and while that fits, else two blanks and the count.
std::string LayerCountText(int mode, i32 count, i32 textLines);
// "nn name": the layer in two digits and its tool's name.
std::string LayerEntryName(int layer, std::string_view toolName);

// Looks for key among the first count entries of list; the first match is
// overwritten with -1 and its position (1-based) returned, -1 when there is
// none. Taken entries (-1) are never taken again.
i32 TakeListEntry(i16 key, i32 count, std::span<i16> list);

}  // namespace quor
