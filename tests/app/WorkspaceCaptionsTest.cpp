// The captions of the relief, picture (raster photo, stamp, scanner),
// projection, dental and utility workspaces in the default (English) set. A
// scripted run walks their menu sets: every entry is chosen and what it
// opens is left with Esc, while every text drawn on the screen and every box
// is recorded. No recorded text may be a wording that only the German set
// has (a German text whose English text differs and that is no English text
// elsewhere), nor hold a German letter unless it is an English text of the
// program (the message file's or the menu file's), nor write a range with
// decimal commas. Lists the walk does not open are checked in both sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "clearing/TrochoidMillingCommand.h"
#include "dental/DentalJobRecord.h"
#include "exchange/PlotterDialects.h"
#include "exchange/VolumeViewCommands.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/PathBlockNavigatorCommand.h"
#include "machine/MachineSetupValues.h"
#include "pictures/raster_photo/RasterCutDialog.h"
#include "pictures/scan/VectoriseCommand.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "platform/TextRender.h"
#include "relief/PathMillingCommands.h"
#include "relief/ReliefSaveMenu.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefObjectBrowserCommands.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefPropertySchema.h"
#include "ui/FileKinds.h"

namespace quor {
namespace {

// ---- What the screen showed ---------------------------------------------------------------

struct TShown {
    std::string text;  // UTF-8
    TCommandCode code;  // the command chosen when it was drawn
};
std::vector<TShown> gShown;

// Cell texts come one character at a time, 8 pixels apart on one line: they
// are joined into the text of their line.
struct TCellRun {
    std::u32string text;
    i32 x = 0, y = 0;
    TCommandCode code = 0;
};
TCellRun gRun;

std::string Utf8Of(std::u32string_view s) {
    std::string bytes;
    for (char32_t c : s) {
        u8 b = '?';
        UnicodeToCp1252(c, b);
        bytes += char(b);
    }
    return Cp1252ToUtf8(bytes);
}

std::string Trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Bytes of the program's texts as the screen shows them (the DOS pair
// characters as their Windows-1252 letters), in UTF-8 and trimmed.
std::string Shown(std::string bytes) {
    for (char& c : bytes) c = char(DosPairToAnsi(u8(c)));
    return Trimmed(Cp1252ToUtf8(bytes));
}

void FlushRun() {
    if (!gRun.text.empty()) gShown.push_back({Utf8Of(gRun.text), gRun.code});
    gRun = TCellRun{};
}

void WatchText(i32 x, i32 y, std::u32string_view s) {
    const bool follows = !gRun.text.empty() && y == gRun.y && x > gRun.x && (x - gRun.x) % 8 == 0 && x - gRun.x <= 16;
    if (s.size() == 1 && follows) {
        if (x - gRun.x == 16) gRun.text += U' ';  // an underscore is drawn as a line
        gRun.text += s;
        gRun.x = x;
        return;
    }
    FlushRun();
    if (s.size() == 1) {
        gRun = TCellRun{std::u32string(s), x, y, CurrentCommand};
        return;
    }
    gShown.push_back({Utf8Of(s), CurrentCommand});
}

// Boxes are recorded line by line and answered at once (no to a question).
i32 RecordBox(std::string_view caption, std::string_view text, u16 flags) {
    const auto add = [](std::string_view s) {
        std::string line;
        for (char c : std::string(s) + "\n") {
            if (c == '\r' || c == '\n') {
                if (!line.empty()) gShown.push_back({Shown(line), CurrentCommand});
                line.clear();
            } else {
                line += c;
            }
        }
    };
    add(caption);
    add(text);
    return (flags & 0x0F) == kMbYesNo ? kIdNo : kIdOk;
}

// ---- The walk -----------------------------------------------------------------------------

std::string At(i32 x, i32 y) { return std::to_string(x) + " " + std::to_string(y); }
std::string Click(i32 x, i32 y) { return "move " + At(x, y) + "\nwait 20\nclick left " + At(x, y) + "\nwait 60\n"; }
const std::string kEsc = "key Esc\nwait 100\n";

// Line i of the menu list in the right column: where a click chooses it.
i32 ListX() { return RightColumnLeft + 40; }
i32 ListY(int i) { return MenuListRect.top + 17 * (i + 1) + 8; }
std::string ListEntry(int i) { return Click(ListX(), ListY(i)); }

// What leaves the window a command opened: Esc, or what a window that
// stays on Esc takes instead (the relief slicing's settings list opens at
// the pointer and is closed by the right button there; the settings menu's
// first Esc leaves its first tab's dialog, the second its tab box).
std::string LeaveCommand(TCommandCode code, i32 x, i32 y) {
    if (code == 1760 || code == 1761) return kEsc + "click right " + At(x, y) + "\nwait 100\n";
    if (code == 1092) return kEsc + kEsc;
    return kEsc;
}

// The bar item and the line of the drawing's menu lists that hold code.
std::string OpenFromBar(TCommandCode code) {
    for (int k = 1; k <= 25; ++k) {
        const i16 barCode = MenuBarItems[std::size_t(k)].code;
        if (barCode < 9900) continue;
        const auto lines = ReadMenuRecord(i16(barCode - 9900));
        for (int i = 0; i < kMenuRecordLines; ++i)
            if (lines[std::size_t(i)].Number() == code)
                return Click(MenuBarItems[std::size_t(k)].x + 10, 10) + ListEntry(i) + "wait 800\n";
    }
    ADD_FAILURE() << "no menu list of the drawing holds " << code;
    return "";
}

// The entries of a menu set that run commands (not its heading, gaps and
// its Back and Leave entries): line and code.
std::vector<std::pair<int, TCommandCode>> Entries(i16 set) {
    std::vector<std::pair<int, TCommandCode>> out;
    const auto lines = ReadMenuRecord(set);
    for (int i = 0; i < kMenuRecordLines; ++i) {
        const TCommandCode code = lines[std::size_t(i)].Number();
        if (code != 0 && code != 9900 && code != 9998 && !lines[std::size_t(i)].Caption(18).empty())
            out.emplace_back(i, code);
    }
    EXPECT_FALSE(out.empty()) << "menu set " << set;
    return out;
}

int LineOf(i16 set, TCommandCode code) {
    const auto lines = ReadMenuRecord(set);
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == code) return i;
    ADD_FAILURE() << "menu set " << set << " has no " << code;
    return 0;
}

// Debugging a walk: QUOR_WALK_PNG names a folder that gets the screen after
// every entry.
std::string Shot() {
    static int n = 0;
    const char* folder = std::getenv("QUOR_WALK_PNG");
    return folder ? "png " + std::string(folder) + "/" + std::to_string(++n) + ".png\n" : std::string();
}

// The workspaces entered from the drawing's menu lists. Each entry is
// chosen in a visit of its own: the workspace's entry command is wrapped,
// and the wrapper hands the script one entry (its window left with Esc,
// then Esc and the key of the Back or Leave entry in case the list is still
// there) before the workspace runs, and the next visit only once the
// workspace has ended, whatever Esc does on its list. The keys are none of
// the lists the drawing shows after them, where an Esc takes no command.
struct TWorkspace {
    TCommandCode enter;  // its entry in the drawing's menu lists
    i16 set;
    const char* backKey;
    bool rightCloses;  // its dialogs stay on Esc and end on the right button
};
const TWorkspace kWorkspaces[] = {
    {9923, 23, "K", true},   // raster photo
    {9929, 29, "B", false},  // stamp
    {9931, 31, "K", false},  // projection
    {3498, 19, "K", false},  // dental crowns
};

struct TVisits {
    std::vector<std::pair<int, TCommandCode>> entries;
    std::size_t next = 0;
    std::string enter;
    TCommandHandler original = nullptr;
};
std::vector<TVisits> gVisits;
// What comes after the last visit.
std::string gAfterVisits;

void VisitWorkspace() {
    std::size_t k = 0;
    while (k < std::size(kWorkspaces) && kWorkspaces[k].enter != CurrentCommand) ++k;
    TVisits& v = gVisits[k];
    // The dental workspace asks for a blank while none is chosen: the first
    // visit shows that dialog and cancels it, the later ones find blank 1.
    std::string opening;
    if (CurrentCommand == 3498 && v.next == 0) {
        opening = "wait 300\n" + Shot() + kEsc;
    } else if (CurrentCommand == 3498) {
        TDentalJobParams job;
        ReadDentalJobRecord(job);
        job.BLANKNR = 1;
        WriteDentalJobRecord(job);
    }
    if (v.next < v.entries.size()) {
        const auto [i, code] = v.entries[v.next++];
        const std::string right = kWorkspaces[k].rightCloses ? "click right " + At(ListX(), ListY(i)) + "\nwait 100\n" : "";
        test::RunningBackend->AddScript(opening + ListEntry(i) + "wait 300\n" + Shot() + right +
                                        LeaveCommand(code, ListX(), ListY(i)) + kEsc + "key " + kWorkspaces[k].backKey +
                                        "\nwait 300\n");
    }
    v.original();
    if (v.next < v.entries.size()) test::RunningBackend->AddScript(v.enter);
    else if (k + 1 < gVisits.size()) test::RunningBackend->AddScript(gVisits[k + 1].enter);
    else test::RunningBackend->AddScript(gAfterVisits);
}

// The relief workspace's sets and the keys of its menu bar.
const std::pair<i16, const char*> kReliefSets[] = {{45, "F"}, {46, "E"}, {47, "M"}, {48, "T"}, {49, "V"}, {50, "P"}};

void WalkWorkspaces() {
    std::string s = "wait 2500\n";
    // The relief workspace, entered with its file set: each set chosen on
    // its menu bar, each entry; Back of the file set leaves it.
    s += OpenFromBar(9945);
    for (const auto& [set, key] : kReliefSets)
        for (const auto& [i, code] : Entries(set))
            s += std::string("key Alt+") + key + "\nwait 100\n" + ListEntry(i) + "wait 300\n" + Shot() +
                 LeaveCommand(code, ListX(), ListY(i));
    s += "key Alt+F\nwait 100\n" + ListEntry(LineOf(45, 9900)) + "wait 800\n";
    // The scanner stays on Esc: entered once, left by its Leave entry.
    s += OpenFromBar(9917);
    for (const auto& [i, code] : Entries(17)) s += ListEntry(i) + "wait 300\n" + Shot() + LeaveCommand(code, ListX(), ListY(i));
    s += ListEntry(LineOf(17, 9998)) + "wait 800\n";
    gVisits.clear();
    for (const TWorkspace& w : kWorkspaces) {
        gVisits.push_back({Entries(w.set), 0, OpenFromBar(w.enter), CommandHandlerOf(w.enter)});
        RegisterCommandHandler(w.enter, w.enter, VisitWorkspace);
    }
    // The utility lists: the sensor data list (Esc), the special tools (the
    // right button ends them).
    gAfterVisits = OpenFromBar(7946) + Shot() + kEsc;
    gAfterVisits += OpenFromBar(7944) + Shot() + "click right 600 500\nwait 100\nquit\n";
    test::RunningBackend->AddScript(s + gVisits.front().enter);
}

// ---- The language sets --------------------------------------------------------------------

// The texts of a message file by number.
std::map<int, std::string> MessageSet(const std::string& bytes) {
    std::map<int, std::string> out;
    for (std::size_t at = 0; at + kMessageRecordSize <= bytes.size(); at += kMessageRecordSize)
        if (const std::string t = Shown(bytes.substr(at, 39)); !t.empty()) out[int(at / kMessageRecordSize)] = t;
    return out;
}

// What the default set shows: its message texts and the menu file's
// captions.
std::set<std::string> EnglishTexts(const std::map<int, std::string>& messages, const std::string& menuFile) {
    std::set<std::string> out;
    for (const auto& [n, t] : messages) out.insert(t);
    for (std::size_t at = 0; at + kMenuLineSize <= menuFile.size(); at += kMenuLineSize)
        if (const std::string t = Shown(MenuLineOf(menuFile.substr(at, kMenuLineSize)).Caption(28)); !t.empty())
            out.insert(t);
    return out;
}

// The wordings only the German set has: its texts whose English text
// differs and that are no English text anywhere.
std::set<std::string> GermanOnly(const std::map<int, std::string>& english, const std::set<std::string>& englishTexts,
                                 const std::map<int, std::string>& german) {
    std::set<std::string> out;
    for (const auto& [n, t] : german) {
        const auto e = english.find(n);
        if ((e == english.end() || e->second != t) && !englishTexts.count(t)) out.insert(t);
    }
    return out;
}

// The pieces of a shown text a caption may be: the whole, and its parts
// between colons, equal signs and runs of blanks.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out{Trimmed(text)};
    std::string piece;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const bool cut = k == text.size() || text[k] == ':' || text[k] == '=' ||
                         (text[k] == ' ' && k + 1 < text.size() && text[k + 1] == ' ');
        if (!cut) {
            piece += text[k];
            continue;
        }
        if (!Trimmed(piece).empty()) out.push_back(Trimmed(piece));
        piece.clear();
    }
    return out;
}

// Whether a piece is the start of an English text (a dialog shows a
// label up to its unit, a list cuts a caption to its width).
bool StartsAnEnglishText(const std::set<std::string>& english, const std::string& piece) {
    const auto at = english.lower_bound(piece);
    return at != english.end() && at->compare(0, piece.size(), piece) == 0;
}

// A range written with decimal commas ("[-0,5..+0,5]"): the German way.
bool HasCommaRange(const std::string& text) {
    static const std::regex kCommaRange(R"(\[[-+/]*[0-9]+,[0-9])");
    return std::regex_search(text, kCommaRange);
}

bool HasGermanLetter(const std::string& utf8) {
    for (const char* letter : {"ä", "ö", "ü", "ß", "Ä", "Ö", "Ü"})
        if (utf8.find(letter) != std::string::npos) return true;
    return false;
}

class WorkspaceCaptions : public test::ProgramRun {};

TEST_F(WorkspaceCaptions, EveryTextShownInTheWalkedWorkspacesHasItsEnglishWording) {
    WriteParams(1, 0);
    // The grey relief view: the lit one polls Esc on every row it draws.
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(58) + 10)] = 1;
    WriteAll(RunPath("QUOR.PAR"), par);
    test::ReliefSpec spec;
    spec.rows = spec.columns = 20;
    spec.dz = 0.01f;
    spec.zmax = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(400, 100)));
    gShown.clear();
    gRun = TCellRun{};
    ShellServices.startWindow = WalkWorkspaces;
    text::SetTextWatcher(WatchText);
    const int code = Run("", [] {
        TMessageBoxHooks h = GetMessageBoxHooks();
        h.show = RecordBox;
        SetMessageBoxHooks(h);
    }, false);
    text::SetTextWatcher(nullptr);
    FlushRun();
    EXPECT_EQ(code, kExitQuitMessage);

    const std::map<int, std::string> english = MessageSet(ReadAll(RunPath("QUOR.TX0")));
    const std::set<std::string> englishTexts = EnglishTexts(english, ReadAll(RunPath("QUOR.TXT")));
    const std::set<std::string> germanOnly =
        GermanOnly(english, englishTexts, MessageSet(ReadAll(RunPath("QUOR_DE.TX0"))));
    ASSERT_TRUE(germanOnly.count("Relief speichern"));
    // The walk reached the lists it walks: the relief save list among them.
    std::set<TCommandCode> commands;
    bool saveList = false;
    for (const TShown& t : gShown) {
        commands.insert(t.code);
        saveList = saveList || t.text.find("Data without border") != std::string::npos;
    }
    EXPECT_TRUE(saveList);
    for (const TCommandCode c : {1752, 1741, 1757, 1774, 1116, 1800, 1703, 2023, 8003, 9932, 3503})
        EXPECT_TRUE(commands.count(c)) << "nothing was drawn while " << c << " ran";

    // A German wording, or a German letter in a text that no English text
    // of the program holds (a name in the data is none of the walk's).
    std::set<std::string> reported;
    for (const TShown& t : gShown) {
        const std::vector<std::string> pieces = Pieces(t.text);
        bool german = false, known = false;
        for (const std::string& p : pieces) {
            const bool startsEnglish = StartsAnEnglishText(englishTexts, p);
            german = german || (germanOnly.count(p) && !startsEnglish);
            known = known || startsEnglish;
        }
        german = german || (HasGermanLetter(t.text) && !known) || HasCommaRange(t.text);
        if (german && reported.insert(t.text).second)
            ADD_FAILURE() << "command " << t.code << " shows \"" << t.text << "\"";
    }
}

// ---- Lists the walk does not open ---------------------------------------------------------

// The message set the texts come from: the default one, or the German one
// that the language switch copies over it.
void UseMessageSet(const std::string& path) {
    sys::Close(MessageFile);
    if (path.empty()) {
        OpenMessageFile();
        return;
    }
    sys::Assign(MessageFile, path);
    sys::Reset(MessageFile, 1);
}

std::string Caption(const TMenuList& list, int entry) { return Shown(list.Captions[std::size_t(entry - 1)].Str()); }

std::string FilterOf(TFileKind kind) {
    std::string filter, allowed;
    BuildFileFilter("", kind, filter, allowed);
    return Shown(filter);
}

// The property store with an ornament-point object of the default form (1),
// object 1.
std::string OrnamentPointStore() {
    const TPropSchema* schema = FindPropSchema(-978);
    TPropValues v;
    SetPropDefaults(*schema, v);
    std::string text;
    BuildPropValueText(*schema, v, text);
    return PropertyHeaderLine(1) + "\r\n" + std::string(PropertyTypeCode(-978)) + " " + text + "\r\n";
}

class WorkspaceCaptionSets : public test::RunDirTest {};

// Captions of lists and dialogs deeper than the walk goes: English in the
// default set, the German wording in the German set.
TEST_F(WorkspaceCaptionSets, DeeperListsShowEnglishAndTheGermanSetKeepsItsWording) {
    RasterDialogState dither{};
    TExtractSettings pixels{};
    pixels.unit = 2;
    TReliefHeader header{};
    header.columns = header.rows = 10;
    header.dx = header.dy = 0.5f;
    struct TRow {
        const char* what;
        std::function<std::string()> shown;
        std::string english, german;  // a piece of what is shown (UTF-8)
    };
    const TRow rows[] = {
        {"file kind 22", [] { return FilterOf(22); }, "|STL - Stereolithography|", "|STL - Stereolithographie|"},
        {"file kind 27", [] { return FilterOf(27); }, "|QRL - Tekvol Relief unpacked|*.qrl|QRP - Tekvol Relief packed|",
         "|QRL - Tekvol Relief unpackt|*.qrl|QRP - Tekvol Relief packt|"},
        {"file kind 23", [] { return FilterOf(23); }, "|CNC - WinPC-NC ISO data|*.cnc|MES - WinPC-NC probe data|",
         "|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|"},
        {"file kind 24", [] { return FilterOf(24); }, "|NC  - NCGraf ISO support points|*.nc |DXF - NCGraf DXF support points|",
         "|NC  - NCGraf ISO-Stützp.|*.nc |DXF - NCGraf DXF-Stützp.|"},
        {"file kind 25", [] { return FilterOf(25); },
         "|ASC - ASCII support points|*.asc|DXF - DXF support points|*.dxf|IBL - Support points|",
         "|ASC - ASCII-Stützp.|*.asc|DXF - DXF-Stützpkt.|*.dxf|IBL - Stützpunkte|"},
        {"dither density", [&] { TMenuList l; BuildDitherCutMenu(l, dither, ""); return Caption(l, 5); },
         "[-0.5..+0.5]:", "[-0,5..+0,5]:"},
        {"smoothing index 6", [] { return Shown(SmoothingIndexEntry(6)); }, "Std.   6", "Stand. 6"},
        {"ornament point row", [&] {
             WriteAll(RunPath("EIGENSCH.TMP"), OrnamentPointStore());
             return Shown(DescribeReliefObject(-1001.0f).text);
         }, "Ball point", "Kugelpunkt"},
        {"extract unit", [&] {
             TMenuList l;
             ExtractDialogList(l, TExtent2D{}, header, pixels);
             return Caption(l, 8);
         }, ": px", ": Pix."},
        // The extract's edges and size under labels of their own, not the
        // plate dialog's margins.
        {"extract info line", [&] { return Shown(ExtractInfoLineText(header, 2)); },
         "Relief Left: 0 px Bottom: 0 px Right: 10 px Top: 10 px", "Relief Links: 0 Pix. Unten: 0 Pix. Rechts: 10 Pix. Oben: 10 Pix."},
        {"extract x1", [&] {
             TMenuList l;
             ExtractDialogList(l, TExtent2D{}, header, pixels);
             return Caption(l, 6);
         }, "x1 Right: 0", "x1 Rechts: 0"},
        {"extract width", [&] {
             TMenuList l;
             ExtractDialogList(l, TExtent2D{}, header, pixels);
             return Caption(l, 2) + "|" + Caption(l, 1);
         }, "Width: 0|Extract: Shape: rectangle", "Breite: 0|Auszug: Form: Rechteck"},
        // The volume view's settings say what they do: the area the relief
        // covers, and each resolution's grid, finest first.
        {"volume area", [] {
             TMenuList l, m;
             BuildVolumeSettingsMenu({0, 2, 0}, l);
             BuildVolumeSettingsMenu({1, 2, 0}, m);
             return Caption(l, 1) + "|" + Caption(m, 1);
         }, "Area: paths and layout|Area: paths only", "Bereich: Bahnen und Layout|Bereich: nur Bahnen"},
        {"volume resolutions", [] {
             TMenuList l;
             BuildVolumeResolutionMenu(l);
             return Caption(l, 1) + "|" + Caption(l, 3) + "|" + Caption(l, 6);
         }, "Finest (4 cells a pixel)|Medium (1 cell a pixel)|Coarsest (1 cell in 4 pixels)",
         "Feinste (4 Zellen je Pixel)|Mittel (1 Zelle je Pixel)|Gröbste (1 Zelle je 4 Pixel)"},
        // Screens outside these workspaces that drew German only.
        {"navigator entry 13", [] { return Shown(BlockNavigatorMenuList().Captions[12].Str()); },
         "Delete depth passes", "Spantiefen löschen"},
        {"swirl entry 2", [] { TMenuList l; BuildTrochoidMenu(l, 0, 0); return Caption(l, 2); },
         "Umek Swirl channel", "Umek Wirbel Kanal"},
        {"swirl entry 6", [] { TMenuList l; BuildTrochoidMenu(l, 0, 0); return Caption(l, 6); },
         "Umek Spiral contour", "Umek Spiral Umfräsung"},
        {"pitch table", [] { return Shown(ResolutionCaption(kPitchTable[0])); }, "5 mm / 6400 steps",
         "5 mm / 6400 Schr."},
        {"motor table", [] { return Shown(ResolutionCaption(kMotorTable[2])); }, "AC servo (204.8)",
         "ACServo (204,8)"},
        {"plotter dialect not listed", [] { return Shown(PlotterDialectName(999)); }, "unknown", "unbekannt"},
    };
    // The captions' grids are the ones the volume's relief gets: entry k
    // of the menu is resolution k - 1, whose grid step is the pixel times
    // the factor.
    EXPECT_EQ(VolumeResolutionOfChoice(1), 0);
    EXPECT_EQ(VolumeResolutionOfChoice(6), 5);
    const f32 factors[6] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (u8 k = 0; k < 6; ++k) EXPECT_EQ(PathMillResolutionFactor(k), factors[k]) << int(k);
    for (const bool german : {false, true}) {
        UseMessageSet(german ? RunPath("QUOR_DE.TX0") : std::string());
        for (const TRow& r : rows) {
            const std::string shown = r.shown();
            EXPECT_NE(shown.find(german ? r.german : r.english), std::string::npos)
                << r.what << (german ? " (German set)" : "") << " shows \"" << shown << "\"";
        }
    }
    UseMessageSet("");
}

}  // namespace
}  // namespace quor
