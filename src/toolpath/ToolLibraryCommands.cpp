#include "toolpath/ToolLibraryCommands.h"

#include <array>
#include <memory>

#include "drawing/DataCleanup.h"
#include "drawing/RecordScans.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "shell/PictureStore.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibrary.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr u8 kLibraryKind = 11;
constexpr i16 kMsgNoPathData = 42, kMsgPathTools = 1509, kMsgNoHeaders = 2625, kMsgAdopt1 = 2644, kMsgAdopt2 = 2645,
              kMsgAdopt3 = 2646, kMsgDiffer1 = 2647, kMsgDiffer2 = 2648, kMsgLibraryCommandSortTitle = 2622,
              kMsgSortLine1 = 2619, kMsgSortLine2 = 2620, kMsgSortLine3 = 2621, kMsgConfirm = 2040,
              kMsgSkippedTools = 8000, kMsgNoPlausibleTool = 27210;

std::string LibraryFolder() {
    ShortString<255> folder;
    ReadParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
    return std::string(folder.View());
}

void KeepLibraryFolder(const std::string& file) {
    ShortString<255> folder(FileDirOf(file));
    WriteParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
}

std::string LibText(i16 n) { return MessageText(n, -kMessageTextLength); }

}  // namespace

bool SaveToolLibraryFrom(const TToolTable& table) {
    const std::string folder = LibraryFolder();
    TToolLibraryNote kept;
    for (int k = 0; k < 4; ++k) {
        kept[std::size_t(k)] = TextBlockHeader.FileNote[k];
        TextBlockHeader.FileNote[k] = "";
    }
    std::string name;
    SelectFileHook(folder, ".WZB", kLibraryKind, 1, name);
    bool saved = false;
    if (!name.empty()) {
        KeepLibraryFolder(name);
        TToolLibraryNote note;
        for (int k = 0; k < 4; ++k) note[std::size_t(k)] = TextBlockHeader.FileNote[k];
        saved = WriteToolLibraryFile(name, note, table);
    }
    for (int k = 0; k < 4; ++k) TextBlockHeader.FileNote[k] = kept[std::size_t(k)];
    return saved;
}

bool LoadToolLibraryInto(TToolTable& table) {
    std::string name;
    SelectFileHook(LibraryFolder(), ".WZB", kLibraryKind, 0, name);
    if (name.empty()) return false;
    KeepLibraryFolder(name);
    const TToolLibraryLoad r = ReadToolLibraryFile(name, table);
    if (r.opened && r.loaded == 0) {
        // No plausible tool: a damaged library or no library at all.
        ShowError(LibText(kMsgNoPlausibleTool) + "\r\n" + name);
        return false;
    }
    if (r.skipped > 0) ShowInfo(LibText(kMsgSkippedTools) + " " + std::to_string(r.skipped));
    return r.opened;
}

void SaveToolLibrary() {
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    SaveToolLibraryFrom(*table);
}

void LoadToolLibrary() {
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    if (LoadToolLibraryInto(*table)) WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
}

void EditPathFileTools(const std::string& fileName) {
    auto tools = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    ReadPathFileToolsByName(fileName, *tools, positions, count);
    if (count == 0) {
        ShowErrorNumber(kMsgNoPathData);
        return;
    }
    i16 index = 0;
    if (!ChooseToolFrom(LibText(kMsgPathTools), *tools, index, count - 1, 0)) return;
    const TVectorBufferHold hold;
    for (int i = 0; i < count; ++i) UpdateToolHeaderInFile(fileName, positions[std::size_t(i)], tools->slots[i]);
}

void ToolCommand() {
    const std::string file = CurrentLayerFile();
    if (HasSpecialRecords(file)) EditPathFileTools(file);
    else ToolTableCommand(CurrentLayer, 2);
}

void AdoptPathToolCommand() {
    const std::string file = CurrentLayerFile();
    if (!HasSpecialRecords(file)) {
        ShowInfo(LibText(kMsgNoHeaders));
        ToolCommand();
        return;
    }
    auto tools = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    ReadPathFileToolsByName(file, *tools, positions, count);
    if (count == 0) {
        ToolCommand();
        return;
    }
    if (!AllToolsEqual(tools->slots, count)) {
        ShowInfo(LibText(kMsgDiffer1) + "\r\n" + LibText(kMsgDiffer2));
        ToolCommand();
        return;
    }
    TScreenWindow w;
    w.left = 0;
    w.top = 0;
    w.right = 180;
    w.bottom = 14 * 16;
    w.rows = 15;
    HideMouseCursor();
    OpenScreenWindow(w);
    DrawStyledButton(w.left, w.top, w.right, 3, LibText(kMsgAdopt1), w.bottom);
    DrawToolProfile(w.left + 4, w.top + 28, w.right - 4, 0, tools->slots[0], w.bottom - 4);
    const bool yes = AskQuestion(LibText(kMsgAdopt1) + "\r\n" + LibText(kMsgAdopt2) + "\r\n" + LibText(kMsgAdopt3));
    CloseScreenWindow(w);
    if (!yes) {
        ToolCommand();
        return;
    }
    TToolRecord tool = tools->slots[0];
    tool.usedMark = 0;
    PutTool(tool, CurrentLayer);
    StripPathRecords(file);
}

void ChooseToolSortCriterion(i16& result, bool forSortCommand) {
    static constexpr i16 kCaptions[14] = {2623, 2624, 542, 2901, 2902, 2903, 2904, 2905, 2906, 2907, 2908, 2909, 2910, 1502};
    static constexpr const char* kIcons[14] = {"_WZTYPAUSW", "_WZTYPAUSW", "WerkzNam", "WERKZSNR", "WerkzFrS",
                                               "WerkzFrK",   "WerkzFWi",   "WerkzOff", "WerkzFEt", "WerkzVXY",
                                               "WerkzEVZ",   "WerkzSpd",   "WerkzStZ", "SchiebeXY"};
    std::array<ShortString<39>, 11> lines{};
    lines[0] = LibText(kMsgSortLine1);
    lines[1] = LibText(kMsgSortLine2);
    lines[2] = LibText(kMsgSortLine3);
    bool option = false;
    i16 x = 0, y = 0;
    ReadMouse(x, y);
    for (;;) {
        TMenuList m;
        InitMenuList(m);
        m.X = x;
        m.Y = ClampI16(y - 48);
        m.Title = LibText(kMsgLibraryCommandSortTitle);
        m.TextLines = lines.data();
        for (int k = 0; k < 14; ++k) {
            m.Captions[std::size_t(k)] = LibText(kCaptions[k]);
            m.Keywords[std::size_t(k)] = kIcons[k];
            m.States[std::size_t(k)] = 1;
        }
        if (forSortCommand) {
            m.Keywords[13] = option ? "OK" : "Abbruch";
            m.States[13] = option ? 1 : 3;
            m.Captions[14] = LibText(kMsgConfirm);
            m.Keywords[14] = "OK";
            m.States[14] = option ? 1 : 3;
        }
        RunMenuList(m);
        const i16 r = m.Result;
        if (r == -2 || r == -3) continue;
        if (r <= 0) {
            result = -1;
            CamError = 0;
            return;
        }
        if (forSortCommand && (r == 14 || (r == 15 && !option))) {
            if (r == 14) option = !option;
            continue;
        }
        result = i16(r + (forSortCommand && option ? 256 : 0));
        return;
    }
}

void SortPathBlocksCommand(const std::string& fileName) {
    i16 criterion = -1;
    ChooseToolSortCriterion(criterion, false);
    if (criterion > 0) SortPathBlocksByTool(fileName, criterion);
}

}  // namespace quor
