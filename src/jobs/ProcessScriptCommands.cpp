/*
 * Offers the menu around process scripts: new scripts, import of a binary process file, LOAD lines
 * for parts, editing and running. ProcessScriptCommand repeats the menu until it is left or a
 * script is run, while ProcessScriptEntryCommand carries out a single entry for a command code;
 * both go through RunProcessScriptEntry. File choices pass between the functions as names, where
 * an empty name means cancelled and ends the step. Folders and options live in parameter records,
 * which are read afresh when needed.
 */
#include "jobs/ProcessScriptCommands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "jobs/ProcessScriptRunCommands.h"
#include "jobs/ProcessScripts.h"
#include "shell/TextViewer.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kScriptStripBack = 261, kScriptStripText = 12;
constexpr int kScriptRecord21Size = 560;

std::string ScriptMenuText(i16 n) { return MessageText(n, -39); }

std::string ScriptFolder(int record) {
    ShortString<255> folder;
    // The record is a Pascal string of 256 bytes: the length and up to 255 characters.
    ReadParamRecord(TParamRecord(record), &folder, 256);
    return folder.Str();
}

void StoreScriptFolder(int record, const std::string& chosen) {
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(record), &folder, 256);
}

std::vector<u8> ScriptOptions() {
    // The whole record is read, so that the writers below can change a few bytes and store the
    // rest unchanged.
    std::vector<u8> r(kScriptRecord21Size);
    ReadParamRecord(TParamRecord(kScriptOptionsRecord), r.data(), kScriptRecord21Size);
    return r;
}

}  // namespace

void ChooseScriptFile(bool save, std::string& name) {
    name.clear();
    SelectFile(ScriptFolder(kScriptFolderRecord), ".TMA", 0, save ? 1 : 0, name);
    if (!name.empty()) StoreScriptFolder(kScriptFolderRecord, name);
}

void ChooseScriptForEdit(std::string& name) {
    ShowInfoLine(1, ScriptMenuText(kMsgScriptChoosePrompt), kScriptStripBack, kScriptStripText);
    ChooseScriptFile(false, name);
    if (name.empty()) return;
    std::vector<u8> r = ScriptOptions();
    const ShortString<3> kind("TMA");
    // Four bytes, the length 3 and the letters, so bytes 6 and 7 with the import options are not
    // touched.
    std::memcpy(r.data(), &kind, 4);
    WriteParamRecord(TParamRecord(kScriptOptionsRecord), r.data(), kScriptRecord21Size);
}

void EditScriptFile(const std::string& name) {
    ShowInfoLine(1, ScriptMenuText(kMsgScriptEditPrompt), kScriptStripBack, kScriptStripText);
    ShowTextFile(name, 80, 0);
    RestoreToolBar();
}

void NewScriptFile() {
    ShowInfoLine(1, ScriptMenuText(kMsgScriptNewPrompt), kScriptStripBack, kScriptStripText);
    std::string name;
    ChooseScriptFile(true, name);
    if (!name.empty()) {
        CreateEmptyFile(name);
        AppendScriptLine(name, ";Fr\xe4sdaten");
        // The script then writes to the layer current at its creation, even when it is run from
        // another.
        AppendScriptLine(name, "LAYER " + std::to_string(CurrentLayer));
    }
    RestoreToolBar();
}

void AddLoadLines(std::string& script) {
    ChooseScriptForEdit(script);
    // The caller sees the cancel by the empty name and does not open the editor.
    if (script.empty()) return;
    ShowInfoLine(-1, ScriptMenuText(kMsgScriptLoadPrompt), kScriptStripBack, kScriptStripText);
    ShowInfoLine(2, ScriptMenuText(kMsgScriptLoadPrompt + 1), kScriptStripBack, kScriptStripText);
    for (;;) {
        std::string part;
        SelectFile(ScriptFolder(kScriptPartFolderRecord), "", 1, 0, part);
        if (part.empty()) break;
        StoreScriptFolder(kScriptPartFolderRecord, part);
        // LOAD places a part at the current point, so this line first goes back to the script's
        // origin; parts chosen one after another share that origin.
        AppendScriptLine(script, "POSITION2 0 0 A");
        AppendScriptLine(script, "LOAD " + part);
    }
    ClearPromptArea();
}

void ImportSettingsDialog() {
    std::vector<u8> r = ScriptOptions();
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], ScriptMenuText(kMsgScriptImportConvert), r[6] == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[1], ScriptMenuText(kMsgScriptImportLayout), r[7] == 'L' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    // Result 3 leaves the options as they were.
    if (ParamDialogPlain(ScriptMenuText(kMsgScriptImportTitle), f, 2) == 3) return;
    r[6] = f[0].Value > 0.5f ? 'J' : 'N';
    // ResetScriptContext takes this byte as the default text mode, where 'S' stores text lines and
    // 'L' writes them as vectors only.
    r[7] = f[1].Value > 0.5f ? 'L' : 'S';
    WriteParamRecord(TParamRecord(kScriptOptionsRecord), r.data(), kScriptRecord21Size);
}

bool ImportAblBytesFrom(const std::string& file) {
    const i64 size = FileSizeOf(file);
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kAblLargestFile) {
        ShowInfo(ScriptMenuText(kMsgScriptAblTooLarge));
        return false;
    }
    std::vector<u8> bytes(std::size_t(std::max<i64>(size, 0)));
    TFile f;
    Assign(f, file);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    if (!bytes.empty()) BlockRdL(f, bytes.data(), i32(bytes.size()), done);
    Close(f);
    // A short read cuts the buffer to the bytes that came, so no zero filling reaches
    // WriteProcessScripts.
    bytes.resize(std::size_t(std::max(done, 0)));
    const std::vector<u8> options = ScriptOptions();
    WriteProcessScripts(bytes, options[6] == 'J');
    return true;
}

void ImportAblFile() {
    ShowInfoLine(1, ScriptMenuText(kMsgScriptChooseAbl), kScriptStripBack, kScriptStripText);
    std::string file;
    SelectFile(ScriptFolder(kScriptFolderRecord), ".ABL", 0, 0, file);
    if (file.empty()) {
        RestoreToolBar();
        return;
    }
    // Stored before the import, so the folder is remembered even when the import fails.
    StoreScriptFolder(kScriptFolderRecord, file);
    ImportAblBytesFrom(file);
    ErrorSound();
    ClearPromptArea();
    RestoreToolBar();
}

TMenuList ProcessScriptMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines) {
    static constexpr const char* kIcons[5] = {"NEUGRAF", "ImportTMF", "IMPORT", "TEXEDIT", "EXPGRAFI"};
    for (int k = 0; k < 3; ++k) lines[std::size_t(k)] = ScriptMenuText(i16(kMsgScriptMenuExplain + k));
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    // The menu opens 32 above the click but not above the screen edge: y 100 gives 68, y 20 gives
    // 0.
    m.Y = i16(std::max(y - 32, 0));
    m.Title = ScriptMenuText(kMsgScriptMenuTitle);
    for (int k = 0; k < 5; ++k) {
        m.Captions[std::size_t(k)] = ScriptMenuText(i16(kMsgScriptMenuFirst + k));
        m.Keywords[std::size_t(k)] = kIcons[k];
    }
    // The list keeps a pointer to the caller's lines, so they must live until RunMenuList has
    // returned.
    m.TextLines = lines.data();
    m.Result = 1;
    return m;
}

void RunProcessScriptEntry(int entry) {
    std::string name;
    switch (entry) {
        case 1: NewScriptFile(); break;
        case 2:
            ImportSettingsDialog();
            ImportAblFile();
            break;
        case 3:
            AddLoadLines(name);
            if (!name.empty()) EditScriptFile(name);
            break;
        case 4:
            ChooseScriptForEdit(name);
            if (!name.empty()) EditScriptFile(name);
            break;
        case 5: RunScriptFile(); break;
        default: break;
    }
}

void ProcessScriptCommand() {
    for (;;) {
        std::array<ShortString<39>, 11> lines{};
        TMenuList m = ProcessScriptMenu(MouseX, MouseY, lines);
        RunMenuList(m);
        if (m.Result <= 0) return;
        RunProcessScriptEntry(m.Result);
        // The run ends the command; after the others the menu comes again.
        if (m.Result == kScriptEntryRun) return;
        RedrawScreen(2);
    }
}

int ProcessScriptEntryOf(TCommandCode code) {
    switch (code) {
        case kCmdScriptAddLoadLines: return kScriptEntryAddLoadLines;
        case kCmdScriptEdit: return kScriptEntryEdit;
        case kCmdScriptRun: return kScriptEntryRun;
        // The codes for the import settings and the help have no entry here and give 0, on which
        // the caller does nothing.
        default: return 0;
    }
}

void ProcessScriptEntryCommand() {
    const int entry = ProcessScriptEntryOf(CurrentCommand);
    if (entry == 0) return;
    RunProcessScriptEntry(entry);
    // The run has redrawn the view itself.
    if (entry != kScriptEntryRun) RedrawScreen(2);
}

}  // namespace quor
