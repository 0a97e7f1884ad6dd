/*
 * Asks for the output file and the settings of a DATRON program and has the job written.
 * ExportDatron goes from the file choice, preset with the stored folder, to the settings dialog
 * and then to the writer; cancelling either step ends the export. The dialog works on its own
 * fields and changes and stores the settings only when accepted. The choice letters N, J and 0
 * pass through it as list positions 1 to 3.
 */
#include "exchange/DatronCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "exchange/DatronExport.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {

constexpr TParamRecord kDatronFolderRecord = 11;
constexpr i32 kDatronFolderSize = 256;
constexpr u8 kDatronDialogCancelled = 3;
constexpr i16 kDatronMarkSize = 1;
constexpr std::array<char, 3> kDatronChoices = {'N', 'J', '0'};

// A letter outside the table gets position 3, the same as '0'.
i16 DatronChoiceIndex(char c) {
    for (std::size_t k = 0; k < kDatronChoices.size(); ++k)
        if (kDatronChoices[k] == c) return i16(k + 1);
    return 3;
}

// The three list texts are consecutive messages from firstEntry on. The field's value and the
// list's selection must start at the same position: 'J' gives 2 for both.
void DatronListField(TParamField& f, i16 label, i16 firstEntry, char choice) {
    SetParamField(f, MessageText(label, 39), f32(DatronChoiceIndex(choice)), 'A', 1, 3, 20, 0);
    NewPopupList(f.List);
    for (int k = 0; k < 3; ++k) f.List->Entries[std::size_t(k)] = MessageText(i16(firstEntry + k), -20);
    f.List->Selected = DatronChoiceIndex(choice);
}

void DatronNumberField(TParamField& f, i16 label, f32 value) {
    SetParamField(f, MessageText(label, 39), value, 'S', -9999.999f, 9999.999f, 9, 3);
}

// The way back from list position to letter: 2.0 gives index 1, 'J'. Clamping keeps the index
// inside the table, and a value that is no number counts as 3, '0'.
char DatronChoiceOf(f32 v) {
    const long k = std::lround(std::isfinite(v) ? std::clamp(v, 1.0f, 3.0f) : 3.0f);
    return kDatronChoices[std::size_t(k - 1)];
}

// Holds the value to the limits DatronNumberField gives the dialog; what is no number becomes 0.
f32 DatronFieldValue(const TParamField& f) {
    return std::isfinite(f.Value) ? std::clamp(f.Value, -9999.999f, 9999.999f) : 0.0f;
}

void DatronViewMark(f32 x, f32 y) { DrawSquareMark(kDatronMarkSize, x, y); }

}  // namespace

bool DatronSettingsDialog(TDatronSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    DatronListField(f[0], kMsgDatronStartChoice, kMsgDatronStartEntries, s.startChoice);
    DatronNumberField(f[1], kMsgDatronStartX, s.startX);
    DatronNumberField(f[2], kMsgDatronStartY, s.startY);
    DatronNumberField(f[3], kMsgDatronStartZ, s.startZ);
    DatronListField(f[4], kMsgDatronEndChoice, kMsgDatronEndEntries, s.endChoice);
    DatronNumberField(f[5], kMsgDatronEndX, s.endX);
    DatronNumberField(f[6], kMsgDatronEndY, s.endY);
    DatronNumberField(f[7], kMsgDatronEndZ, s.endZ);
    SetParamField(f[8], MessageText(kMsgDatronToolChanger, 39), s.toolChanger == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    const std::string title = MessageText(kMsgDatronTitle1, -39) + "  " + MessageText(kMsgDatronTitle2, -39);
    // Nothing in s has been changed up to here, which is what leaves it intact on a cancel.
    if (ParamDialogPlain(title, f, 9) == kDatronDialogCancelled) return false;
    s.startChoice = DatronChoiceOf(f[0].Value);
    s.startX = DatronFieldValue(f[1]);
    s.startY = DatronFieldValue(f[2]);
    s.startZ = DatronFieldValue(f[3]);
    s.endChoice = DatronChoiceOf(f[4].Value);
    s.endX = DatronFieldValue(f[5]);
    s.endY = DatronFieldValue(f[6]);
    s.endZ = DatronFieldValue(f[7]);
    s.toolChanger = f[8].Value == 1.0f ? 'J' : 'N';
    WriteDatronSettings(s);
    return true;
}

bool ExportDatron(const std::string& jobFile) {
    if (CountVectorRecords(jobFile) <= 0) return false;
    ShortString<255> folder;
    ReadParamRecord(kDatronFolderRecord, &folder, kDatronFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kDatronExtension, 0, 1, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    // Stored as soon as a file is chosen, so the folder is remembered even when the settings
    // dialog is then cancelled.
    WriteParamRecord(kDatronFolderRecord, &folder, kDatronFolderSize);
    TDatronSettings s;
    ReadDatronSettings(s);
    if (!DatronSettingsDialog(s)) return false;
    TDatronView view;
    view.moveTo = ViewMoveTo;
    view.lineTo = ViewLineTo;
    view.arcEnd = DatronViewMark;
    i32 skipped = 0;
    const bool done = WriteDatronFile(jobFile, chosen, s, view, skipped);
    // Shown whether or not the program was written, because the writer sets the count even when
    // Esc stopped it.
    if (skipped > 0) ShowInfo(MessageText(kMsgDatronSkipped, -39) + " " + std::to_string(skipped));
    return done;
}

}  // namespace quor
