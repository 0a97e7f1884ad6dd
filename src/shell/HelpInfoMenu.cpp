#include "shell/HelpInfoMenu.h"

#include <cstring>

#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "shell/DialogFields.h"
#include "shell/HtmlHelp.h"
#include "shell/LanguageFiles.h"
#include "shell/MacroRecorder.h"
#include "shell/MenuBar.h"
#include "shell/OwnForms.h"
#include "shell/ProgramInfo.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "shell/WebAccess.h"
#include "ui/MenuLists.h"
#include "ui/Pictures.h"

namespace quor {

namespace {

constexpr i16 kMsgNoAddress = 21200, kMsgPerformance = 21203, kMsgOffers = 21204, kMsgProcessor = 21212,
              kMsgGraphics = 21213, kMsgPerformanceIndex = 21214, kMsgProductLine = 21215;

u8* ParamRecord0() { return ParamBlock ? ParamBlock + ParamRecordOffset(0) : nullptr; }

i32 ParamRecord0Int(int at) {
    i32 v = 0;
    if (u8* r = ParamRecord0()) std::memcpy(&v, r + at, 4);
    return v;
}

}  // namespace

bool StartWindowSwitchedOn() {
    u8* r = ParamRecord0();
    return r && (r[kStartWindowByte] & kStartWindowBit) != 0;
}

void SetStartWindowSwitch(bool on) {
    u8* r = ParamRecord0();
    if (!r) return;
    r[kStartWindowByte] = on ? u8(r[kStartWindowByte] | kStartWindowBit) : u8(r[kStartWindowByte] & ~kStartWindowBit);
}

void OpenWebAddressPage(const std::string& address) {
    if (address.empty())
        ShowInfo(MsgCut(kMsgNoAddress, 39));
    else
        OpenDocument(address);
}

bool ResetParameters() {
    if (!AskQuestion(MsgCut(2635, 39) + "\r\n" + MsgCut(1019, 39))) return false;
    // The old file is set aside, not cut: a reset can be undone by hand.
    ResetParamsToDefaults();
    TFile f;
    Assign(f, WorkDir + "HS07.TMP");
    Rewrite(f, 1);
    Close(f);
    ShellServices.redrawScreen(2);
    return true;
}

void ShowSessionLogFromHelp() { ShowSessionLog(); }

void BuildHelpInfoList(TMenuList& m, const ShortString<39>* lines) {
    const bool on = StartWindowSwitchedOn();
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.PictureName = "ProgrammHilfe1";
    m.PictureWidth = 60;
    m.PictureHeight = 40;
    m.TextLines = lines;
    m.Title = MsgCut(1251, 29);
    const std::string captions[9] = {MsgCut(1155, 29) + " " + MsgCut(on ? 363 : 364, 29) + ".",
                                     MsgCut(2636, 20),
                                     MsgCut(2837, 20),
                                     MsgCut(1008, 20),
                                     MsgCut(kMsgPerformance, 20),
                                     MsgCut(1716, 20),
                                     MsgCut(3530, 20),
                                     MsgCut(4024, 20),
                                     MsgCut(kMsgOffers, 20)};
    const char* keys[9] = {on ? "AUSWAHL" : "NOTAUSW", "Parameter", "HILFE_W",    "MenueRec", "TEXEDIT",
                           "FlaggeDeut",                "FlaggeDeut", "_INTERNET", "_INTERNET"};
    for (int k = 0; k < 9; ++k) {
        std::string c = captions[k];
        if (c.size() > std::size_t(k == 0 ? 29 : 20)) c.resize(std::size_t(k == 0 ? 29 : 20));
        m.Captions[std::size_t(k)] = c;
        m.Keywords[std::size_t(k)] = keys[k];
    }
}

std::array<ShortString<39>, 11> HelpInfoTextLines() {
    std::array<ShortString<39>, 11> lines{};
    lines[0] = MsgCut(2188, 20);
    lines[1] = MsgCut(2189, 20);
    return lines;
}

bool HelpInfoScreen() {
    bool reload = false;
    const std::array<ShortString<39>, 11> lines = HelpInfoTextLines();
    for (;;) {
        // The click that chose an entry must not choose again in the next menu.
        WaitMouseRelease();
        const bool on = StartWindowSwitchedOn();
        TMenuList m;
        BuildHelpInfoList(m, lines.data());
        RunMenuList(m);
        switch (m.Result) {
        case 1:
            SetStartWindowSwitch(!on);
            break;
        case 2:
            if (ResetParameters()) reload = true;
            break;
        case 3: ShellServices.showHelpNumber(7905); break;
        case 4: ShowSessionLogFromHelp(); break;
        case 5: PerformanceWindow(); break;
        case 6:
            ChooseLanguage();
            reload = true;
            break;
        case 7: ChooseMenuVariant(); break;
        case 8: OpenWebAddressPage(WebAddress(TWebAddress::StartPage)); return reload;
        case 9: OpenWebAddressPage(WebAddress(TWebAddress::OffersPage)); return reload;
        default: return reload;
        }
    }
}

void HelpInfoMenu() {
    if (HelpInfoScreen()) {
        LoadMenuBar(0);
        SelectMenu(2);
    }
}

std::array<std::string, 2> RunTimeTexts() {
    const i32 session = ParamRecord0Int(48) / 1000;
    return {MsgCut(3019, 29) + ": " + FormatDuration(session),
            MsgCut(3020, 29) + ": " + FormatDuration(session + ParamRecord0Int(52))};
}

void InfoScreen() {
    const i32 width = 413, height = 444;
    TOwnForm f;
    OpenOwnForm(f, (ScreenWidth - width) / 2, ScreenHeight / 2 - 222, width, height, std::string(), true);
    DrawPictureByName("_TEKVOLG.GIF", f.left + 4, f.top + 4, width - 8, 112, -1);
    const std::array<std::string, 2> run = RunTimeTexts();
    const std::string block[5] = {"QUOR", MsgCut(kMsgProductLine, 39), VersionText(), run[0], run[1]};
    const i32 ys[5] = {0, 14, 28, 56, 70};
    for (int pass = 0; pass < 2; ++pass) {
        const i32 shift = pass == 0 ? 2 : 0;
        const i32 rgb = pass == 0 ? 0xFFFFFF : 0x640000;  // 0x00BBGGRR: blue 100
        for (int k = 0; k < 5; ++k) {
            const i32 x = f.left + 16 + shift, y = f.top + 120 + ys[k] + shift;
            if (k >= 3) {
                SetDrawRgb(rgb);
                SetBkOpaque(false);
                TextOutSmallSized(x, y, block[k], 6, 12);
                CopyPenMode();
            } else {
                FormText(x, y, block[k], rgb);
            }
        }
    }
    if (!PlaySoundCue(20) && SoundMode != 3) BeepKind(2);
    u8 key = 255;
    WaitFormInput({}, key);
    PlaySoundCue(-1);
    CloseOwnForm(f);
    ClearKeyBuffer();
    WaitMouseRelease();
}

void PerformanceWindow() {
    TPerformanceInfo p;
    ReadPerformanceInfo(p);
    const i32 left = (ScreenWidth / 2 - 232) / 8 * 8, top = TopStripHeight + 16;
    TOwnForm f;
    OpenOwnForm(f, left, top, 464, 287, MsgCut(kMsgPerformanceIndex, 39) + " " + p.date, false);
    const i32 x = left + 16, text = ColorCodeToRgb(274), dark = ColorCodeToRgb(1);
    FormText(x, top + 40, p.manufacturer + " " + p.productName + " " + p.systemVersion, text);
    FormText(x, top + 56, MsgCut(kMsgProcessor, 20) + " " + p.processorName, text);
    FormText(x, top + 72, "RAM:       " + p.availableMemory + " / " + p.totalMemory, text);
    FormText(x, top + 88, MsgCut(kMsgGraphics, 20) + " " + p.graphicsAdapter, text);
    FormText(x, top + 120, MsgCut(kMsgPerformanceIndex, 39) + " " + p.version, dark);
    const char* labels[7] = {"System:     ", "Memory:     ", "CPU:        ", "Video:      ",
                             "WinGrafik:  ", "GameGrafik: ", "Disk:       "};
    const std::string scores[7] = {p.systemScore,   p.memoryScore,  p.cpuScore, p.videoEncodeScore,
                                   p.graphicsScore, p.gamingScore, p.diskScore};
    for (int k = 0; k < 7; ++k) FormText(left + 40, top + 136 + 16 * k, labels[k] + scores[k], dark);
    u8 key = 255;
    WaitFormInput({}, key);
    CloseOwnForm(f);
    WaitMouseRelease();
}

}  // namespace quor
