#include "drawing/PartFileCommands.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/DocumentCommands.h"
#include "drawing/PartFiles.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorCopies.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/PictureStore.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

#pragma pack(push, 1)
struct TPartOptions {
    u8 optionA;
    f32 optionB;
    u8 ask;
};
#pragma pack(pop)
static_assert(sizeof(TPartOptions) == 6);

// The selection's copy that command 7809 writes out.
constexpr const char* kPartCopyFile = "VekAR10.TMP";

std::string ReadFolder(int record) {
    ShortString<255> s;
    ReadParamRecord(TParamRecord(record), &s, 256);
    return s.Str();
}

u8 DropMarkersChoice() {
    std::array<u8, kDropMarkersByte + 1> head{};
    ReadParamRecord(kDropMarkersRecord, head.data(), i32(head.size()));
    return head[kDropMarkersByte];
}

void StoreDropMarkersChoice(u8 value) {
    std::array<u8, kDropMarkersByte + 1> head{};
    ReadParamRecord(kDropMarkersRecord, head.data(), i32(head.size()));
    head[kDropMarkersByte] = value;
    WriteParamRecord(kDropMarkersRecord, head.data(), i32(head.size()));
}

}  // namespace

void DropLayerMarkers(const std::string& file) {
    std::array<TParamField, kParamOutputRecord> f{};
    f[0].Label = MessageText(kMsgDropMarkers, -29);
    f[0].Kind = 'B';
    f[0].Width = 5;
    f[0].Value = DropMarkersChoice() != 0 ? 1.0f : 0.0f;
    const u8 result = ParamDialogHelp(MessageText(kMsgMarkersTitle, -39), f, 1, std::string(), 0, 0);
    const bool yes = result != 3 && f[0].Value != 0.0f;
    StoreDropMarkersChoice(yes ? 1 : 0);
    if (yes) RemoveLayerMarkers(file);
}

void PathsToPartForm(const std::string& file, bool optionA, f32 optionB) {
    if (RewriteInPartForm(file, optionA, optionB) == TPartForm::NoPaths) DropLayerMarkers(file);
}

void SavePartFile(const std::string& source) {
    if (FileRecordCount(source) < 2) return;
    std::string chosen;
    SelectFileHook(ReadFolder(kExportFolderRecord), ".TM1", 0, 1, chosen);
    if (chosen.empty()) return;
    ShortString<255> folder(FileDirOf(chosen));
    WriteParamRecord(kExportFolderRecord, &folder, 256);
    TPartOptions options{};
    ReadParamRecord(kPartOptionsRecord, &options, i32(sizeof options));
    if (options.ask == 1) {
        std::array<TParamField, kParamOutputRecord> f{};
        f[0].Label = MessageText(kMsgPartOptionA, -29);
        f[0].Kind = 'B';
        f[0].Width = 5;
        f[0].Value = options.optionA != 0 ? 1.0f : 0.0f;
        f[1].Label = MessageText(kMsgPartOptionB, -29);
        f[1].Kind = 'S';
        f[1].Width = 8;
        f[1].Decimals = 3;
        f[1].Min = 0.0f;
        f[1].Max = 100.0f;
        const f32 height = options.optionB;
        f[1].Value = std::isfinite(height) ? std::clamp(height, 0.0f, 100.0f) : 0.0f;
        if (ParamDialogPlain(MessageText(kMsgPartOptions, -39), f, 2) == 3) return;
        options.optionA = f[0].Value != 0.0f ? 1 : 0;
        const f32 chosen = f[1].Value;
        options.optionB = std::clamp(chosen, 0.0f, 100.0f);
        WriteParamRecord(kPartOptionsRecord, &options, i32(sizeof options));
        PathsToPartForm(source, options.optionA != 0, options.optionB);
    }
    PatchPartHeaders(source, true);
    CopyWithSpaceCheck(source, chosen);
}

void SaveSelectionAsPart() {
    if (!SelectionPresent || !CopyVectorFile(kSelectionFile, kPartCopyFile)) return;
    SavePartFile(kPartCopyFile);
    EraseIfExists(kPartCopyFile);
}

}  // namespace quor
