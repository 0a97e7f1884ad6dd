#include "exchange/ExportImportCommands.h"

#include <algorithm>
#include <array>
#include <vector>

#include "drawing/LayerCommands.h"
#include "drawing/PartFileCommands.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/ViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Pascal.h"
#include "shell/MainLoop.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "toolpath/CamErrors.h"
#include "shell/PictureStore.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kExportImportLineBackground = 261, kExportImportLineText = 12;
constexpr int kDrawingFolderRecord = 9;
constexpr u8 kQ2RKind = 3;

struct TImportRow {
    TImportExportCommand code;
    TUndoParts undo;
};
// Undo parts saved before each reader.
constexpr TImportRow kImports[] = {
    {3002, 1}, {3003, 1}, {3006, 4}, {3007, 1}, {3008, 4}, {3009, 4}, {3014, 12}, {3016, 1}, {3017, 1}, {3018, 1},
    {3019, 1}, {3021, 4}, {3022, 4}, {3023, 4}, {3024, 4}, {3026, 12}, {3027, 4}, {3028, 1}, {3029, 1}, {3030, 1},
};

struct TExportRow {
    TImportExportCommand code;
    const char* name;  // shown after the export title; null: no line
};
constexpr TExportRow kExports[] = {
    {3101, " ZEI"}, {3102, " EPS"}, {3103, " HP-GL"}, {3104, " DXF"}, {3105, " ASCII"}, {3106, " TM1"},
    {3107, nullptr}, {3108, " isel-ADI"}, {3109, nullptr}, {3110, " Q2R"}, {3111, " Q2R"}, {3112, " DIN/ISO auto"},
    {3113, nullptr}, {3115, nullptr}, {3117, " DATRON"}, {3118, " Kuhlmann SOR"}, {3119, " Roland Printer"},
    {3122, " Baublys DIG"}, {3123, nullptr}, {3124, " Generic CADD MCR"}, {3125, " Mastercam NCI"},
    {3126, " Baublys TK3"}, {3127, " ZEI"}, {3128, " Baublys .3"}, {3129, " Nill & Ritz LOG"},
    {3130, " TARM TDP"}, {3131, " Tekvol SLD"}, {3132, " Tekvol SLD"}, {3133, " Bitmap BMP/GIF/JPG"},
    {3134, " via printer"}, {3193, nullptr}, {3200, nullptr},
};
constexpr TImportExportCommand kNothingToDo = 3123;

// The writers with a remembered form that runs without dialogs.
bool TakesDirectFlag(TImportExportCommand code) { return code == 3107 || code == 3109 || code == 3115 || code == 3134; }

std::array<TImportReader, 10000> gReaders{};
std::array<TExportWriter, 10000> gWriters{};
bool gExportDone = false;

const TImportRow* ImportRowOf(TImportExportCommand code) {
    for (const TImportRow& r : kImports)
        if (r.code == code) return &r;
    return nullptr;
}

const TExportRow* ExportRowOf(TImportExportCommand code) {
    for (const TExportRow& r : kExports)
        if (r.code == code) return &r;
    return nullptr;
}

bool InTable(TImportExportCommand code) { return code >= 0 && code < TImportExportCommand(gWriters.size()); }

void ShowExportLine(const std::string& text) {
    ShowInfoLine(1, text, kExportImportLineBackground, kExportImportLineText);
}

std::string ExportTitle() { return MessageText(kMsgExportTitle, -8); }

std::vector<i64> LayerFileSizes() {
    std::vector<i64> sizes;
    for (int n = 0; n <= LayerCount; ++n) sizes.push_back(FileSizeOf(LayerTmpName(n)));
    return sizes;
}

// An import that left the current layer as it was and filled others makes
// the first of them current: the commands that follow work on what came in.
void FillingLayerCurrent(const std::vector<i64>& before) {
    const std::vector<i64> after = LayerFileSizes();
    const std::size_t current = CurrentLayer;
    if (current < after.size() && current < before.size() && after[current] != before[current]) return;
    // A layer the reader added past the old count was empty before.
    for (std::size_t n = 0; n < after.size(); ++n)
        if (after[n] > std::max<i64>(n < before.size() ? before[n] : 0, 0)) {
            MakeLayerCurrent(u8(n));
            return;
        }
}

void RunImport(const TImportRow& row, const std::string& name) {
    const TImportReader reader = gReaders[std::size_t(row.code)];
    if (!reader) {
        CommandNotAvailable();
        return;
    }
    DispatchSteps.mergeSelection();
    DispatchSteps.saveUndoState(row.undo);
    const std::vector<i64> before = LayerFileSizes();
    reader(name);
    FillingLayerCurrent(before);
}

void RunExport(const TExportRow& row, const std::string& name, bool direct) {
    DispatchSteps.clearPromptArea();
    if (row.code == kNothingToDo) return;
    const TExportWriter writer = gWriters[std::size_t(row.code)];
    if (!writer) {
        CommandNotAvailable();
        return;
    }
    if (row.code == kExportAidsCommand)
        DispatchSteps.showExportLine(MessageText(kMsgExportAids, -kMessageTextLength));
    else if (row.name)
        DispatchSteps.showExportLine(ExportTitle() + row.name);
    CamError = 0;
    const bool wrote = writer(name, direct && TakesDirectFlag(row.code));
    gExportDone = gExportDone || (wrote && CamError <= 0);
}

// The view commands for a caller that shows the file given.
bool ExportImportRunViewCommand(TImportExportCommand code, const std::string& name) {
    const bool own = name == CurrentLayerFile();
    switch (code) {
    case 1092: ColourSettingsMenu(); return true;
    case 7926:
        ChangeCurrentLayer(false);
        RequestSelectCommand();
        ShowLayerStatus();
        return true;
    case 1102: case 1105: case 1106: case 1107: case 1111: case 1114: break;
    default: return false;
    }
    if (own) {
        if (code != 1102 && code != 1111) ViewWindowSet = 1;
        CommandHandlerOf(code)();
        RequestSelectCommand();
        return true;
    }
    switch (code) {
    case 1102: Redraw(name, 1); break;
    case 1105: RedrawView(name, LayoutLimits, 1); break;
    case 1106: ZoomOutView(name, 1); break;
    case 1107: ZoomWindow(name, 1); break;
    case 1111: ZoomToExtents(name, 1); break;
    default: ZoomMenu(name, 1, 255); break;
    }
    return true;
}

TDispatchSteps DefaultSteps() {
    return TDispatchSteps{
        [] { MergeSelection(); },
        [](u16 parts) { return SaveUndoState(TUndoParts(parts)); },
        ClearPromptArea,
        ShowExportLine,
        ReportCamError,
    };
}

}  // namespace

TDispatchSteps DispatchSteps = DefaultSteps();

void InitExportImport() {
    DispatchSteps = DefaultSteps();
    gExportDone = false;
}

void RegisterImportReader(TImportExportCommand code, TImportReader reader) {
    if (InTable(code)) gReaders[std::size_t(code)] = reader;
}

void RegisterExportWriter(TImportExportCommand code, TExportWriter writer) {
    if (InTable(code)) gWriters[std::size_t(code)] = writer;
}

void ClearExchangeFormats() {
    gReaders.fill(nullptr);
    gWriters.fill(nullptr);
}

bool IsImportCode(TImportExportCommand code) { return ImportRowOf(code) != nullptr; }
bool IsExportCode(TImportExportCommand code) { return ExportRowOf(code) != nullptr; }

bool FormatBuilt(TImportExportCommand code) {
    if (!InTable(code)) return false;
    if (code == kNothingToDo) return true;
    return gReaders[std::size_t(code)] != nullptr || gWriters[std::size_t(code)] != nullptr;
}

bool ExportDone() { return gExportDone; }
void ClearExportDone() { gExportDone = false; }

bool ExportImportDispatch(const std::string& fileName, bool direct) {
    const std::string name = fileName.substr(0, 255);
    const TImportExportCommand code = CurrentCommand;
    bool known = false;
    if (const TImportRow* row = ImportRowOf(code)) {
        known = true;
        RunImport(*row, name);
    } else if (const TExportRow* row = ExportRowOf(code)) {
        known = true;
        RunExport(*row, name, direct);
    } else if (code >= 3100 && code <= 3249) {
        DispatchSteps.clearPromptArea();
    } else {
        known = ExportImportRunViewCommand(code, name);
    }
    DispatchSteps.reportCamError();
    return known;
}

bool ExportQ2RFile(const std::string& jobFile) {
    ShortString<255> folder;
    ReadParamRecord(kDrawingFolderRecord, &folder, 256);
    std::string chosen;
    SelectFileHook(folder.Str(), ".Q2R", kQ2RKind, 1, chosen);
    if (chosen.empty()) return false;
    const ShortString<255> dir(FileDirOf(chosen));
    WriteParamRecord(kDrawingFolderRecord, &dir, 256);
    DropLayerMarkers(jobFile);
    return TransferVectorFile(jobFile, chosen, kTransferReplace, CurrentLayerColor());
}

}  // namespace quor
