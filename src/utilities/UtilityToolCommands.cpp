/*
 * Carries out the commands behind the utility menus: meter and day-log charts, the sensor history,
 * and the mail, folder, photo, map and track tools. Typically a command gets its folder or file
 * from the settings file, a parameter record or a file dialog and returns at once when that is
 * empty. It then hands the work to functions of the other utility units and shows the outcome as a
 * layer, a list file, a message or text in the top strip. CamError is shared state, so some
 * commands save, clear or test it around particular calls.
 */
#include "utilities/UtilityToolCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "ui/FileListDialog.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"
#include "ui/TextInputBox.h"
#include "utilities/DayLogGraphs.h"
#include "utilities/FolderTools.h"
#include "utilities/MapFiles.h"
#include "utilities/PhotoTools.h"
#include "utilities/SensorCommands.h"
#include "utilities/SensorFiles.h"
#include "utilities/SensorHistory.h"
#include "utilities/SensorTimeAxis.h"
#include "utilities/UtilitySettings.h"

namespace quor {

namespace {

constexpr u16 kMsgDayLogFault = 17300;
constexpr u16 kMsgFolderNotSet = 17301;
constexpr u16 kMsgHistoryTitle = 17302, kMsgHistoryMonth = 17303, kMsgHistoryYear = 17304;
constexpr u16 kMsgHistoryBefore = 17305, kMsgHistorySave = 17306, kMsgHistoryPath1 = 17307;
constexpr u16 kMsgScrambleTree = 17312, kMsgFilesWord = 17313, kMsgDeleteHead = 17314, kMsgDeleteAsk = 17315;
constexpr u16 kMsgNotRenamed = 17316;
constexpr u16 kMsgRenameTitle = 17317, kMsgPhotoTagLabel = 17318, kMsgAdditionLabel = 17319;
constexpr u16 kMsgPhotoFolderLabel = 17320, kMsgStart = 17321, kMsgTagTitle = 17322, kMsgTagEntry1 = 17323;
constexpr u16 kMsgAppendTitle = 17327, kMsgDateTitle = 17328, kMsgPhotoNameLabel = 17329;
constexpr u16 kMsgDateTextLabel = 17330, kMsgEnd = 17331, kMsgBadPhotoName = 17332;
constexpr u16 kMsgTooManyTiles = 17335, kMsgTrackPoints = 17336, kMsgDuplicates = 17337;
constexpr u16 kMsgTileWrongBmp = 17333;

// The mail list and the track import share record 50, so each starts in the folder the other used
// last.
constexpr int kMailFolderRecord = 50, kScrambleFolderRecord = 11, kBitmapFolderRecord = 10, kTrackFolderRecord = 50;
constexpr TFileKind kPhotoFileKind = 26;
constexpr i16 kStripBack = 261, kStripText = 12;
// Limits in characters: PhotoCaption cuts the value first, then the whole caption.
constexpr std::size_t kPhotoCaption = 49, kPhotoValue = 39;
// The order is that of the entries in CameraTagMenu, which picks by Result - 1.
constexpr const char kCameraTags[4] = {'2', '3', 'A', 'X'};

std::string ToolText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

// A folder of the settings file; empty (and said so) when it is not set.
std::string SettingFolder(const char* setting) {
    const std::string folder = UtilityFolder(setting);
    if (folder.empty()) ShowInfo(ToolText(kMsgFolderNotSet) + "\r\n" + setting);
    return folder;
}

std::string RecordFolder(int record) {
    // 255 characters and the length byte make the 256 bytes read here and written by
    // StoreRecordFolder.
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(record), &folder, 256);
    return folder.Str();
}

void StoreRecordFolder(int record, const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(record), &folder, 256);
}

// A file chosen starting in the folder of a record, which then keeps the
// chosen file's folder; empty on cancel.
std::string ChooseInRecordFolder(int record, const std::string& extension, TFileKind kind = 0) {
    std::string name;
    SelectFile(RecordFolder(record), extension, kind, TFileDialogMode(0), name);
    // The record is rewritten only after a choice, so a cancelled dialog keeps the remembered
    // folder.
    if (!name.empty()) StoreRecordFolder(record, name);
    return name;
}

// Keeps the last backslash so that a file name can be added directly: "C:\Mail\a.eml" gives
// "C:\Mail\". A path without a backslash gives an empty string.
std::string FolderPart(const std::string& path) {
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The counterpart of FolderPart: both results joined give the path again.
std::string NamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void ShowFaults(const std::vector<std::string>& faults) {
    for (const std::string& f : faults) ShowInfo(f);
}

// Puts all names into one message, where ShowFaults brings up one message per entry.
void ShowSkipped(const std::vector<std::string>& skipped) {
    if (skipped.empty()) return;
    std::string text = ToolText(kMsgNotRenamed);
    for (const std::string& s : skipped) text += "\r\n" + s;
    ShowInfoLong(text);
}

// The name shown at (8, y) of the top strip over a white box.
void ShowStripName(i32 y, const std::string& name) {
    // A y of 18 means the first strip line and any other value the second; the callers here pass
    // 34.
    ShowInfoLine(y == 18 ? 0 : 1, DisplayPath(name), kStripBack, kStripText);
}

// Writes the three day-log layers and counts them.
void WriteDayLogLayers(const TDayLogGraphs& g, int first) {
    // The layers are consecutive, from first to first + 2. Faults are shown after all three are
    // stored, so a faulty line does not hold back the rest.
    for (int k = 0; k < 3; ++k) {
        WriteChartLayer(LayerTmpName(first + k), g.layers[std::size_t(k)]);
        CountLayerRecordsOf(first + k);
    }
    ShowFaults(g.faults);
}

// A list menu of the photo tools against the right screen edge.
void PlacePhotoMenu(TMenuList& m, u16 title) {
    InitMenuList(m);
    m.X = ScreenWidth;
    // The height follows the mouse, so the menu can come up elsewhere each time it is shown.
    m.Y = i16(MouseY - 32);
    m.Title = ToolText(title);
    m.Result = 1;
}

// The cuts touch the display only: a label of 15 characters and a long value make 15 + 39 = 54,
// cut to 49, while the setting keeps its full text.
std::string PhotoCaption(u16 label, const std::string& value) {
    std::string text = ToolText(label) + value.substr(0, kPhotoValue);
    if (text.size() > kPhotoCaption) text.resize(kPhotoCaption);
    return text;
}

// Runs a menu once: the entry, -2 for Esc (shown again), 0 to leave.
i16 RunPhotoMenu(TMenuList& m) {
    RunMenuList(m);
    i16 result = m.Result;
    // Only a 0 that comes from a plain Esc or N becomes -2. An extended key with the same code is
    // not taken for them, and a 0 from the mouse still means leave as long as no such key is
    // pending.
    if (result == 0 && ExtendedKeyFlag == 0 && (PendingKey == 27 || PendingKey == 'N')) result = -2;
    return result;
}

// Changes the caller's copy alone; the text reaches the parameter record when PhotoNameMenu writes
// the settings.
void EditNameAddition(TUtilitySettings& s) {
    ShowInfoLine(0, s.NameAddition.Str(), kStripBack, kStripText);
    ShortStr text(s.NameAddition.Str());
    u8 result = 0;
    TextInputBox(ToolText(kMsgAppendTitle), ToolText(kMsgAdditionLabel), text, TFieldMode{}, 5, 64, result);
    // Result 3 leaves the addition as it was.
    if (result == 3) return;
    std::string t = text.Str();
    DosStrToAnsi(t);
    // Converted first, then cut to the 64 characters that NameAddition holds.
    s.NameAddition = t.substr(0, 64);
}

void ChoosePhotoFolder(TUtilitySettings& s) {
    std::string name;
    SelectFile(s.Folder.Str(), ".*", kPhotoFileKind, TFileDialogMode(0), name);
    // An empty name means the dialog was cancelled, and the old folder stays.
    if (!name.empty()) s.Folder = FolderPart(name);
}

void FinishTool() {
    // Leaves the last strip text up for half a second before the tool bar is restored.
    Delay(500);
    RestoreToolBar();
}

}  // namespace

// ---- Meter and day-log charts -------------------------------------------------

void BuildConsumptionGraph(f32 scale) {
    const std::string folder = SettingFolder(kMeterLogFolderSetting);
    if (folder.empty()) return;
    std::vector<std::string> lines;
    if (!ReadDayLogLines(folder + kMeterLogFile, lines)) return;
    const TConsumptionGraph g = ConsumptionGraphOf(lines, scale);
    // Kept because the file and redraw calls below may set CamError anew; it is put back at the
    // end so that a fault found in the lines is still reported.
    const i32 fieldError = CamError;
    // The result file comes before the layer: when it cannot be written, the layer stays as it
    // was.
    if (!WriteNameList(folder + kMeterResultFile, g.resultLines)) return;
    WriteChartLayer(LayerTmpName(kConsumptionLayer), g.records);
    CountLayerRecordsOf(kConsumptionLayer);
    RedrawScreen(2);
    if (fieldError != 0) CamError = fieldError;
}

// Fills layers 44 to 46, and BuildDailyValueGraphs fills 47 to 49. Neither redraws the screen;
// that is left to the caller.
void BuildBdValueGraphs(f32 scale) {
    const std::string folder = SettingFolder(kDayLogFolderSetting);
    if (folder.empty()) return;
    std::vector<std::string> lines;
    if (!ReadDayLogLines(folder + kBdDayLogFile, lines)) return;
    WriteDayLogLayers(BdValueGraphsOf(lines, scale, ToolText(kMsgDayLogFault) + " "), 44);
}

void BuildDailyValueGraphs(f32 scale) {
    const std::string folder = SettingFolder(kDayLogFolderSetting);
    if (folder.empty()) return;
    std::vector<std::string> lines;
    if (!ReadDayLogLines(folder + kDailyValuesFile, lines)) return;
    WriteDayLogLayers(DailyValueGraphsOf(lines, scale, ToolText(kMsgDayLogFault) + " "), 47);
}

// ---- Sensor history -----------------------------------------------------------

void SaveSensorHistory() {
    TUtilitySettings s = ReadUtilitySettings();
    std::array<TParamField, kParamOutputRecord> fields{};
    // Clamping gives the dialog a valid start even from an empty record: month 0 shows as 1 and
    // year 0 as 2010.
    SetParamField(fields[0], ToolText(kMsgHistoryMonth), f32(std::clamp<i16>(s.HistoryMonth, 1, 12)), 'I', 1, 12, 2, 0);
    SetParamField(fields[1], ToolText(kMsgHistoryYear), f32(std::clamp<i16>(s.HistoryYear, 2010, 3000)), 'I', 2010,
                  3000, 4, 0);
    // Result 3 ends the command with nothing stored and nothing moved.
    if (ParamDialogPlain(ToolText(kMsgHistoryTitle), fields, 2) == 3) return;
    // The dialog returns floating-point values, so they are rounded to whole numbers and clamped
    // again before being narrowed to i16.
    const i16 month = i16(std::clamp<f64>(std::nearbyint(fields[0].Value), 1, 12));
    const i16 year = i16(std::clamp<f64>(std::nearbyint(fields[1].Value), 2010, 3000));
    s.HistoryMonth = month;
    s.HistoryYear = year;
    // Stored before the folder checks, so the date entered is kept even when the run stops below.
    WriteUtilitySettings(s);
    char when[16];
    std::snprintf(when, sizeof when, "%02d/%04d", int(month), int(year));
    ShowInfoLine(1, ToolText(kMsgHistoryBefore) + " " + when + " " + ToolText(kMsgHistorySave), kStripBack, kStripText);
    // The cut is the first of the month: 03/2024 gives 1709247600, and readings from 1 March on
    // stay in the sensor files.
    const i64 cutoff = LocalDateToSeconds(year, month, 1);
    const std::string folder = FindMeasurementFolder();
    // Only kSensorAbort ends the run here; with other values of CamError it goes on with the
    // folder returned.
    if (CamError == kSensorAbort) return;
    const std::string history = UtilityFolder(kHistoryFolderSetting);
    // One file stands for the whole history folder. When it is absent the run stops with a single
    // message before any sensor file is touched.
    if (history.empty() || !sys::FileExists(history + kFirstSensorFile)) {
        ShowError(ToolText(kMsgHistoryPath1));
        return;
    }
    ProgressBegin(kPowerStep);
    for (int step = 1; step <= kPowerStep; ++step) {
        const TSensorRow* r = SensorRowOfStep(step);
        // A step without a row means the power sensor file. The result is not used: MoveToHistory
        // reports its own failures, and the remaining files are still moved.
        MoveToHistory(r != nullptr ? r->file : kPowerSensorFile, cutoff, folder);
        ProgressShow(step);
    }
    // The sensor files may have lost their old lines, so they are loaded again.
    LoadAllSensorFiles();
}

// ---- Mail and folder tools ----------------------------------------------------

void SortNamesNoCase(std::vector<std::string>& names) { SortFileNames(names); }

// The file chosen only tells the folder; each .eml file found there gets a line in the list.
void BuildMailList() {
    const std::string chosen = ChooseInRecordFolder(kMailFolderRecord, ".eml");
    if (chosen.empty()) return;
    const std::string folder = FolderPart(chosen);
    const std::vector<std::string> names = FolderFileNames(folder, "*.eml");
    std::vector<std::string> lines;
    ProgressBegin(i32(names.size()));
    for (std::size_t k = 0; k < names.size(); ++k) {
        lines.push_back(MailListLine(ReadMailHeaders(folder, names[k]), names[k]));
        ProgressShow(i32(k + 1));
    }
    // Sorts the finished lines, so the order depends on how MailListLine begins them and not on
    // the file names.
    SortNamesNoCase(lines);
    WriteNameList(folder + kMailListFile, lines);
}

void ListFolderContents() {
    std::string chosen;
    // Starts in the work folder and stores no choice, unlike the tools that use
    // ChooseInRecordFolder.
    SelectFile(WorkDir, ".*", TFileKind(0), TFileDialogMode(0), chosen);
    if (chosen.empty()) return;
    const std::string folder = FolderPart(chosen);
    // The names are collected before the list file is written into the same folder.
    std::vector<std::string> names = FolderFileNames(folder, "*.*");
    if (names.empty()) return;
    SortNamesNoCase(names);
    WriteNameList(folder + kFolderListFile, names);
}

void ScrambleFileCommand() {
    const std::string chosen = ChooseInRecordFolder(kScrambleFolderRecord, ".*");
    // No question is asked here, unlike in the folder command: the choice in the dialog is the
    // only confirmation.
    if (!chosen.empty()) ScrambleFile(chosen);
}

void ScrambleFolderCommand() {
    const std::string chosen = ChooseInRecordFolder(kScrambleFolderRecord, ".*");
    if (chosen.empty()) return;
    const std::string folder = FolderPart(chosen);
    // Every file of the tree is rewritten: asked once, before anything.
    const TTreeCount c = CountFolderTree(folder);
    if (!AskQuestion(ToolText(kMsgScrambleTree) + "\r\n" + DisplayPath(folder) + "\r\n" + std::to_string(c.files) +
                     " " + ToolText(kMsgFilesWord)))
        return;
    ClearPromptArea();
    ShowInfoLine(0, DisplayPath(folder), kStripBack, kStripText);
    // File names run through the second strip line while the folder stays in the first.
    ScrambleFolderTree(folder, [](const std::string& name) { ShowStripName(34, name); });
    FinishTool();
}

// Asks about each file separately, and a refusal just goes on to the next. INDEX.DAT is passed
// over in any letter case.
void CleanFolder(const std::string& folder) {
    ShowInfoLine(0, ToolText(kMsgDeleteHead) + " " + DisplayPath(folder), kStripBack, kStripText);
    for (const std::string& name : FolderFileNames(folder, "*.*")) {
        if (Cp1252UpperStr(name) == "INDEX.DAT") continue;
        if (!AskQuestion(name + "\r\n" + ToolText(kMsgDeleteAsk))) continue;
        TFile f;
        Assign(f, folder + name);
        Erase(f);
    }
    RestoreToolBar();
}

void CleanUserFolders() {
    const std::string profile = SettingFolder(kBrowserProfileSetting);
    if (profile.empty()) return;
    const std::string cache = profile + "Temporary Internet Files\\Content.IE5\\";
    sys::TSearchRec rec;
    std::vector<std::string> subfolders;
    // The subfolders are collected and the search is closed before the first deletion, so removing
    // files cannot disturb it. Only direct subfolders of the cache are taken.
    if (sys::FindFirst(cache + "*.*", faAnyFile, rec) == 0) {
        do {
            // faAnyFile brings plain files too, hence the attribute test. The entries "." and ".."
            // would lead back to the cache folder and its parent.
            if ((rec.Attr & (faDirectory | faVolumeID)) && rec.Name != "." && rec.Name != "..")
                subfolders.push_back(rec.Name);
        } while (sys::FindNext(rec) == 0);
    }
    sys::FindClose(rec);
    for (const std::string& s : subfolders) CleanFolder(cache + s + "\\");
    CleanFolder(profile + "Cookies\\");
    CleanFolder(profile + "Recent\\");
}

void RestoreVideoSuffixes() {
    TUtilitySettings s = ReadUtilitySettings();
    std::string chosen;
    SelectFile(s.Folder.Str(), ".wst", TFileKind(0), TFileDialogMode(0), chosen);
    if (chosen.empty()) return;
    s.Folder = FolderPart(chosen);
    // Written before the renaming, so the folder is remembered whatever files are skipped.
    WriteUtilitySettings(s);
    ShowSkipped(RestoreVideoSuffixesIn(FolderPart(chosen)));
}

// ---- Photos -------------------------------------------------------------------

char CameraTagMenu() {
    TMenuList m;
    PlacePhotoMenu(m, kMsgTagTitle);
    for (int k = 0; k < 4; ++k) m.Captions[std::size_t(k)] = ToolText(u16(kMsgTagEntry1 + k));
    RunMenuList(m);
    // Results 1 to 4 pick the tag by position; anything else gives 0, which no tag uses.
    return m.Result >= 1 && m.Result <= 4 ? kCameraTags[m.Result - 1] : char(0);
}

namespace {

// The two naming menus: (tag,) name addition, photo folder and Start; shown
// again after the edits and Esc, left with the right button or after Start.
template <typename Rename>
void PhotoNameMenu(u16 title, bool withTag, Rename rename) {
    // Edits gather in this copy and are written only after Start; leaving with the right button
    // drops them.
    TUtilitySettings s = ReadUtilitySettings();
    for (;;) {
        TMenuList m;
        PlacePhotoMenu(m, title);
        std::size_t k = 0;
        // A tag of 0 gives an empty string rather than one that holds a zero character.
        if (withTag) m.Captions[k++] = PhotoCaption(kMsgPhotoTagLabel, std::string(s.CameraTag != 0 ? 1 : 0, s.CameraTag));
        m.Captions[k++] = PhotoCaption(kMsgAdditionLabel, s.NameAddition.Str());
        m.Captions[k++] = PhotoCaption(kMsgPhotoFolderLabel, DisplayPath(s.Folder.Str()));
        m.Captions[k] = ToolText(kMsgStart);
        const i16 r = RunPhotoMenu(m);
        if (r == 0) break;
        // Without the tag entry the numbers are one lower, so Start is 3 and becomes 4. Results
        // below 1 are left alone: -2 matches no branch and the menu is shown again.
        const int entry = withTag || r < 1 ? r : r + 1;  // as in the menu with the tag
        if (entry == 1) {
            // Closed without a choice: the tag stays.
            const char tag = CameraTagMenu();
            if (tag != 0) s.CameraTag = tag;
        } else if (entry == 2) {
            EditNameAddition(s);
        } else if (entry == 3) {
            ChoosePhotoFolder(s);
        } else if (entry == 4) {
            const std::vector<std::string> skipped = rename(s, [](const std::string& path) {
                ClearPromptArea();
                ShowInfoLine(1, DisplayPath(path), kStripBack, kStripText);
            });
            // The record is written after the renaming and before the skipped names are shown.
            WriteUtilitySettings(s);
            ShowSkipped(skipped);
            Delay(500);
            break;
        }
    }
    RestoreToolBar();
}

}  // namespace

void PhotoRenameCommand() {
    PhotoNameMenu(kMsgRenameTitle, true, [](const TUtilitySettings& s, const auto& shown) {
        return RenamePhotos(s.Folder.Str(), s.CameraTag, s.NameAddition.Str(), shown);
    });
}

void AppendNameCommand() {
    PhotoNameMenu(kMsgAppendTitle, false, [](const TUtilitySettings& s, const auto& shown) {
        return AppendPhotoNames(s.Folder.Str(), s.NameAddition.Str(), shown);
    });
}

void PhotoDateCommand() {
    TUtilitySettings s = ReadUtilitySettings();
    std::string chosen;
    SelectFile(s.Folder.Str(), ".*", kPhotoFileKind, TFileDialogMode(0), chosen);
    if (chosen.empty()) return;
    // Kept in the copy as the starting folder of the photo dialog and written back when the menu
    // is left, by End or by the right button.
    s.Folder = FolderPart(chosen);
    std::string photo, dateText;
    for (;;) {
        TMenuList m;
        PlacePhotoMenu(m, kMsgDateTitle);
        m.Captions[0] = PhotoCaption(kMsgPhotoFolderLabel, DisplayPath(s.Folder.Str()));
        m.Captions[1] = PhotoCaption(kMsgPhotoNameLabel, photo);
        m.Captions[2] = PhotoCaption(kMsgDateTextLabel, dateText);
        m.Captions[3] = ToolText(kMsgEnd);
        const i16 r = RunPhotoMenu(m);
        if (r == 0 || r == 4) break;
        if (r == 2) {
            std::string name;
            SelectFile(s.Folder.Str(), ".*", kPhotoFileKind, TFileDialogMode(0), name);
            photo = NamePart(name);
            // Derived at once, so the menu shows the date found in the name before entry 3 applies
            // it.
            dateText = PhotoDateText(photo);
        } else if (r == 3) {
            if (dateText.empty()) {
                // No date and time in the name: no file time is changed.
                CamError = 1;
                ShowInfo(ToolText(kMsgBadPhotoName) + "\r\n" + photo);
                continue;
            }
            // Cleared so that a kErrSetFAttr found below comes from this call. It is then turned
            // into 1, the value also set for a name without a date.
            CamError = 0;
            SetFileDateTime(s.Folder.Str() + photo, dateText);
            if (CamError == kErrSetFAttr) CamError = 1;
        }
    }
    WriteUtilitySettings(s);
    RestoreToolBar();
}

// Both folders must be set before the search starts; SettingFolder names the one that is not.
void FindDuplicatePictures() {
    const std::string reference = SettingFolder(kDuplicateReferenceSetting);
    if (reference.empty()) return;
    const std::string search = SettingFolder(kDuplicateSearchSetting);
    if (search.empty()) return;
    ClearPromptArea();
    TDuplicateWatch watch;
    // The first strip line shows the folder with the number examined, the second the latest hit,
    // which the total replaces at the end.
    watch.folderShown = [](const std::string& folder, i64 examined) {
        char count[16];
        // Padding to six places keeps the width of the text steady up to 999999.
        std::snprintf(count, sizeof count, "%6lld", static_cast<long long>(examined));
        ShowInfoLine(0, DisplayPath(folder) + "  " + count, kStripBack, kStripText);
    };
    watch.hitShown = [](const std::string& name) { ShowStripName(34, name); };
    i64 hits = 0;
    // A false result shows no total.
    if (FindDuplicatesIn(reference, search, watch, hits))
        ShowInfoLine(1, ToolText(kMsgDuplicates) + " " + std::to_string(hits), kStripBack, kStripText);
}

// ---- Map files and tracks -----------------------------------------------------

void RunLengthMapCommand() {
    const std::string bitmap = ChooseInRecordFolder(kBitmapFolderRecord, ".BMP");
    if (bitmap.empty()) return;
    // The map is put beside the bitmap under the same name: "C:\Maps\a.bmp" gives "C:\Maps\a.tkp".
    BuildRunLengthMap(bitmap, FolderPart(bitmap) + FileNameNoExt(bitmap) + ".tkp");
}

void BuildTileMap() {
    const std::string bitmap = ChooseInRecordFolder(kBitmapFolderRecord, ".BMP");
    if (bitmap.empty()) return;
    // The extension differs from that of the run-length map, so both kinds can stand beside one
    // bitmap.
    const TMapResult r = BuildTileMapFile(bitmap, FolderPart(bitmap) + FileNameNoExt(bitmap) + ".tkq", WorkDir);
    if (r == TMapResult::BadBitmap) ShowInfo(ToolText(kMsgTileWrongBmp));
    if (r == TMapResult::TooManyTiles) ShowInfo(ToolText(kMsgTooManyTiles));
}

void TrackToCurrentLayer() {
    const std::string track = ChooseInRecordFolder(kTrackFolderRecord, ".TXT");
    if (track.empty()) return;
    const i64 n = AppendTrack(track, CurrentLayerFile());
    // The track has been appended to the layer's file, so its records are counted again before the
    // screen is redrawn.
    CountCurrentLayerRecords();
    CamError = 0;
    RedrawScreen(2);
    // A negative n gives no message, while a track of 0 points is still reported.
    if (n >= 0) ShowInfoLine(1, ToolText(kMsgTrackPoints) + " " + std::to_string(n), kStripBack, kStripText);
}

}  // namespace quor
