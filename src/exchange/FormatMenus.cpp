/*
 * Builds the import and export format lists, runs them on the screen and hands the chosen format
 * to ExportImportDispatch. Both row tables hold fixed-width text from which caption and command
 * code are cut by position. Row numbers count from 1, as the menu result does, so a result leads
 * back to its code through the same rows that filled the list. CurrentCommand is set before each
 * dispatch, because the call itself passes no code. Import ends after one choice, while export
 * builds its list anew and shows it again until no row is chosen.
 */
#include "exchange/FormatMenus.h"

#include <algorithm>
#include <array>

#include "exchange/ExportImportCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "shell/CommandTable.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

// Blanks belong to the data: each caption fills 19 columns so that its code starts at column 20.
// One blank too few or too many makes FormatEntryCode return 0 for that row. A new row also needs
// kImportRows raised.
const std::array<TFormatMenuEntry, kImportRows> kImportList = {
    TFormatMenuEntry("Lade  *.ZEI        3002"), TFormatMenuEntry("Projekt  *.ZEI     3003"),
    TFormatMenuEntry("Vektor Q2R/TM1/SLD 3014"), TFormatMenuEntry("Illustr. *.AI(EPS) 3006"),
    TFormatMenuEntry("pdf     *.AI/*.PDF 3007"), TFormatMenuEntry("HP-GL              3008"),
    TFormatMenuEntry("Windows  *.WMF     3018"), TFormatMenuEntry("DXF  *.DXF         3026"),
    TFormatMenuEntry("Mastercam          3019"), TFormatMenuEntry("Drill fixed *.NCD  3009"),
    TFormatMenuEntry("Excellon *.DRL/XLN 3023"), TFormatMenuEntry("ASCII  *.TXT       3016"),
    TFormatMenuEntry("Generic  *.MCR     3017"), TFormatMenuEntry("Kuhlmann  *.SOR    3022"),
    TFormatMenuEntry("Baublys  *.TK3     3024"), TFormatMenuEntry("Baublys  *.DIG     3021"),
    TFormatMenuEntry("Nill&Ritz  *.LOG   3029"), TFormatMenuEntry("DIN/ISO  *.???     3027"),
    TFormatMenuEntry("APT  *.APT         3028"), TFormatMenuEntry("vhf CNC 950        3030"),
};

// The order here is the order on the screen. A row can be moved freely as long as caption and code
// stay together, since choices are resolved by row number. The captions of 3193 and 3112 are
// replaced in ExportRow.
const std::array<TFormatMenuEntry, kExportRows> kExportList = {
    TFormatMenuEntry("Zeichen *.ZEI      3101"), TFormatMenuEntry("Projekt *.ZEI      3127"),
    TFormatMenuEntry("TM1Obj *.TM1       3106"), TFormatMenuEntry("TDriver *.TDP      3130"),
    TFormatMenuEntry("Tekvol *.Q2R       3111"), TFormatMenuEntry("EPS *.EPS          3102"),
    TFormatMenuEntry("HP-GL 2D/3D        3109"), TFormatMenuEntry("Roland Drucker     3119"),
    TFormatMenuEntry("Laser              3115"), TFormatMenuEntry("Drucker (mill)     3134"),
    TFormatMenuEntry("DXF *.DXF          3104"), TFormatMenuEntry("Mastercam *.NCI    3125"),
    TFormatMenuEntry("ASCII *.TXT        3105"), TFormatMenuEntry("Generic *.MCR      3124"),
    TFormatMenuEntry("DATRON *.MCR       3117"), TFormatMenuEntry("Kuhlmann *.SOR     3118"),
    TFormatMenuEntry("Baublys *.TK3      3126"), TFormatMenuEntry("Baublys *.DIG      3122"),
    TFormatMenuEntry("Baublys *.3        3128"), TFormatMenuEntry("Nill&Ritz *.LOG    3129"),
    TFormatMenuEntry("DIN/ISO            3107"), TFormatMenuEntry("ISO Auto-Export    3112"),
    TFormatMenuEntry("Vestrand           3200"), TFormatMenuEntry("Bitmap BMP/GIF/JPG 3133"),
    TFormatMenuEntry("Exporthilfen       3193"),
};

// Keyword of the row that opens the full page; that row stands for no single command, so
// KeywordOfCommand has nothing to look up.
constexpr const char* kAllKeyword = "ALLEFUNKT";
constexpr const char* kImportPicture = "ImportBild";
constexpr const char* kExportPicture = "ExportBild";
constexpr int kFormatTextLines = 11;

// The text block under the picture, cleared (shared by the menus shown).
std::array<ShortString<39>, kFormatTextLines> gTextLines;

// The result has exactly n characters: resize fills a shorter text with blanks and cuts a longer
// one.
std::string Padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// A row of the export list with the caption taken from a message text.
TFormatMenuEntry MessageRow(i16 message, const char* code) {
    // Padding to the full caption width keeps the code in columns 20 to 23, where FormatEntryCode
    // looks for it.
    return TFormatMenuEntry(Padded(MessageText(message, kFormatCaptionLength), kFormatCaptionLength) + code);
}

std::string AllFormatsCaption() {
    std::string s = MessageText(kMsgAllFormats, 8);
    // For a text of blanks only, find_first_not_of gives npos; the whole length is erased then and
    // the caption is empty.
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
}

std::string FormatMenuTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Common start of the four Build functions. The list gets a pointer to gTextLines, not a copy, so
// starting another list also clears the text block of one built before.
void FormatStartList(TMenuList& m, i16 x, i16 title, const char* picture) {
    InitMenuList(m);
    m.X = x;
    // The list opens a little above the mouse but not above the screen's top: MouseY 100 gives 68,
    // MouseY 20 gives 0.
    m.Y = i16(std::max(MouseY - 32, 0));
    m.Title = FormatMenuTrimmed(MessageText(title, 8));
    m.PictureName = picture;
    for (auto& line : gTextLines) line = ShortString<39>();
    m.TextLines = gTextLines.data();
}

// Fills one row per favourite and the row for all formats at index 3, which the menus read as
// result 4. A favourite whose code is in no row gets an empty caption.
void FillFavourites(const TFormatFavourites& f, TMenuList& m, std::string (*captionOf)(i16)) {
    for (std::size_t k = 0; k < f.size(); ++k) {
        m.Captions[k] = captionOf(f[k]);
        m.Keywords[k] = KeywordOfCommand(f[k]);
    }
    m.Captions[3] = AllFormatsCaption();
    m.Keywords[3] = kAllKeyword;
}

// Rows count from 1 and the list's slots from 0, so result k belongs to row(k). The list needs
// room for all rows, 25 for the export page.
void FillAll(TMenuList& m, int rows, TFormatMenuEntry (*row)(int)) {
    for (int k = 1; k <= rows; ++k) {
        const TFormatMenuEntry e = row(k);
        m.Captions[std::size_t(k - 1)] = FormatEntryCaption(e);
        m.Keywords[std::size_t(k - 1)] = KeywordOfCommand(FormatEntryCode(e));
    }
}

TFormatMenuEntry ImportRowCopy(int k) { return ImportRow(k); }

// The list's Esc sets CamError 1; closing the menu is its normal end.
void RunFormatList(TMenuList& m) {
    // Only the 1 left by closing the list is undone, by putting back the earlier value; any other
    // CamError stays for the caller.
    const i32 before = CamError;
    RunMenuList(m);
    if (m.Result <= 0 && CamError == 1) CamError = before;
}

}  // namespace

// Reads the digits at indexes 19 to 22: "3002" builds up as 3, 30, 300, 3002. Four digits give at
// most 9999, which fits i16. A short text or any other character gives 0, which callers take as no
// code.
i16 FormatEntryCode(const TFormatMenuEntry& e) {
    const std::string s = e.Str();
    if (s.size() < 23) return 0;
    int value = 0;
    for (std::size_t i = 19; i < 23; ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        value = value * 10 + (s[i] - '0');
    }
    return i16(value);
}

std::string FormatEntryCaption(const TFormatMenuEntry& e) { return e.Str().substr(0, kFormatCaptionLength); }

// A number outside the list gives the first or last row instead of reading past the table; the
// menus test their result before they call this.
const TFormatMenuEntry& ImportRow(int k) { return kImportList[std::size_t(std::clamp(k, 1, kImportRows) - 1)]; }

// Returns by value because two rows are put together at the call from the message texts. The code
// is read from the table row first and stays the same in the replacement.
TFormatMenuEntry ExportRow(int k) {
    const TFormatMenuEntry& e = kExportList[std::size_t(std::clamp(k, 1, kExportRows) - 1)];
    switch (FormatEntryCode(e)) {
    case kExportAidsCommand: return MessageRow(kMsgExportAids, "3193");
    case 3112: return MessageRow(kMsgAutoExport, "3112");
    default: return e;
    }
}

// Code 0 is never searched for, since it is also what FormatEntryCode gives for a row without a
// readable number.
std::string ImportCaptionOf(i16 code) {
    for (int k = 1; k <= kImportRows; ++k)
        if (code != 0 && FormatEntryCode(ImportRow(k)) == code) return FormatEntryCaption(ImportRow(k));
    return std::string();
}

std::string ExportCaptionOf(i16 code) {
    // Searches through ExportRow, not the table, so a favourite shows the same message caption as
    // the full page.
    for (int k = 1; k <= kExportRows; ++k)
        if (code != 0 && FormatEntryCode(ExportRow(k)) == code) return FormatEntryCaption(ExportRow(k));
    return std::string();
}

void BuildImportMenu(const TFormatFavourites& f, TMenuList& m) {
    FormatStartList(m, MouseX, kMsgImportTitle, kImportPicture);
    FillFavourites(f, m, ImportCaptionOf);
}

void BuildImportMenuAll(TMenuList& m) {
    FormatStartList(m, MouseX, kMsgImportTitle, kImportPicture);
    FillAll(m, kImportRows, ImportRowCopy);
}

void BuildExportMenu(const TFormatFavourites& f, TMenuList& m) {
    FormatStartList(m, ViewRight, kMsgExportTitle, kExportPicture);
    FillFavourites(f, m, ExportCaptionOf);
}

void BuildExportMenuAll(TMenuList& m) {
    FormatStartList(m, MouseX, kMsgExportTitle, kExportPicture);
    FillAll(m, kExportRows, ExportRow);
}

namespace {

// The tool bar comes back after a format ran; an entry without a format keeps
// its "not available yet" line on the screen instead.
void RestoreStripUnlessUnbuilt(i16 code) {
    // A code that is neither import nor export also brings the tool bar back; only a known format
    // that is not built leaves the strip alone.
    if (FormatBuilt(code) || (!IsImportCode(code) && !IsExportCode(code))) RestoreToolBar();
}

}  // namespace

// With reorder clear the favourites are neither read nor written.
void RunImportEntry(i16 code, bool reorder) {
    CurrentCommand = code;
    if (reorder) {
        // The favourites are stored before the dispatch, so the choice is remembered however the
        // import ends. The file is written only when AddImportFavourite returns true.
        TFormatFavourites f = ReadImportFavourites();
        if (AddImportFavourite(f, code)) WriteImportFavourites(f);
    }
    ExportImportDispatch(CurrentLayerFile(), false);
    RestoreStripUnlessUnbuilt(code);
}

// Used for both export pages, so picking a favourite can change the order too; ImportMenu leaves
// its favourites as they are.
void RunExportEntry(i16 code, const std::string& jobFile) {
    CurrentCommand = code;
    TFormatFavourites f = ReadExportFavourites();
    if (MoveExportFavourite(f, code)) WriteExportFavourites(f);
    ExportImportDispatch(jobFile, false);
    RestoreStripUnlessUnbuilt(code);
}

// The choice enters the favourites even with run clear, when the caller only wants the code.
// CurrentCommand keeps that code on return; ImportMenu clears it after its own call.
i16 ImportMenuAll(bool run) {
    TMenuList m;
    BuildImportMenuAll(m);
    RunFormatList(m);
    i16 chosen = 0;
    if (m.Result >= 1 && m.Result <= kImportRows) {
        chosen = FormatEntryCode(ImportRow(m.Result));
        CurrentCommand = chosen;
        TFormatFavourites f = ReadImportFavourites();
        if (AddImportFavourite(f, chosen)) WriteImportFavourites(f);
        if (run) ExportImportDispatch(CurrentLayerFile(), false);
        if (run) RestoreStripUnlessUnbuilt(chosen);
        else RestoreToolBar();
    }
    return chosen;
}

// With run clear nothing is imported and the code is just returned. Closing either page gives 0.
i16 ImportMenu(bool run) {
    const TFormatFavourites f = ReadImportFavourites();
    TMenuList m;
    BuildImportMenu(f, m);
    RunFormatList(m);
    i16 chosen = 0;
    if (m.Result >= 1 && m.Result <= 3) {
        // The code comes from the same copy of the favourites that filled the list, so it matches
        // the row the user saw.
        chosen = f[std::size_t(m.Result - 1)];
        CurrentCommand = chosen;
        if (run) ExportImportDispatch(CurrentLayerFile(), false);
        if (run) RestoreStripUnlessUnbuilt(chosen);
        else RestoreToolBar();
    } else if (m.Result == 4) {
        chosen = ImportMenuAll(run);
    }
    CurrentCommand = 0;
    return chosen;
}

// Closing this page returns to the caller, which for ExportMenu means the favourites page is shown
// again.
void ExportMenuAll(const std::string& jobFile) {
    for (;;) {
        TMenuList m;
        BuildExportMenuAll(m);
        RunFormatList(m);
        if (m.Result < 1 || m.Result > kExportRows) break;
        RunExportEntry(FormatEntryCode(ExportRow(m.Result)), jobFile);
    }
    CurrentCommand = 0;
}

void ExportMenu(const std::string& jobFile) {
    ViewKind = 20;
    for (;;) {
        // Read again on each round, because RunExportEntry may have reordered the favourites since
        // the last one.
        const TFormatFavourites f = ReadExportFavourites();
        TMenuList m;
        BuildExportMenu(f, m);
        RunFormatList(m);
        if (m.Result >= 1 && m.Result <= 3)
            RunExportEntry(f[std::size_t(m.Result - 1)], jobFile);
        else if (m.Result == 4)
            ExportMenuAll(jobFile);
        else
            break;
    }
}

}  // namespace quor
