#include <cctype>
#include <set>
#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "MenuFileLines.h"
#include "shell/CommandTable.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/PullDownMenus.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::MenuLine;
using test::MenuRecord;

class MenuFileTest : public test::RunDirTest {
protected:
    void UseMenuFile(const std::string& bytes) {
        WriteAll(RunPath("QUOR.TXT"), bytes);
        OpenMenuFile();
        ASSERT_EQ(CamError, 0);
    }
};

// The generated menu file: every menu names only table commands, every
// command is on some menu, and the bars name menu sets that exist.
TEST_F(MenuFileTest, GeneratedMenusCoverTheCommandTable) {
    OpenMenuFile();
    ASSERT_EQ(CamError, 0);
    const i32 records = FileSize(MenuFile) / kMenuRecordSize;
    ASSERT_GT(records, 50);
    std::set<int> onMenus;
    for (i16 n = 0; n < records; ++n) {
        const bool bar = n == kDrawingMenuBar || n == kReliefMenuBar;
        for (const TMenuLine& line : ReadMenuRecord(n)) {
            bool ok = false;
            const int code = line.Number(&ok);
            EXPECT_TRUE(ok) << "record " << n;  // every line converts (the log search relies on it)
            const std::string caption = line.Caption(18);
            if (caption.empty() || code == 0) continue;
            EXPECT_LE(line.Caption(28).size(), bar ? 15u : 18u) << caption;
            if (line.HotKey() != ' ') {
                std::string upper;
                for (char c : caption) upper += char(std::toupper(u8(c)));
                EXPECT_NE(upper.find(line.HotKey()), std::string::npos) << caption;
            }
            if (n == kDrawingMenuBar) {
                // A bar item names a menu set that has entries.
                ASSERT_GE(code, 9901) << caption;
                const auto set = ReadMenuRecord(i16(code - 9900));
                EXPECT_FALSE(set[1].Caption().empty()) << caption;
                continue;
            }
            // Two offset operations have no slot in the full command table,
            // nor have the boundary split and the layer clip menu that wait
            // in the Extra menu for their own menus, nor the climb and
            // conventional check and its feed control, nor the tool-load
            // feed control and the clearing bench, nor the area clearing
            // (864) and its settings (865), nor the milling
            // track, whose icon is the status button's, nor the spiral, nor
            // the trochoidal milling (863), nor the redraw (1), the new
            // view (1102) and zoom (1107) of the tool bar and the layer
            // chooser (1109) in the View menu, nor the text edited at the
            // cursor (45) in the Extra menu:
            // their entries show no icon and stay out of the icon panel. So
            // does the machine window's surface digitising (3229), an entry
            // of that window's list only, the listing printout beside the
            // print commands (3235), the point height (627) and the CAM-sort
            // station menu (3418), the zigzag band (11) and the SVG import
            // (10), which have no keyword.
            const bool noSlot = code == 704 || code == 712 || code == 8806 || code == 8808 || code == 666 ||
                                code == 667 || code == 664 || code == 665 || code == 1306 || code == 852 ||
                                code == 3229 || code == 3235 || code == 627 || code == 3418 || code == 11 ||
                                code == 10 || code == 863 || code == 864 || code == 865 || code == 1 ||
                                code == 1102 || code == 1107 || code == 1109 || code == 45 ||
                                // The relief workspace's .RLF and .BFF exchange and BMP export,
                                // its DXF faces per grid cell, its border dialog of its own and
                                // its background difference.
                                code == 3301 || code == 3302 || code == 3305 || code == 1766 || code == 3314 ||
                                code == 1786 || code == 1780 ||
                                // The relief body's measured points of a part and of a DIN/ISO program.
                                code == 3303 || code == 3304 ||
                                // The hidden utility menus.
                                code == 7944 || code == 7946 ||
                                // The dental workspace's entry.
                                code == 3498 ||
                                // The relief workspace's hammer blows (no slot of the table).
                                code == 1814;
            // The font editor's commands without a keyword (set 11) show no
            // icon either.
            const bool fontEditorOnly = n == 11;
            // Nor do the spline edit loop's curve resolution and view
            // commands (set 24), which only that loop reads.
            const bool splineLoopOnly = n == 24;
            // Nor do the text tools' size factor, mark menu and move to the
            // current layer (set 21), which only the tools' loop reads.
            const bool textToolsOnly = n == 21 && (code == 45 || code == 1323 || code == 7926);
            // Nor do the scanner workspace's single thinning pass, its view
            // commands and its layer choice (set 17).
            const bool scannerOnly = n == 17 && (code == 8206 || code == 1105 || code == 1106 || code == 7926);
            // Nor do the dental workspace's renumbering and its zoom to
            // the blank (set 19).
            const bool dentalOnly = n == 19 && (code == 3519 || code == 1105);
            // Nor does the radius body's axis flip (set 134).
            const bool radiusBodyOnly = n == 134 && code == 8721;
            // Nor do the lying cone's, the polyline body's and the
            // polyradius body's axis flips (sets 137 to 139), nor the
            // two-profile body's profile files and combination (set 140).
            const bool coneOrPolyRadiusOnly =
                (n == 137 && code == 8751) || (n == 138 && code == 8764) || (n == 139 && code == 8721) ||
                (n == 140 && (code == 8611 || code == 8612 || code == 8616));
            // Nor do the 3D view's turning and zoom entries (set 25), which
            // only the view's loop reads.
            const bool view3DOnly = n == 25;
            // Nor do the planes per layer's layer choice and result views (set 132) and the
            // ellipse body's steppers (set 136).
            const bool planesOnly = n == 132 && (code == 8620 || code == 8621 || code == 7926 || code == 8708);
            const bool ellipseOnly = n == 136 && (code == 8743 || code == 8744 || code == 8746 || code == 8747);
            // Nor do the support-point body's switch of depths and heights,
            // its grid values and its profiles (set 141).
            const bool supportBodyOnly = n == 141 && (code == 8777 || code == 8778 || code == 8789);
            // Nor do the stamp workspace's choice of the work layers, the
            // deletion and arrays of their paths and its layer change (set 29).
            const bool stampOnly =
                n == 29 && (code == 2005 || code == 2012 || code == 2020 || code == 2021 || code == 7926);
            // Nor does the relief region closing (set 46), which the command
            // table lists without a keyword.
            const bool regionClosingOnly = n == 46 && code == 1783;
            if ((noSlot || fontEditorOnly || splineLoopOnly || textToolsOnly || scannerOnly || dentalOnly ||
                 radiusBodyOnly || view3DOnly || planesOnly || ellipseOnly || supportBodyOnly || coneOrPolyRadiusOnly ||
                 stampOnly || regionClosingOnly) &&
                line.PanelFlag() == '0')
                continue;
            EXPECT_NE(KeywordOfCommand(TCommandCode(code)), "") << "record " << n << " names " << code;
            onMenus.insert(code);
        }
    }
    // The output command of the raster-photo workspace belongs to its
    // menus, which are not in the file yet; so does the font command of the
    // text workspace (1370).
    // Nor are the table's commands that no routine of the drawing
    // workspace runs: entries only guessed from the table (the outline and
    // clearing rows 52-54, 82, 860, 861, the file and import entries 520,
    // 3001, 3093, 3116, 3187, the test field 1297, 1405, the navigators
    // 6001-6005, the relief workspace's 1901-1904 and 1910-1912, the script
    // entries 2901 and 2921), entries of other workspaces' own loops that
    // wait for their menus (1096, 1353, 9997), relief and raster-photo
    // display commands (1097, 1103, 1104, 1108, 1116), and 1310 and 8917,
    // which no routine runs. The projection set carries its workspace's own
    // 15 and 16 in the place of 8622 and 8760, which no row of its loop
    // runs. The table's relief codes that the relief loop has no row for
    // (1704, 1705, 1753, 1810, 1815, 1816, 1819) and the 3D relief view's
    // own commands (1830-1839), which only that view's loop reads. The
    // table's scanner entries 8010 and 8013, which no routine runs. 3312,
    // the text store's append entry, is a line of that menu's own list.
    const std::set<int> offMenus{9927, 1370, 52,   53,   54,   82,   520,  860,  861,  1096, 1097, 1103,
                                        1104, 1108, 1116, 1297, 1310, 1353, 1405, 1901, 1902, 1903, 1904, 1910,
                                        1911, 1912, 2901, 2921, 3001, 3093, 3116, 3187, 6001, 6002, 6003, 6004,
                                        6005, 8622, 8760, 8917, 9997, 1704, 1705, 1753, 1810, 1815, 1816,
                                        1819, 1830, 1831, 1832, 1833, 1834, 1835, 1836, 1837, 1838, 1839, 8010, 8013, 3312,
                                        // The table's raster waves, which no routine runs.
                                        1771,
                                        // The table's stamp entries that no routine runs.
                                        2001, 2002};
    for (int s = 1; s <= kFilledCommandSlots; ++s) {
        const int code = std::abs((*CommandTable)[s].code);
        if (offMenus.count(code)) continue;
        EXPECT_TRUE(onMenus.count(code)) << "command " << code << " is on no menu";
    }
}

// The Import and Export entries read as a list of formats: each caption
// names the format its command reads or writes, and every format entry of
// the two menus is in the table.
TEST_F(MenuFileTest, ImportAndExportCaptionsNameTheirFormat) {
    OpenMenuFile();
    ASSERT_EQ(CamError, 0);
    struct Format {
        i16 record;
        int code;
        const char* word;  // in the caption, any case
    };
    const Format formats[] = {
        {3, 3014, "Q2R"},          {3, 3026, "DXF"},          {3, 3006, "PostScript"},   {3, 3007, "PDF"},
        {3, 3008, "HP-GL"},        {32, 3002, "ZEI"},         {32, 3003, "ZEI"},         {32, 3009, "Drill"},
        {32, 3016, "ASCII"},       {32, 3017, "CADD"},        {32, 3018, "metafile"},    {32, 3019, "Mastercam"},
        {32, 3021, "DIG"},         {32, 3022, "SOR"},         {32, 3023, "Excellon"},    {32, 3024, "TK3"},
        {32, 3027, "DIN/ISO"},     {32, 3028, "APT"},         {32, 3029, "LOG"},         {32, 3030, "plotter"},
        {32, 10, "SVG"},           {33, 3101, "ZEI"},         {33, 3102, "EPS"},         {33, 3103, "HP-GL"},
        {33, 3104, "DXF"},         {33, 3105, "ASCII"},       {33, 3106, "TM1"},         {33, 3107, "DIN/ISO"},
        {33, 3108, "ADI"},         {33, 3109, "HP-GL"},       {33, 3111, "Q2R"},         {33, 3112, "ISO"},
        {33, 3115, "Laser"},       {33, 3117, "DATRON"},      {33, 3118, "SOR"},         {33, 3119, "Roland"},
        {33, 3122, "DIG"},         {33, 3124, "CADD"},        {33, 3125, "NCI"},         {33, 3126, "TK3"},
        {33, 3127, "ZEI"},         {33, 3128, ".3"},          {33, 3129, "LOG"},         {33, 3130, "TDP"},
    };
    auto upper = [](std::string t) {
        for (char& c : t) c = char(std::toupper(u8(c)));
        return t;
    };
    for (const Format& f : formats) {
        std::string caption;
        for (const TMenuLine& line : ReadMenuRecord(f.record))
            if (line.Number() == f.code) caption = line.Caption(18);
        EXPECT_NE(upper(caption).find(upper(f.word)), std::string::npos)
            << "record " << f.record << ", " << f.code << ": \"" << caption << "\"";
    }
    // Nothing of the two format menus is left out of the table, but the
    // export's "nothing to do" entry.
    for (i16 record : {i16(32), i16(33)})
        for (const TMenuLine& line : ReadMenuRecord(record)) {
            const int code = line.Number();
            if (code == 0 || code == 3123) continue;
            bool listed = false;
            for (const Format& f : formats) listed = listed || (f.record == record && f.code == code);
            EXPECT_TRUE(listed) << "record " << record << ", " << code;
        }
}

TEST_F(MenuFileTest, LineRules) {
    UseMenuFile(MenuRecord({MenuLine("Heading", 0, ' ', '0'), MenuLine("Open drawing      cut", 3011, 'o', '2'),
                            MenuLine("Broken", 0), MenuLine("", 0)}) +
                std::string("short"));
    auto rec = ReadMenuRecord(0);
    EXPECT_EQ(rec[0].PanelFlag(), '0');
    EXPECT_EQ(rec[1].Caption(), "Open drawing");  // cut to 18, trailing blanks gone
    EXPECT_EQ(rec[1].HotKey(), 'O');
    EXPECT_EQ(rec[1].Number(), 3011);
    // Reading past the end gives blank lines, never an error.
    auto past = ReadMenuRecord(1);
    EXPECT_EQ(past[0].text, std::string(40, ' '));
    bool ok = true;
    EXPECT_EQ(past[0].Number(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(past[25].Caption(), "");
}

TEST_F(MenuFileTest, MenuTextAndLogTextTakeTheFirstLine) {
    UseMenuFile(MenuRecord({MenuLine("", 0), MenuLine("Undo here", 632), MenuLine("Open drawing", 3011)}) +
                MenuRecord({MenuLine("Later open", 3011), MenuLine("Only here", 4711)}));
    EXPECT_EQ(MenuTextByNumber(3011), "Open drawing       ");
    EXPECT_EQ(MenuTextByNumber(4711), "Only here          ");
    EXPECT_EQ(MenuTextByNumber(5555), "");
    EXPECT_EQ(ChosenCommandLogText(3011), "Open drawing");
    EXPECT_EQ(ChosenCommandLogText(632), "UnDo");  // fixed text wins over the menu line
    EXPECT_EQ(ChosenCommandLogText(1306), "Fr\xE4serSpur");
    EXPECT_EQ(ChosenCommandLogText(5555), "");

    CurrentCommand = 3011;
    LogChosenCommand();
    CurrentCommand = 7926;  // not logged
    LogChosenCommand();
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("3011"), std::string::npos);
    EXPECT_NE(log.find(" Open drawing"), std::string::npos);
    EXPECT_EQ(log.find("7926"), std::string::npos);
}

TEST_F(MenuFileTest, LogSearchEndsAtALineThatDoesNotConvert) {
    std::string bad = MenuLine("Broken", 0);
    bad.replace(36, 4, "ab12");
    UseMenuFile(MenuRecord({MenuLine("First", 100), bad, MenuLine("After", 3011)}));
    EXPECT_EQ(ChosenCommandLogText(3011), "");
    EXPECT_EQ(MenuTextByNumber(3011), "After              ");
}

TEST_F(MenuFileTest, PullDownListAndSeparators) {
    UseMenuFile(MenuRecord({}) +
                MenuRecord({MenuLine("Copy", 68, 'C'), MenuLine("Delete", 69), MenuLine("Open", 3011), MenuLine("", 0),
                            MenuLine("Save", 3113)}) +
                MenuRecord({MenuLine("Alone", 3011)}));
    TMenuList list;
    std::array<TCommandCode, kMenuRecordLines> codes{};
    BuildPullDownList(120, 1, list, codes);
    EXPECT_EQ(list.X, 120);
    EXPECT_EQ(list.Y, 20);
    EXPECT_EQ(list.FrameStyle, 20);
    EXPECT_EQ(list.Options, 0);
    EXPECT_EQ(list.States[0], 129);
    EXPECT_EQ(list.Captions[3].Str(), std::string(1, kSeparatorCaption));
    EXPECT_EQ(list.Captions[5].Str(), "");  // after the last entry stays empty
    EXPECT_EQ(list.Keywords[0].Str(), "KOPIEREN");
    // A selection command keeps its code: the loop must never see -68.
    EXPECT_EQ(codes[0], 68);
    TakePullDownResult(1, codes);
    EXPECT_EQ(CurrentCommand, 68);
    EXPECT_EQ(CommandChosen, 1);

    CommandChosen = 0;
    TakePullDownResult(0, codes);  // Esc or a click outside
    EXPECT_EQ(CurrentCommand, 0);
    EXPECT_EQ(CommandChosen, 0);

    BuildPullDownList(0, 2, list, codes);  // last entry is entry 1: no separators
    for (int i = 1; i < 26; ++i) EXPECT_TRUE(list.Captions[std::size_t(i)].Empty());
}

TEST_F(MenuFileTest, MenuBarAndListLoad) {
    UseMenuFile(MenuRecord({MenuLine("File", 9902, 'F'), MenuLine("Draw", 9904, 'd'), MenuLine("", 0)}) +
                MenuRecord(
                    {MenuLine("Head", 0), MenuLine("Copy", 68, 'C'), MenuLine("", 0), MenuLine("Delete", 69, 'D')}));
    ReadMenuBarRecord(0);
    EXPECT_EQ(MenuBarText.Str(), "File  Draw");
    EXPECT_EQ(MenuBarItems[2].textPos, 6);
    EXPECT_EQ(MenuBarItems[2].hotKey, 'D');
    EXPECT_EQ(MenuBarItems[1].code, 9902);
    // Default width 6 pixels a character: item 2 starts at 36; the end of the
    // text is measured before the trailing blanks are removed.
    EXPECT_EQ(MenuBarItems[2].x, 36);
    EXPECT_EQ(MenuBarTextEnd(), 72);
    EXPECT_EQ(MenuBarItemAt(10), 1);
    EXPECT_EQ(MenuBarItemAt(37), 2);
    EXPECT_EQ(MenuBarItemAt(72), 0);

    LoadMenuList(1);
    EXPECT_EQ(CurrentMenuSet, 1);
    MenuListLast = LastMenuListEntry();
    EXPECT_EQ(MenuListLast, 3);
    EXPECT_EQ(MenuListEntries[1].code, 68);  // the list keeps the file's code
    MenuListRect = ButtonRec(1, 1103, 51, 1279, 529);
    EXPECT_EQ(MenuListEntryAt(51 + 10), -1);      // the first row is not an entry
    EXPECT_EQ(MenuListEntryAt(51 + 17), 0);
    EXPECT_EQ(MenuListEntryAt(51 + 17 * 4 + 2), 3);
    EXPECT_EQ(MenuListEntryAt(51 + 17 * 3 + 35), -1);  // below the last entry
    EXPECT_EQ(MiddleButtonAlternative(618), 627);
    EXPECT_EQ(MiddleButtonAlternative(700), 0);
}

}  // namespace
}  // namespace quor
