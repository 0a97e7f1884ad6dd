/*
 * Runs the menu that opens and saves sign-set files. Opening goes from the file dialog through
 * reading and decoding to the shared AutoSignState, then sets the view and draws the preview;
 * until decoding has succeeded, the sign state and the text store stay as they were. Saving goes
 * the other way, from the stored parameters and the tables in AutoSignState to bytes and then to
 * the chosen file. The caller's layout flags decide which saves are offered, and a successful read
 * replaces them.
 */
#include "text/SignSetFileMenu.h"

#include <vector>

#include "drawing/UndoStore.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "text/PlateDialog.h"
#include "text/SignFitting.h"
#include "text/SignPreviewPanel.h"
#include "text/SignSets.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

constexpr i16 kSignEntryOn = 129, kSignEntryOff = 131;

// The table a file of the kind needs; without it message 42 and false.
bool SignTablePresent(bool lines) {
    // The state has to exist before its table pointers can be tested.
    CreateAutoSignState();
    const bool present = lines ? bool(AutoSignState->lines) : bool(AutoSignState->columns);
    if (!present) ShowInfo(MessageText(kMsgSignNoTable, -39));
    return present;
}

// The caller has encoded the bytes before the dialog opens, so cancelling simply drops them.
void SignSetSave(const std::vector<u8>& bytes) {
    const std::string name = SelectSignSetFile(1);
    if (name.empty()) return;
    WriteSignSetBytes(name, bytes);
}

TExtent2D SignExtentOf(f32 width, f32 height) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0, 0};
    e.max = TQ2RRecord{5, width, height};
    return e;
}

}  // namespace

std::string SelectSignSetFile(u8 mode) {
    ShortString<255> folder;
    ReadParamRecord(kSignSetFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), kSignSetExtension, TFileKind(0), TFileDialogMode(mode), name);
    // Cancelling leaves the remembered folder alone. The 256 bytes are the length byte and 255
    // characters.
    if (!name.empty()) {
        ShortString<255> dir;
        dir = FileDirOf(name);
        WriteParamRecord(kSignSetFolderRecord, &dir, 256);
    }
    return name;
}

TSignLayoutFlags ReadSignSetFile(TSignLayoutFlags flags) {
    const std::string name = SelectSignSetFile(0);
    if (name.empty()) return flags;
    std::vector<u8> bytes;
    if (!ReadSignSetBytes(name, bytes)) return flags;
    TSignSetFile data;
    // Decodes over the current parameters, so fields the file does not hold, such as the fit
    // settings, keep their values.
    if (!DecodeSignSetFile(bytes, ReadSignSetParams(), data)) {
        ShowInfo(MessageText(kMsgSignSetFileRefused, -39));
        return flags;
    }
    // Must come before applying, which lays the lines of a single or table sign out into the text
    // store. A plate lays out nothing at this point and needs no undo step; neither does a refused
    // file.
    if (data.kind != 'M') SaveUndoState(kUndoTextStore);
    const TSignLayoutFlags read = ApplySignSetFile(data);
    const TSignSetParams& p = data.params;
    if (data.kind == 'M') {
        PreviewPlate(p);
        return read;
    }
    // Relies on the apply step above having created the state and filled the table of this kind.
    AutoSignState->signExtent = SignExtentOf(p.width, p.height);
    LayoutLimits = AutoSignState->signExtent;
    // Zooms first, so that the preview is drawn in the view that fits the new sign.
    ZoomToBox(LayoutLimits);
    if (data.kind == 'S') PreviewSignS(p, *AutoSignState->lines);
    else PreviewSignK(p, *AutoSignState->columns, AutoSignState->lineHeight, AutoSignState->lineGap);
    return read;
}

void SignSetWriteS() {
    if (!SignTablePresent(true)) return;
    SignSetSave(EncodeSignSetS(ReadSignSetParams(), *AutoSignState->lines));
}

void SignSetWriteK() {
    if (!SignTablePresent(false)) return;
    SignSetSave(EncodeSignSetK(ReadSignSetParams(), *AutoSignState->columns, AutoSignState->lineHeight,
                               AutoSignState->lineGap));
}

void SignSetWriteM() {
    CreateAutoSignState();
    // Whatever is not the single kind counts as a table sign, so the table checked here is the one
    // the encoder will use. The other pointer may be null.
    const i16 kind = AutoSignState->plateSignKind == kPlateSingleSigns ? kPlateSingleSigns : kPlateTableSigns;
    if (!SignTablePresent(kind == kPlateSingleSigns)) return;
    SignSetSave(EncodeSignSetM(ReadSignSetParams(), kind, AutoSignState->lines.get(), AutoSignState->columns.get(),
                               AutoSignState->lineHeight, AutoSignState->lineGap));
}

TMenuList SignSetFileMenuList(TSignLayoutFlags flags) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(CursorPosY - 48);
    m.Title = MessageText(kMsgSignFileMenuTitle, -29);
    const i16 captions[4] = {kMsgSignFileOpen, kMsgSignFileSaveS, kMsgSignFileSaveK, kMsgSignFileSaveM};
    // Runs parallel to the captions. Flags 0x85, from a plate of single signs just read, enable
    // open, the single save and the plate save, but not the table save.
    const TSignLayoutFlags needs[4] = {0, kSignLaidOutS, kSignLaidOutK, kSignLaidOutPlate};
    for (int k = 0; k < 4; ++k) {
        m.Captions[std::size_t(k)] = MessageText(captions[k], -29);
        m.Keywords[std::size_t(k)] = k == 0 ? "OEFFNEN" : "SpeichUnter";
        m.States[std::size_t(k)] = needs[k] == 0 || (flags & needs[k]) ? kSignEntryOn : kSignEntryOff;
    }
    return m;
}

void SignSetFileMenu(TSignLayoutFlags& flags) {
    CreateAutoSignState();
    TMenuList m = SignSetFileMenuList(flags);
    RunMenuList(m);
    // Results count from 1 in the order of the captions; another result changes nothing.
    switch (m.Result) {
    case 1: {
        const TSignLayoutFlags before = flags;
        flags = ReadSignSetFile(flags);
        // A sign read from a file gets its texts fitted as after its dialog.
        if (flags != before) FitSignTexts(false);
        break;
    }
    case 2: SignSetWriteS(); break;
    case 3: SignSetWriteK(); break;
    case 4: SignSetWriteM(); break;
    default: break;
    }
}

}  // namespace quor
