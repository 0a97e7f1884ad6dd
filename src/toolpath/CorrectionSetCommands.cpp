/*
 * Runs the file dialogs for tool blocks and correction sets and moves the data between files, the
 * parameter store and the dialog's working state. The block commands read the tool table from the
 * store and, on loading, write it back whole. The set commands work on the caller's
 * TCorrectionWork, while the path settings come from the store and return to it. A cancelled
 * dialog shows as an empty name and ends the command before a file or the tool table is touched.
 */
#include "toolpath/CorrectionSetCommands.h"

#include <memory>
#include <string>

#include "fonts/TextStore.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/PictureStore.h"
#include "toolpath/PathParams.h"

namespace quor {

namespace {

constexpr i16 kMsgSetsSkippedTools = 8000, kMsgSetsNoPlausibleTool = 27210;

std::string SetsText(i16 n) { return MessageText(n, -kMessageTextLength); }

std::string SetsFolder() {
    ShortString<255> folder;
    ReadParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
    return std::string(folder.View());
}

// Called only with a chosen name, so cancelling keeps the remembered folder.
void KeepSetsFolder(const std::string& file) {
    ShortString<255> folder(FileDirOf(file));
    WriteParamRecord(kToolLibraryRecord, &folder, i32(sizeof folder));
}

// The save dialog with an empty note for the user to type; the document's
// note is put back afterwards. Returns the chosen name (empty: cancelled).
std::string ChooseSaveName(const char* extension, u8 kind, TToolLibraryNote& note) {
    TToolLibraryNote kept;
    for (int k = 0; k < 4; ++k) {
        kept[std::size_t(k)] = TextBlockHeader.FileNote[k];
        TextBlockHeader.FileNote[k] = "";
    }
    std::string name;
    SelectFileHook(SetsFolder(), extension, kind, 1, name);
    // The typed note must be copied out before the document's note overwrites the same fields.
    for (int k = 0; k < 4; ++k) {
        note[std::size_t(k)] = TextBlockHeader.FileNote[k];
        TextBlockHeader.FileNote[k] = kept[std::size_t(k)];
    }
    if (!name.empty()) KeepSetsFolder(name);
    return name;
}

std::string ChooseOpenName(const char* extension, u8 kind) {
    std::string name;
    SelectFileHook(SetsFolder(), extension, kind, 0, name);
    if (!name.empty()) KeepSetsFolder(name);
    return name;
}

}  // namespace

bool SaveToolBlock(i16 n) {
    if (!ToolBlockPageValid(n)) return false;
    TToolLibraryNote note;
    const std::string name = ChooseSaveName(".WZB", kToolBlockFileKind, note);
    if (name.empty()) return false;
    auto table = std::make_unique<TToolTable>();
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    return WriteToolBlockFile(name, note, *table, n);
}

bool LoadToolBlock(i16 n) {
    if (!ToolBlockPageValid(n)) return false;
    const std::string name = ChooseOpenName(".WZB", kToolBlockFileKind);
    if (name.empty()) return false;
    auto table = std::make_unique<TToolTable>();
    // The block is merged into the full stored table, so slots outside the page keep their tools
    // when the table is written back.
    ReadParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    const TToolBlockLoad r = ReadToolBlockFile(name, *table, n);
    if (!r.opened) return false;
    // Also reached when the file holds no whole tool record; the stored table has not been written
    // yet.
    if (r.loaded == 0) {
        ShowError(SetsText(kMsgSetsNoPlausibleTool) + "\r\n" + name);
        return false;
    }
    WriteParamRecord(kToolTableRecord, table.get(), kToolTableSize);
    if (r.skipped > 0) ShowInfo(SetsText(kMsgSetsSkippedTools) + " " + std::to_string(r.skipped));
    return true;
}

bool SaveCorrectionSet(const TCorrectionWork& work) {
    TToolLibraryNote note;
    const std::string name = ChooseSaveName(".AKV", kCorrectionSetFileKind, note);
    if (name.empty()) return false;
    return WriteCorrectionSetFile(name, note, work, ReadPathParams());
}

bool LoadCorrectionSet(TCorrectionWork& work) {
    const std::string name = ChooseOpenName(".AKV", kCorrectionSetFileKind);
    if (name.empty()) return false;
    auto file = std::make_unique<TCorrectionSetFile>();
    switch (ReadCorrectionSetFile(name, *file)) {
    case TCorrectionSetRead::NotOpened: return false;
    case TCorrectionSetRead::Short: ShowError(SetsText(kMsgCorrectionSetShort) + "\r\n" + name); return false;
    case TCorrectionSetRead::Damaged: ShowError(SetsText(kMsgCorrectionSetDamaged) + "\r\n" + name); return false;
    case TCorrectionSetRead::Read: break;
    }
    // From here on the set is accepted. Its settings go into work only, whereas the path settings
    // and the tools are also stored.
    const int skipped = ApplyCorrectionSet(*file, work);
    WriteParamRecord(kPathParamsRecord, &file->path, i32(sizeof file->path));
    // Replaces the entire stored table with the dialog's copy, so work.tools must be up to date
    // before a set is loaded; ToolBlockMenu reloads it after each edit or block load for its part.
    WriteParamRecord(kToolTableRecord, &work.tools, kToolTableSize);
    if (skipped > 0) ShowInfo(SetsText(kMsgSetsSkippedTools) + " " + std::to_string(skipped));
    return true;
}

}  // namespace quor
