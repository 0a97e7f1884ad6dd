/*
 * Turns a distance table from a text file into an unrolled ring engraving in the text store. The
 * command asks for the file, reads and splits its rows, settles the save question, and then hands
 * the rows to the builder. The builder asks for the sizes, lays out the lines and writes them. The
 * sizes live in a parameter record that the dialog reads again before storing, so the other bytes
 * of that record survive. The undo state is saved after the dialog is confirmed and before the
 * text store changes.
 */
#include "text/RoundEngravingCommand.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "shell/SaveQuestion.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr int kRoundToolTableRecord = 15, kRoundToolTableSize = 28000;
struct TRoundRecord4 {
    std::vector<u8> bytes;
};

// The buffer reaches at least to the end of the diameter, even when the stored record is shorter.
// Bytes that the reading does not fill stay zero, so a missing value comes out as 0.
TRoundRecord4 RoundRecord4() {
    TRoundRecord4 r;
    r.bytes.assign(std::size_t(std::max<i32>(ParamRecordSize(kRoundSettingsRecord), kRoundDiameterAt + 4)), 0);
    ReadParamRecord(kRoundSettingsRecord, r.bytes.data(), i32(r.bytes.size()));
    return r;
}

// Copied bytewise because the offset into the byte buffer need not be aligned for a float.
f32 RoundValueAt(const TRoundRecord4& r, int at) {
    f32 v;
    std::memcpy(&v, r.bytes.data() + at, 4);
    return v;
}

}  // namespace

TRoundSettings ReadRoundSettings() {
    const TRoundRecord4 r = RoundRecord4();
    return {RoundValueAt(r, kRoundLargeAt), RoundValueAt(r, kRoundSmallAt), RoundValueAt(r, kRoundDiameterAt)};
}

bool RoundEngravingDialog(TRoundSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgRoundLarge, -39), s.large, 'S', 1, 10, 8, 3);
    SetParamField(f[1], MessageText(kMsgRoundSmall, -39), s.small, 'S', 1, 10, 8, 3);
    SetParamField(f[2], MessageText(kMsgRoundDiameter, -39), s.diameter, 'S', 10, 1000, 8, 3);
    // Result 3 is the cancel: neither the caller's settings nor the record have been touched by
    // then.
    if (ParamDialogEx(MessageText(kMsgRingEngravingTitle, -20), f, 3, "", 0, 0, 1) == 3) return false;
    s = {f[0].Value, f[1].Value, f[2].Value};
    TRoundRecord4 r = RoundRecord4();
    std::memcpy(r.bytes.data() + kRoundLargeAt, &s.large, 4);
    std::memcpy(r.bytes.data() + kRoundSmallAt, &s.small, 4);
    std::memcpy(r.bytes.data() + kRoundDiameterAt, &s.diameter, 4);
    WriteParamRecord(kRoundSettingsRecord, r.bytes.data(), i32(r.bytes.size()));
    return true;
}

void BuildRoundEngraving(const std::vector<TRoundTableRow>& rows) {
    TRoundSettings s = ReadRoundSettings();
    if (!RoundEngravingDialog(s)) return;
    SaveUndoState(kUndoTextStore);
    TTextBlockHeader header;
    InitTextBlockHeader(header);
    const auto measure = [&header](const TTextLine& line) {
        // Measured on a copy, so the line being laid out keeps its own values.
        TTextLine probe = line;
        f32 h = 0, w = 0;
        MeasureTextLine(header, probe, h, w);
        return w;
    };
    WriteRoundEngraving(RoundEngravingLines(rows, s.large, s.small, s.diameter, measure));
    LoadTextBlockHeader();
    RedrawScreen(2);
}

void RoundEngravingCommand() {
    ShortString<255> folder;
    ReadParamRecord(kRoundFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), ".TXT", TFileKind(0), TFileDialogMode(0), name);
    // Without a chosen file the remembered folder stays as it is.
    if (name.empty()) return;
    ShortString<255> dir;
    dir = FileDirOf(name);
    WriteParamRecord(kRoundFolderRecord, &dir, 256);
    std::vector<TRoundTableRow> rows = ReadRoundTable(name);
    SplitFeetInches(rows);
    // A new drawing; the tool table survives it. A cancelled save question
    // ends the command with the drawing as it was.
    std::vector<u8> tools(kRoundToolTableSize);
    ReadParamRecord(kRoundToolTableRecord, tools.data(), kRoundToolTableSize);
    const u16 answer = SaveQuestion(0, 1);
    if (answer == 0 || answer == 3) return;
    WriteParamRecord(kRoundToolTableRecord, tools.data(), kRoundToolTableSize);
    BuildRoundEngraving(rows);
}

}  // namespace quor
