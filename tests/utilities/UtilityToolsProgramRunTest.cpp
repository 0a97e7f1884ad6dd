// The utility tools in a scripted run of the whole program, every folder in
// a temporary tree and the clock fixed on 2025-12-16: from command 7946 the
// consumption graph, the day logs and the history before 12/2025 (sensor
// layers reloaded, two files gone and asked about, a PNG of the charts);
// from 7944 the video suffixes, the mail list, a file scrambled once and
// another twice (byte for byte back), a folder tree scrambled (a link out of
// it not followed), the profile cleaned on questions, a folder listed, the
// photo renaming and name appending, the duplicate search, the letter list,
// the .tkp and .tkq maps read back by Python and PIL, a damaged bitmap with
// its message, the photo date (a name without date refused) read back by
// Python, and a track appended to the current layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/LayerCount.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pil.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "utilities/SensorFiles.h"
#include "utilities/UtilityMenus.h"
#include "utilities/UtilitySettings.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Runs the whole program once through a long script and then judges it by the files, layers and
// pixels it left. SetUp writes the input files and sets startWindow, which stores the settings and
// hands the script to the running backend; the ToolRun helpers compose that script's clicks and
// typed names. At six points the script fires command 3011, whose handler ToolRunProbe adds a
// snapshot to gToolProbes. The test reads the snapshots by index and the files only after Run has
// returned, so they show the final state, and a probe added or moved in the script shifts the
// indices the assertions use.
struct TToolRunProbe {
    std::array<size_t, kMaxLayers> records{};
    int meterPixels = 0, layer1Pixels = 0;
};
// The command handler and the startWindow lambda capture nothing, so what they share with the
// fixture lives in these two globals; SetUp resets both before the run.
std::vector<TToolRunProbe> gToolProbes;
std::string gToolRunDir;

void ToolRunProbe() {
    TToolRunProbe p;
    for (int n = 0; n < kMaxLayers; ++n)
        p.records[size_t(n)] = test::LayerRecords(gToolRunDir + "Layer" + std::to_string(n) + ".TMP").size();
    const Image& img = test::RunningBackend->Screen();
    // Layers n and n + 27 share a colour, so this count for layer 18 also takes in visible curves
    // of layer 45, and the one for layer 1 those of layer 28.
    p.meterPixels = test::CountColour(img, test::Rgb(ColorCodeToRgb(LayerColor(18))), ViewLeft + 1, ViewTop + 1,
                                      ViewRight - 1, ViewBottom - 1);
    p.layer1Pixels = test::CountColour(img, test::Rgb(ColorCodeToRgb(LayerColor(1))), ViewLeft + 1, ViewTop + 1,
                                       ViewRight - 1, ViewBottom - 1);
    // The number is taken before the push, so tools4.png is the picture of gToolProbes[4].
    SavePng(gToolRunDir + "tools" + std::to_string(gToolProbes.size()) + ".png", img);
    gToolProbes.push_back(p);
}

std::string ToolRunCentre(const TButtonRec& r) { return test::ScriptClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// k counts the entries from 1. The menu is built and laid out with the program's own functions, so
// the click lands on the entry's centre even if the layout changes.
std::string ToolRunSensorEntry(int k) {
    TMenuList m;
    BuildSensorDataMenu(m);
    return test::BarMenuEntry('K', 37, kSensorDataCommand) + "wait 200\n" +
           ToolRunCentre(LayoutMenuList(m, 21, 2, 0).entries[size_t(k - 1)]) + "wait 2000\n";
}

// Opening is kept apart from choosing because the menu is still up after some tools. The script
// goes on directly to entries 2 to 5 and 7 to 10, but opens the menu anew before 14, 1, 11, 12, 15
// and 13.
std::string ToolRunSpecialOpen() { return test::BarMenuEntry('K', 37, kSpecialToolsCommand) + "wait 200\n"; }

std::string ToolRunSpecialEntry(int k) {
    TMenuList m;
    BuildSpecialToolsMenu(m);
    return ToolRunCentre(LayoutMenuList(m, 21, 2, 0).entries[size_t(k - 1)]) + "wait 300\n";
}

// A name typed into the file dialog's name field.
std::string ToolRunDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = test::ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at +
                    "wait 100\nkey End\n";
    // The field may already hold a name. From its end, 40 Backs clear up to 40 characters; a
    // longer one would leave its beginning in front of the typed name.
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 1000\n";
}

void ToolRunStoreFolder(int record, const std::string& osFolder) {
    // The folder is stored with its closing backslash. The record takes 256 bytes: one length byte
    // and up to 255 characters.
    ShortString<255> folder(sys::FromOsPath(osFolder) + "\\");
    WriteParamRecord(TParamRecord(record), &folder, 256);
}


// Counts lines of sensor data: longer than 8 characters, with a semicolon, and not a block
// heading. "Name: T01 1\r\n1765753200;x\r\n" gives 1. The '\r' stays in the line and counts
// towards its length; a last line without a line feed is counted too.
i64 ToolRunDataLines(const std::string& text) {
    i64 n = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (l.size() > 8 && l.find(';') != std::string::npos && l.rfind("Name:", 0) != 0) ++n;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

class UtilityToolsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        SetFixedClock(2025, 12, 16, 10, 0, 0);
        gToolProbes.clear();
        gToolRunDir = RunDir();
        test::WriteToolFolders(RunDir());
        for (const char* d : {"mail", "photos", "maps", "scr"}) fs::create_directories(RunPath(d));
        test::RunSensorOracle("files '" + RunPath("nubo") + "' all", RunPath("files.out"));
        // Each sensor that has a file gets an empty history file before the move in entry 6; table
        // rows without a file name are skipped.
        for (const TSensorRow& r : SensorTable())
            if (r.file != nullptr) test::WriteFileBytes(RunPath("history/") + r.file, "");
        // Counted before the program starts. The history files are still empty, so this sum over
        // nubo/ is the total that must be found again across both folders afterwards.
        for (const auto& e : fs::directory_iterator(RunPath("nubo")))
            original_ += ToolRunDataLines(ReadAll(e.path().string()));
        // The user's files.
        test::WriteFileBytes(RunPath("meter/Stromverbrauch2012.txt"),
                             "Datum Zeit HT NT\r\n251101 1000 100 50 a\r\n251104 1000 130 50 b\r\n"
                             "251105 1000 140 50 c\r\n");
        test::WriteFileBytes(RunPath("daylog/BD-DatenQ.txt"),
                             "BD 251101\r\n0800 S120 D080 P060\r\n2000 S125 D082 P061\r\nBD 251102\r\n0800 S118 D079 P058\r\n");
        test::WriteFileBytes(RunPath("daylog/TagesWerte.txt"), "251101 xxx05 xxx2 80.5\r\n251102 xxx03 xxx1 80.1\r\n");
        test::WriteFileBytes(RunPath("adr/ADR.txt"), "Herr Meier meier@x.de \xA7U\r\nFrau Kurz kurz@x.de \xA7KA-7\r\n");
        // All four photos get the same modification time, 30 August 2009 12:34:56 local time.
        // Entry 7 can thus name a camera file by date, and the date tool's effect shows later as a
        // changed time.
        test::RunPython(
            "from email.message import Message\n"
            "for name, frm, date in [('b.eml', 'Anna <anna@x.de>', 'Mon, 5 Jan 2009 17:03:11 +0100 (CET)'),\n"
            "                        ('a.eml', 'bert@x.de', 'Sun, 4 Jan 2009 09:00:00 +0000')]:\n"
            "    m = Message(); m['From'] = frm; m['Date'] = date; m['Subject'] = 'Hallo ' + name\n"
            "    m.set_payload('body'); open('" + RunPath("mail/") + "' + name, 'wb').write(m.as_bytes())\n"
            "import os, time\nt = time.mktime((2009, 8, 30, 12, 34, 56, 0, 0, -1))\n"
            "for n in ['IMG_1234.JPG', '20090830_123456.jpg', 'img_1.jpg', 'clip.wst']:\n"
            "    p = '" + RunPath("photos/") + "' + n; open(p, 'w').write(n); os.utime(p, (t, t))\n",
            RunDir());
        track_ = "TKGPS\r\nO 11160.5 10\r\nO 11170 20\r\nO 11180.25 5\r\n";
        test::WriteFileBytes(RunPath("mail/track.txt"), track_);
        // Keeps the low byte of each sum: k = 0 gives 0, k = 1 gives 37 and k = 7 gives 259 + 1 =
        // 260, stored as 4. Without the k / 7 part the pattern would repeat every 256 bytes.
        for (int k = 0; k < 3000; ++k) data_ += char(k * 37 + k / 7);
        test::WriteFileBytes(RunPath("scr/data.bin"), data_);
        test::WriteFileBytes(RunPath("scr/data2.bin"), data_);
        test::WriteFileBytes(RunPath("scr/tree/x.txt"), data_.substr(0, 100));
        test::WriteFileBytes(RunPath("scr/tree/sub/y.txt"), data_.substr(0, 10));
        test::WriteFileBytes(RunPath("outside/keep.txt"), data_.substr(0, 100));
        // A directory walk that went through this link would scramble outside/keep.txt, which the
        // test compares with its original bytes.
        fs::create_directory_symlink(RunPath("outside"), RunPath("scr/tree/sub/link"));
        const std::string cache = "profile/Temporary Internet Files/Content.IE5/";
        test::WriteFileBytes(RunPath(cache + "X1/c.tmp"), "c");
        // Both spellings of index.dat are present, lower case here and upper case under Cookies,
        // to show that the cleaning passes over either.
        test::WriteFileBytes(RunPath(cache + "X1/index.dat"), "i");
        test::WriteFileBytes(RunPath("profile/Cookies/a.txt"), "a");
        test::WriteFileBytes(RunPath("profile/Cookies/INDEX.DAT"), "i");
        test::WriteFileBytes(RunPath("profile/Recent/b.lnk"), "b");
        test::WriteFileBytes(RunPath("ref/pic.jpg"), data_);
        // Same length as ref/pic.jpg but with the first two bytes changed, and still expected in
        // the list of duplicates. other.jpg is one byte shorter, 2999 against 3000, and must not
        // appear there.
        test::WriteFileBytes(RunPath("search/deep/copy.jpg"), "XY" + data_.substr(2));
        test::WriteFileBytes(RunPath("search/other.jpg"), data_.substr(1));
        test::MapOracle("bmp8 '" + RunPath("maps/map.bmp") + "' 300 120", RunDir());
        test::MapOracle("bmp24 '" + RunPath("maps/grad.bmp") + "' 500 260", RunDir());
        // 300 by 120 pixels at one byte each need 36000 bytes, so a file cut at 2000 bytes ends
        // well inside the pixel data.
        test::WriteFileBytes(RunPath("maps/bad.bmp"), ReadAll(RunPath("maps/map.bmp")).substr(0, 2000));
        RegisterCommandHandler(3011, 3011, ToolRunProbe);
        ShellServices.startWindow = [] {
            ExtendLayerCount(kMaxLayers);
            // Entry 13 appends its track to the current layer, so this choice decides that the
            // test finds it in Layer3.TMP.
            CurrentLayer = 3;
            if (!sys::FileExists(LayerTmpName(3))) CreateEmptyFile(LayerTmpName(3));
            // Read, changed and written back whole, so the settings not named here keep their
            // values.
            TUtilitySettings s = ReadUtilitySettings();
            s.HistoryMonth = 12;
            s.HistoryYear = 2025;
            s.Folder = sys::FromOsPath(gToolRunDir + "photos") + "\\";
            // Together with the camera tag this explains the final photo names. IMG_1234.JPG
            // becomes 090830_123456_21234_Urlaub.JPG in entry 7 (date, time, tag 2, number 1234,
            // addition), and entry 8 appends a second _Urlaub. img_1.jpg is left alone by entry 7
            // and so carries the addition once.
            s.NameAddition = "Urlaub";
            s.CameraTag = '2';
            WriteUtilitySettings(s);
            // The script types bare names such as a.eml, data.bin and map.bmp into the file
            // dialogs and relies on these records pointing to the folders that hold them.
            ToolRunStoreFolder(50, gToolRunDir + "mail");
            ToolRunStoreFolder(11, gToolRunDir + "scr");
            ToolRunStoreFolder(10, gToolRunDir + "maps");
            LayoutLimits = MakeBox(11140, -20, 11290, 110);
            ShellServices.redrawWithView(LayoutLimits, 2);
            std::string script = "wait 2500\n" + test::kProbe;                                   // 0
            script += ToolRunSensorEntry(4) + test::kRest + test::kProbe;                               // 1 meter
            script += ToolRunSensorEntry(5) + test::kRest + test::kProbe;                               // 2 day logs
            script += ToolRunSensorEntry(2) + test::kRest + test::kProbe;                               // 3 sensors
            // The month and year are typed into two fields. The two answers of no go to the
            // questions about the two sensor files that moved to the history whole.
            script += ToolRunSensorEntry(6) + test::TypedField("12") + test::TypedField("2025") +
                      "answer no\nwait 300\nanswer no\nwait 2000\n" + ToolRunSensorEntry(8) + test::kRest +
                      test::kProbe;  // 4 history, every layer shown
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(14) + ToolRunDialogName("clip.wst");
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(1) + ToolRunDialogName("a.eml");
            // data.bin is scrambled once and data2.bin twice. The single pass is needed as well: a
            // tool that did nothing would also give data2.bin back unchanged.
            script += ToolRunSpecialEntry(2) + ToolRunDialogName("data.bin");
            script += ToolRunSpecialEntry(2) + ToolRunDialogName("data2.bin") + ToolRunSpecialEntry(2) + ToolRunDialogName("data2.bin");
            // A tree scrambled once (asked first; the link out of it not
            // followed), the profile cleaned on questions, a folder listed.
            script += ToolRunSpecialEntry(3) + ToolRunDialogName("tree/x.txt") + "answer yes\nwait 1000\n";
            // The answers are used up in the order of the questions: c.tmp yes, a.txt yes, b.lnk
            // no. A question about an index file would shift them and leave the wrong files
            // deleted.
            script += ToolRunSpecialEntry(4) + "answer yes\nwait 200\nanswer yes\nwait 200\nanswer no\nwait 500\n";
            script += ToolRunSpecialEntry(5) + ToolRunDialogName("maps/map.bmp");
            // The choice is made by counting keys, four Downs here and three for entry 8, so an
            // item added above the wanted one changes what Enter picks.
            script += ToolRunSpecialEntry(7) + "move 600 900\nwait 50\nkey Down\nkey Down\nkey Down\nkey Down\n"
                                        "wait 50\nkey Enter\nwait 1500\n";
            script += ToolRunSpecialEntry(8) + "move 600 900\nwait 50\nkey Down\nkey Down\nkey Down\n"
                                               "wait 50\nkey Enter\nwait 1500\n";
            script += ToolRunSpecialEntry(9) + "wait 500\n";
            script += ToolRunSpecialEntry(10) + "wait 300\n";
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(11) + ToolRunDialogName("map.bmp");
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(12) + ToolRunDialogName("grad.bmp");
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(11) + ToolRunDialogName("bad.bmp") + "answer ok\nwait 300\n";
            // One Down reaches the first item of the date tool's list, and the steps below add
            // more. The second item asks for a file, the third sets the date and the fourth ends
            // the tool. Only the first attempt, on the name without a date, needs an answer to a
            // message.
            const std::string down = "move 600 900\nwait 50\nkey Down\n";
            // The date tool: a name without date and time is refused with
            // its message, then a dated photo gets its time.
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(15) + ToolRunDialogName("img_1_Urlaub.jpg") + down +
                      "key Down\nkey Enter\n" + ToolRunDialogName("img_1_Urlaub.jpg") + down +
                      "key Down\nkey Down\nkey Enter\nanswer ok\nwait 300\n" + down +
                      "key Down\nkey Enter\n" + ToolRunDialogName("090830_123456_2_Urlaub_Urlaub.jpg") + down +
                      "key Down\nkey Down\nkey Enter\nwait 300\n" + down + "key Down\nkey Down\nkey Down\nkey Enter\nwait 300\n";
            script += ToolRunSpecialOpen() + ToolRunSpecialEntry(13) + ToolRunDialogName("track.txt") + test::kRest + test::kProbe;  // 5
            ASSERT_TRUE(test::RunningBackend->AddScript(script + "quit\n"));
        };
    }
    void TearDown() override {
        // The command handler and the fixed clock are global and would outlive this fixture, so
        // both are taken back before the base class cleans up.
        RegisterCommandHandler(3011, 3011, nullptr);
        ClearFixedClock();
        ProgramRun::TearDown();
    }
    i64 original_ = 0;
    std::string data_, track_;
};

TEST_F(UtilityToolsRun, MeterDayLogsHistoryAndTheFileTools) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // Has to stop the test on failure, since the code below indexes the probes up to 5. The menu
    // record in the message shows how far the script got.
    ASSERT_EQ(gToolProbes.size(), 6u) << ReadAll(RunPath("MENUREC.TXT"));
    const auto& p = gToolProbes;

    // 7946 entry 4: layer 18 and the result file; entry 5: layers 44-49.
    EXPECT_EQ(p[1].records[18], 1u + 2u + 1u + 1u);
    EXPECT_GT(p[1].meterPixels, p[0].meterPixels + 20);
    const std::string result = ReadAll(RunPath("meter/StromErg2012.txt"));
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 3);
    // From 1 to 4 November the first meter column rises from 100 to 130 while the second stays at
    // 50: 30 units over 3 days are the 10 a day expected here.
    EXPECT_NE(result.find(";04.11.2025;10:00;;S;99;;;10.0000000\r\n"), std::string::npos) << result;
    // The first day log has three timed readings, each with an S, a D and a P value, hence three
    // records in each of layers 44 to 46. The daily values cover two days, hence two in each of 47
    // to 49.
    for (int n = 44; n <= 46; ++n) EXPECT_EQ(p[2].records[size_t(n)], 3u) << n;
    for (int n = 47; n <= 49; ++n) EXPECT_EQ(p[2].records[size_t(n)], 2u) << n;

    // Entry 6: every data line kept, in the history or the sensor file; the
    // switch and the power file wholly older and gone; the layers reloaded.
    i64 kept = 0;
    for (const char* d : {"nubo", "history"})
        for (const auto& e : fs::directory_iterator(RunPath(d))) kept += ToolRunDataLines(ReadAll(e.path().string()));
    // Equality catches a lost line as well as one left in both folders.
    EXPECT_EQ(kept, original_);
    EXPECT_FALSE(fs::exists(RunPath("nubo/Schalter_2.txt")));
    EXPECT_FALSE(fs::exists(RunPath("nubo/Wirkleistung.txt")));
    EXPECT_GT(ToolRunDataLines(ReadAll(RunPath("history/Temp1_St2DurchgZi.txt"))), 300);
    // The chart of layer 1 must shrink, because its older lines moved away, but not empty, because
    // lines from the limit onwards stay in the sensor file.
    EXPECT_GT(p[3].records[1], p[4].records[1]);
    EXPECT_GT(p[4].records[1], 100u);
    EXPECT_EQ(p[4].records[27], 0u);
    EXPECT_GT(p[4].layer1Pixels, 50) << "the reloaded curves drawn (tools4.png)";
    EXPECT_TRUE(test::PilRead(RunPath("tools4.png")).Has("size"));

    // 7944: the mail list, the scrambles, the photos, the copies, the letters.
    const std::string mails = ReadAll(RunPath("mail/_Inhalt.TXT"));
    EXPECT_EQ(mails, "090104 09:00:00 +0000\tbert@x.de                     \tHallo a.eml                   \ta.eml\r\n"
                     "090105 17:03:11 +0100\tanna@x.de                     \tHallo b.eml                   \tb.eml\r\n");
    const std::string once = ReadAll(RunPath("scr/data.bin"));
    EXPECT_TRUE(once.size() == data_.size() && once != data_) << "scrambled once";
    EXPECT_TRUE(ReadAll(RunPath("scr/data2.bin")) == data_) << "scrambled twice: byte for byte back";
    const std::string x = ReadAll(RunPath("scr/tree/x.txt")), y = ReadAll(RunPath("scr/tree/sub/y.txt"));
    EXPECT_TRUE(x.size() == 100 && x != data_.substr(0, 100)) << "the tree scrambled";
    // Of the 10 bytes the first eight change and the last two stay, so the scramble leaves a short
    // rest at the end of a file as it was.
    EXPECT_TRUE(y.size() == 10 && y.substr(0, 8) != data_.substr(0, 8) && y.substr(8) == data_.substr(8, 2));
    EXPECT_TRUE(ReadAll(RunPath("outside/keep.txt")) == data_.substr(0, 100)) << "the link was not followed";
    // Cleaning: yes, yes, no; INDEX.DAT never asked about.
    EXPECT_FALSE(fs::exists(RunPath("profile/Temporary Internet Files/Content.IE5/X1/c.tmp")));
    EXPECT_TRUE(fs::exists(RunPath("profile/Temporary Internet Files/Content.IE5/X1/index.dat")));
    EXPECT_FALSE(fs::exists(RunPath("profile/Cookies/a.txt")));
    EXPECT_TRUE(fs::exists(RunPath("profile/Cookies/INDEX.DAT")));
    EXPECT_TRUE(fs::exists(RunPath("profile/Recent/b.lnk")));
    EXPECT_EQ(ReadAll(RunPath("maps/zInhalt.TXT")), "bad.bmp\r\ngrad.bmp\r\nmap.bmp\r\n");
    std::vector<std::string> photos;
    for (const auto& e : fs::directory_iterator(RunPath("photos"))) photos.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(photos.begin(), photos.end());
    // Renamed (entry 7), the addition appended (8), the suffix restored
    // before (14), and the photo dated from its name (15).
    EXPECT_EQ(photos, (std::vector<std::string>{"090830_123456_21234_Urlaub_Urlaub.JPG",
                                                "090830_123456_2_Urlaub_Urlaub.jpg", "clip_Urlaub.wmv",
                                                "img_1_Urlaub.jpg"}));
    // The dated photo now reads 12:34:00: hour and minute come from 123456 in its name, the
    // seconds do not. The refused photo still has 12:34:56 from SetUp, so the refusal changed
    // nothing.
    EXPECT_EQ(test::RunPython("import os, time\nfor n in ['090830_123456_2_Urlaub_Urlaub.jpg', 'img_1_Urlaub.jpg']:\n"
                              "    s = os.stat('" + RunPath("photos/") + "' + n)\n"
                              "    print(time.strftime('%d.%m.%Y %H:%M:%S', time.localtime(s.st_mtime)))\n",
                              RunDir()),
              "30.08.2009 12:34:00\n30.08.2009 12:34:56\n");
    EXPECT_EQ(ReadAll(RunPath("ref/List.txt")), sys::FromOsPath(RunPath("search/deep")) + "\\copy.jpg\r\n");
    // Only Meier, marked U, gets a letter. Kurz, marked KA-7, is left out, yet is not reported as
    // a fault either, as the empty fault file shows.
    EXPECT_EQ(ReadAll(RunPath("adr/ADRErg.txt")), "eMail\tAnrede\r\nmeier@x.de\tSehr geehrter Herr Meier,\r\n");
    EXPECT_EQ(ReadAll(RunPath("adr/ADRFehl.txt")), "");

    // The maps, read back; the damaged bitmap left no file.
    EXPECT_EQ(test::MapOracle("tkp '" + RunPath("maps/map.bmp") + "' '" + RunPath("maps/map.tkp") + "'", RunDir()),
              "rows 120 ok\n");
    // The 500 by 260 picture is stored as 2 by 1 segments of 250 by 260 pixels.
    EXPECT_EQ(test::MapOracle("tkq '" + RunPath("maps/grad.bmp") + "' '" + RunPath("maps/grad.tkq") + "'", RunDir()),
              "500 260 250 260 2 1 ok\n");
    EXPECT_FALSE(fs::exists(RunPath("maps/bad.tkp")));
    EXPECT_FALSE(fs::exists(RunPath("Segment0.jpg")));

    // The track: one contour at the end of the current layer.
    const auto layer3 = test::LayerRecords(RunPath("Layer3.TMP"));
    // Checked before the subtraction below, which would wrap to a huge index if the layer had
    // fewer than three records.
    ASSERT_GE(layer3.size(), 3u);
    const size_t at = layer3.size() - 3;
    EXPECT_EQ(layer3[at].kind, 11);
    EXPECT_FLOAT_EQ(+layer3[at].x, 11160.5f);
    EXPECT_EQ(layer3[at + 2].kind, 10);
    EXPECT_FLOAT_EQ(+layer3[at + 2].y, 5.0f);
    // Exactly three more than at probe 4, so none of the file tools run in between added to the
    // current layer or removed anything from it.
    EXPECT_EQ(p[5].records[3], p[4].records[3] + 3);
}

}  // namespace
}  // namespace quor
