#include "shell/LanguageFiles.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/FileReplace.h"
#include "shell/DialogFields.h"
#include "shell/MenuFile.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "ui/MenuLists.h"

namespace quor {

const TLanguageCode kLanguages[kLanguageCodes] = {{"DE", 0}, {"D1", 1}, {"EN", 2},  {"E1", 3},  {"IT", 4},
                                                  {"FR", 5}, {"NL", 6}, {"TY", 7},  {"RU", 8},  {"PL", 9},
                                                  {"Pt", 10}, {"ES", 11}, {"00", 0}};

namespace {

constexpr i32 kLanguageCopyBlock = 65000;
constexpr i16 kMsgTurkish = 21207, kMsgRussian = 21208, kMsgPolish = 21209, kMsgPortuguese = 21210,
              kMsgNewSet = 21211;
constexpr int kLanguageNumberAt = 163;   // record 0, 16-bit
constexpr int kMenuVariantAt = 108;      // record 3, 16-bit
constexpr const char* kVariantLetters[8] = {"DE", "S", "E", "M", "F", "2", "3", "R"};

std::string MenuSetFile(const std::string& c) { return ProgramDir + "QUOR7_" + c + ".TXT"; }
std::string MessageSetFile(const std::string& c) { return ProgramDir + "QUOR_" + c + ".TX0"; }
std::string HelpSetFile(const std::string& c) { return ProgramDir + "Q4HELP" + c + ".TXT"; }

void PutLanguageRecordI16(int record, int at, i16 v) {
    if (ParamBlock) std::memcpy(ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, &v, 2);
}

void AfterLanguageSwitch() {
    RedrawCurrentView();
    RedrawRequest = 0;
    WaitMouseRelease();
}

}  // namespace

bool LanguageFilePresent(const std::string& name) {
    std::string os;
    if (sys::ToOsPath(name, false, os) != 0) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(os, ec);
    return !ec && size > 10;
}

bool LanguageSetPresent(const std::string& code) {
    return LanguageFilePresent(MenuSetFile(code)) || LanguageFilePresent(MessageSetFile(code)) ||
           LanguageFilePresent(HelpSetFile(code));
}

bool CopyLanguageFile(const std::string& source, const std::string& target) {
    const i32 savedError = CamError;
    CamError = 0;
    TFile in, out;
    Assign(in, source);
    Reset(in, 1, 0);
    if (CamError != 0) {
        CamError = savedError;
        return false;
    }
    Assign(out, sys::BesideName(target));
    Rewrite(out, 1);
    bool ok = CamError == 0;
    std::vector<u8> block(static_cast<std::size_t>(kLanguageCopyBlock));
    while (ok) {
        i32 got = 0, put = 0;
        BlockRdL(in, block.data(), kLanguageCopyBlock, got);
        if (CamError != 0) {
            ok = false;
            break;
        }
        if (got <= 0) break;
        BlockWrL(out, block.data(), got, put);
        if (CamError != 0 || put != got) ok = false;
        if (got < kLanguageCopyBlock) break;
    }
    Close(in);
    Close(out);
    ok = PlaceBeside(target, ok && CamError == 0) && CamError == 0;
    if (CamError == 0) CamError = savedError;
    return ok;
}

bool LanguageFiles(const std::string& code) {
    bool ok = true;
    CloseMenuFile();
    if (LanguageFilePresent(MenuSetFile(code))) ok = CopyLanguageFile(MenuSetFile(code), ProgramDir + "QUOR.TXT") && ok;
    OpenMenuFile();
    if (LanguageFilePresent(MessageSetFile(code))) {
        Close(MessageFile);
        ok = CopyLanguageFile(MessageSetFile(code), ProgramDir + "QUOR.TX0") && ok;
        OpenMessageFile();
    }
    if (LanguageFilePresent(HelpSetFile(code))) ok = CopyLanguageFile(HelpSetFile(code), ProgramDir + "Q4HELP.TXT") && ok;
    AfterLanguageSwitch();
    return ok;
}

void SetLanguageNumber(u16 n) {
    StartupSettings.LanguageNumber = n;
    PutLanguageRecordI16(0, kLanguageNumberAt, i16(n));
}

void SetMenuVariant(i16 k) {
    PutLanguageRecordI16(3, kMenuVariantAt, k);
    UpdateWindowTitle(kProgramVersion);
}

void ChooseLanguage() {
    bool any = false;
    for (const char* c : {"DE", "D1", "EN", "IT", "FR", "NL", "TY", "RU", "PL", "00"}) any = any || LanguageSetPresent(c);
    if (!any) return;
    std::array<ShortString<39>, 11> lines{};
    lines[0] = MsgCut(2188, 20);
    lines[1] = MsgCut(3185, 20);
    lines[2] = MsgCut(3186, 20);
    TMenuList m;
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.Title = MsgCut(1716, 20);
    m.TextLines = lines.data();
    const struct {
        std::string caption;
        const char* key;
    } entries[kLanguageCodes] = {{MsgCut(2819, 20), "NatDeutsch"},      {MsgCut(2819, 20) + " 1", "NatDeutsch"},
                                 {MsgCut(2820, 20), "NatEnglisch"},     {MsgCut(2820, 20) + " 1", "NatEnglisch"},
                                 {MsgCut(2823, 20), "NatItalien"},      {MsgCut(2821, 20), "NatFrankr"},
                                 {MsgCut(2822, 20), "NatNetherland"},   {MsgCut(kMsgTurkish, 20), "NatTurkey"},
                                 {MsgCut(kMsgRussian, 20), "_NatRussland"}, {MsgCut(kMsgPolish, 20), "_NatPoland"},
                                 {MsgCut(kMsgPortuguese, 20), "_NATPORTUGAL"}, {MsgCut(4072, 20), "_NATSPANIEN"},
                                 {MsgCut(kMsgNewSet, 20), "NEUGRAF"}};
    int shown[kLanguageCodes];
    int n = 0;
    for (int k = 0; k < kLanguageCodes && n < kMenuListEntries; ++k) {
        if (!LanguageSetPresent(kLanguages[k].code)) continue;
        m.Captions[std::size_t(n)] = entries[k].caption;
        m.Keywords[std::size_t(n)] = entries[k].key;
        shown[n++] = k;
    }
    RunMenuList(m);
    if (m.Result < 1 || m.Result > n) return;
    ApplyLanguageChoice(shown[m.Result - 1]);
}

void ApplyLanguageChoice(int index) {
    if (index < 0 || index >= kLanguageCodes) return;
    const TLanguageCode& chosen = kLanguages[index];
    // A new set starts from the German one.
    if (std::strcmp(chosen.code, "00") == 0) LanguageFiles("DE");
    LanguageFiles(chosen.code);
    SetMenuVariant(0);
    SetLanguageNumber(chosen.number);
}

std::string MenuVariantFile(const std::string& letter) {
    if (letter == "DE") return LanguageFilePresent(MenuSetFile("DE")) ? MenuSetFile("DE") : std::string();
    const bool dashForm = letter == "S" || letter == "E" || letter == "M" || letter == "2";
    if (dashForm && LanguageFilePresent(MenuSetFile("-" + letter))) return MenuSetFile("-" + letter);
    if (LanguageFilePresent(MenuSetFile("_" + letter))) return MenuSetFile("_" + letter);
    return std::string();
}

bool ApplyMenuVariant(i16 number) {
    if (number < 0 || number > 7) return false;
    const std::string file = MenuVariantFile(kVariantLetters[number]);
    CloseMenuFile();
    const bool ok = !file.empty() && CopyLanguageFile(file, ProgramDir + "QUOR.TXT");
    OpenMenuFile();
    RedrawRequest = 201;
    RedrawCurrentView();
    RedrawRequest = 0;
    WaitMouseRelease();
    SetMenuVariant(number);
    return ok;
}

void ChooseMenuVariant() {
    bool any = false;
    for (int k = 1; k < 8; ++k) any = any || !MenuVariantFile(kVariantLetters[k]).empty();
    if (!any) {
        ShowInfo(MsgCut(3542, 39));
        return;
    }
    std::array<ShortString<39>, 11> lines{};
    for (int k = 0; k < 3; ++k) lines[std::size_t(k)] = MsgCut(i16(3539 + k), 29);
    TMenuList m;
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 48);
    m.FrameStyle = 2;
    m.Title = MsgCut(3530, 39);
    m.TextLines = lines.data();
    const char* keys[8] = {"NatDeutsch", "_NeuSchild", "_NeuSchild", "SchErzeug",
                           "AUTOSATZ",   "SCHRAUSS",   "Stempel",    "Relief"};
    int shown[9];
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        if (MenuVariantFile(kVariantLetters[k]).empty()) continue;
        m.Captions[std::size_t(n)] = MsgCut(i16(3531 + k), 29);
        m.Keywords[std::size_t(n)] = keys[k];
        shown[n++] = k;
    }
    m.Captions[std::size_t(n)] = MsgCut(1154, 29);
    m.Keywords[std::size_t(n)] = "HILFE_W";
    shown[n++] = -1;
    RunMenuList(m);
    if (m.Result < 1 || m.Result > n) return;
    const int k = shown[m.Result - 1];
    if (k < 0)
        ShellServices.showHelpNumber(7913);
    else
        ApplyMenuVariant(i16(k));
}

}  // namespace quor
