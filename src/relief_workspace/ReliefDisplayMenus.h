// The two menus that choose how the working relief is drawn: the icon side
// menu of the display modes (command 1116) and the list of the display
// settings (command 1115: grey picture, slope contrast, shaded view, the
// relief object and clipboard overlays, the palettes). They only change the
// settings of parameter record 58 and the overlay switches; the relief view
// draws with them.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "relief/ReliefDisplay.h"
#include "ui/MenuLists.h"

namespace quor {

// One entry of the display mode menu: its caption (text and suffix), icon,
// mode and contrast (0: unchanged).
struct TReliefModeEntry {
    i16 text;
    const char* suffix;
    const char* icon;
    TReliefDisplayMode mode;
    u8 contrast;
};
extern const std::array<TReliefModeEntry, 11> ReliefModeEntries;

// Mode and contrast as record 58 holds them, and stored into it.
struct TReliefDisplaySetting {
    TReliefDisplayMode mode = kReliefModeGrey;
    u8 contrast = 1;
};
TReliefDisplaySetting ReadReliefDisplaySetting();
void StoreReliefDisplaySetting(const TReliefDisplaySetting& setting);
// The contrast of record 58 within 1..5.
u8 ReliefSlopeContrast();

// Command 1116: the choice is stored and drawn at once; the menu closes.
void ReliefDisplayModeMenu();
// The menus as they open with the mouse at (mouseX, mouseY).
void BuildReliefDisplayModeMenu(TMenuList& menu, i16 mouseX, i16 mouseY);
void BuildReliefDisplaySettingsList(TMenuList& list, i16 mouseX, i16 mouseY);
// Command 1115: true when a setting changed and the menu was left with its
// last entry (the caller then redraws the view).
bool ReliefDisplaySettingsMenu();
// The list's captions as they are shown now.
std::array<std::string, 7> ReliefDisplaySettingsCaptions();

// The relief object overlay of the current layer inverted (the view's
// byte follows), and the clipboard overlay inverted.
void ToggleReliefObjectOverlay();
void ToggleClipboardOverlay();

// Texts.
constexpr i16 kMsgDisplayTitle = 2915, kMsgGreyPicture = 2916, kMsgSlopeContrast = 2918, kMsgShadedView = 1037,
              kMsgContrastCaption = 1041, kMsgReliefObjects = 2360, kMsgClipboard = 1919, kMsgPalettes = 1087,
              kMsgDisplayOk = 787;

}  // namespace quor
