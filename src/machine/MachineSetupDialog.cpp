/*
 * Runs the machine set-up panel and the dialogs behind its buttons, which edit the window's copy
 * w.setup and store it with WriteMachineSetup. The general, axes, park and axis-letter dialogs
 * share one path: a mask chosen by dialog and machine type gives the shown fields,
 * BuildSetupDialogFields fills them, and the answers go back into the setup by field definition.
 * The interface dialog builds its own fields, and the parameter-file menu loads, saves or resets
 * the setup as a whole. Where a dialog has changed w.setup and the edits are to be dropped, the
 * copy must be read again from the stored record.
 */
#include "machine/MachineSetupDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineOps.h"
#include "machine/MachineParamFiles.h"
#include "machine/MachineWindow.h"
#include "machine/VhfDriver.h"
#include "ui/ButtonPanel.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/TextInputBox.h"

namespace quor {

namespace {

// The parameter record that keeps the folder of the last chosen parameter file.
constexpr TParamRecord kPamFolderRecord = 11;

std::string PamText(i16 n, i16 len) { return MessageText(n, len); }

// Returns an empty name when nothing was chosen; the remembered folder then stays as it was.
std::string PamSelect(TFileDialogMode mode) {
    ShortString<255> folder;
    ReadParamRecord(kPamFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), kMachineParamExtension, TFileKind(0), mode, name);
    if (!name.empty()) {
        ShortString<255> dir;
        dir = FileDirOf(name);
        WriteParamRecord(kPamFolderRecord, &dir, 256);
    }
    return name;
}

void ShowPamRefused() {
    ShowInfo(PamText(kMsgPamRefused, -11) + "\r\n" + PamText(kMsgSetupPanelTitle, -29) + "\r\n" +
             PamText(kMsgPamRefused2, -39));
}

// Set at the first notice and not cleared here, so the notice about a replaced length factor
// appears once per program run.
bool gMsdFactorNoted = false;

std::string MsdText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Results that confirm a dialog. The dialogs below treat 3 as leaving without taking the fields,
// and the axes and park dialogs treat 9 as a request for help with the field in focus.
bool MsdOk(u8 result) { return result == 2 || result == 8; }

u8 MsdRun(TSetupDialogFields& d, i16 title) {
    // The count limits the dialog to the filled front part of the field array.
    return ParamDialogEx(MsdText(title), d.fields, i32(d.shown.size()), "", 0, 0, 1);
}

// Chooses a resolution from one of the two tables; false when none.
template <std::size_t N>
bool MsdTableChoice(const std::array<TResolutionEntry, N>& table, f32& value) {
    TMenuList m;
    InitMenuList(m);
    SetMenuListStates(m, 1);
    m.Title = MsdText(kMsgResolutionTableTitle);
    for (std::size_t k = 0; k < N; ++k) m.Captions[k] = ResolutionCaption(table[k]);
    m.X = i16(MouseX);
    m.Y = i16(MouseY);
    RunMenuList(m);
    // Results count from 1 while the table counts from 0, so result 3 takes table[2]. A result
    // outside the table leaves value untouched.
    if (m.Result < 1 || m.Result > i16(N)) return false;
    value = table[std::size_t(m.Result - 1)].value;
    return true;
}

}  // namespace

// The factor is worked out on every call, but a replacement is announced only the first time.
f32 DialogLengthFactor(const TMachineSetup& s) {
    bool replaced = false;
    const f32 factor = SetupLengthFactor(s, &replaced);
    if (replaced && !gMsdFactorNoted) {
        gMsdFactorNoted = true;
        ShowInfo(MsdText(kMsgLengthFactorReplaced));
    }
    return factor;
}

// Fills the fields from the front without gaps: d.fields[k] shows the field numbered d.shown[k],
// and field n is described by defs[n - 1]. ReadSetupDialogFields relies on this pairing to store
// the answers. An empty mask gives an empty d.shown, which callers take as no dialog for this
// type.
TSetupDialogFields BuildSetupDialogFields(const TMachineSetup& s, TSetupDialog dialog, f32 factor) {
    TSetupDialogFields d;
    d.shown = ShownSetupFields(SetupFieldMask(dialog, s.MachineType));
    const std::vector<TSetupFieldDef>& defs = SetupFieldDefs(dialog);
    std::size_t k = 0;
    for (int field : d.shown) {
        if (field > int(defs.size())) continue;
        const TSetupFieldDef& def = defs[std::size_t(field - 1)];
        TParamField& p = d.fields[k++];
        if (def.kind == 'T') {
            // def.offset is a byte offset into the setup record, so the record's layout and the
            // field table must change together.
            const char letter = reinterpret_cast<const char*>(&s)[def.offset];
            SetParamField(p, MsdText(def.label), 0, 'T', 0, 0, def.width, 0);
            p.Text = AxisTextOfLetter(letter);
        } else if (def.kind == 'A') {
            // The one list of the set-up dialogs: the tool-length measuring mode.
            const f32 v = SetupFieldValue(s, def, factor);
            // A stored mode outside the list, NaN included, fails the comparison and is shown as
            // the last entry, def.max.
            SetParamField(p, MsdText(def.label), (v >= def.min && v <= def.max) ? v : def.max, 'A', def.min,
                          def.max, def.width, 0);
            NewPopupList(p.List);
            for (std::size_t e = 0; e < kProbeModeTexts.size(); ++e)
                p.List->Entries[e] = MessageText(kProbeModeTexts[e], -20);
        } else {
            SetParamField(p, MsdText(def.label), SetupFieldValue(s, def, factor), def.kind, def.min, def.max,
                          def.width, def.decimals);
        }
    }
    // Numbers without a definition got no field, so the list is cut to the fields filled. The
    // pairing holds as long as such numbers stand at the end of the list.
    d.shown.resize(k);
    return d;
}

// Must get the same dialog and factor that built d, otherwise values would land in other fields or
// be scaled differently.
void ReadSetupDialogFields(TMachineSetup& s, TSetupDialog dialog, const TSetupDialogFields& d, f32 factor) {
    const std::vector<TSetupFieldDef>& defs = SetupFieldDefs(dialog);
    for (std::size_t k = 0; k < d.shown.size(); ++k) {
        const TSetupFieldDef& def = defs[std::size_t(d.shown[k] - 1)];
        // Axis letters are left out because they must be checked as a set; MachineAxisAssignDialog
        // parses and stores them.
        if (def.kind != 'T') StoreSetupFieldValue(s, def, d.fields[k].Value, factor);
    }
}

TMenuList MachineTypeMenu(i32 mouseX, i32 mouseY) {
    TMenuList m;
    InitMenuList(m);
    SetMenuListStates(m, 1);
    m.Title = MsdText(kMsgMachineTypeTitle);
    // Entry k of the type table becomes menu result k + 1, which ApplyMachineTypeChoice receives.
    for (std::size_t k = 0; k < kMachineTypeEntries.size(); ++k) {
        m.Captions[k] = kMachineTypeEntries[k].caption;
        m.Keywords[k] = kMachineTypeEntries[k].keyword;
    }
    m.X = i16(mouseX);
    // Opens 32 above the pointer without passing the top edge: a pointer at 100 gives 68, one at
    // 20 gives 0.
    m.Y = i16(std::max(0, mouseY - 32));
    return m;
}

void ChooseMachineType(TMachineWindow& w) {
    // A window opened with a forced type (0 or above) keeps it, so no menu is shown.
    if (w.forcedType >= 0) return;
    TMenuList m = MachineTypeMenu(MouseX, MouseY);
    RunMenuList(m);
    const TMachineTypeChange c = ApplyMachineTypeChoice(w.setup, m.Result, w.type);
    // Handled before the test for a change, so the vhf steps do not depend on c.changed.
    if (c.vhfChosen) {
        MarkVhfInit();
        VhfSetupNotes();
    }
    if (!c.changed) return;
    WriteMachineSetup(w.setup);
    RefreshMachineType(w);
}

void MachineGeneralDialog(TMachineWindow& w) {
    const f32 factor = DialogLengthFactor(w.setup);
    TSetupDialogFields d = BuildSetupDialogFields(w.setup, TSetupDialog::General, factor);
    if (d.shown.empty()) return;
    // The old count has to be saved before the fields are read back into the setup, because
    // ApplyToolPlacesChange needs it beside the new one.
    const u8 placesBefore = w.setup.ToolPlaces;
    const u8 r = MsdRun(d, kMsgGeneralTitle);
    if (!MsdOk(r)) return;
    ReadSetupDialogFields(w.setup, TSetupDialog::General, d, factor);
    ApplyToolPlacesChange(w.setup, placesBefore);
    WriteMachineSetup(w.setup);
}

// Result 9 on a resolution field offers a value for it and shows the dialog again; other results
// end the loop. The edits of each round are read into w.setup first, so nothing typed is lost when
// the dialog returns.
void MachineAxesDialog(TMachineWindow& w) {
    const f32 factor = DialogLengthFactor(w.setup);
    const u16 mask = SetupFieldMask(TSetupDialog::Axes, w.setup.MachineType);
    if (mask == 0) return;
    bool tableChanged = false;
    u8 r = 3;
    for (;;) {
        // Built anew in each round so that a resolution just chosen appears in its field.
        TSetupDialogFields d = BuildSetupDialogFields(w.setup, TSetupDialog::Axes, factor);
        r = MsdRun(d, kMsgAxesTitle);
        if (r == 3) break;
        ReadSetupDialogFields(w.setup, TSetupDialog::Axes, d, factor);
        if (r != 9) break;
        // The dialog reports the focus as a position among the shown fields. The mask turns it
        // into the field number, which differs as soon as an earlier field is hidden.
        const int field = SetupFieldAtPosition(mask, int(ParamOutput(d.fields).Min));
        // Fields 5 to 8 are the resolutions of the four axes, so field 6 fills MmPerStep[1]. On
        // other fields result 9 just brings the dialog back.
        if (field < 5 || field > 8) continue;
        f32 value = 0;
        bool got = FixedResolutionOfType(w.setup.MachineType, value);
        // For these two types the user's table choice decides; leaving the table without a choice
        // clears got and keeps the old resolution.
        if (w.setup.MachineType == kMachineZrk) got = MsdTableChoice(kPitchTable, value);
        if (w.setup.MachineType == kMachineKuhlmann) got = MsdTableChoice(kMotorTable, value);
        if (got) {
            w.setup.MmPerStep[field - 5] = value;
            tableChanged = true;
        }
    }
    // A resolution taken from a table is stored even if the last result was no confirmation, but
    // result 3 drops everything. By then w.setup may hold edits of earlier rounds, so it is read
    // back from the stored record.
    if (r != 3 && (MsdOk(r) || tableChanged)) WriteMachineSetup(w.setup);
    else w.setup = ReadMachineSetup();
}

// Takes the park values from the fields and, after result 9 on one of them, lets the user set them
// by moving the machine. Result 3 leaves before the setup is touched.
void MachineParkDialog(TMachineWindow& w) {
    const f32 factor = DialogLengthFactor(w.setup);
    const u16 mask = SetupFieldMask(TSetupDialog::Park, w.setup.MachineType);
    if (mask == 0) return;
    TSetupDialogFields d = BuildSetupDialogFields(w.setup, TSetupDialog::Park, factor);
    const u8 r = MsdRun(d, kMsgParkTitle);
    if (r == 3) return;
    // The park values (fields 2-5); a value not shown becomes 0.
    w.setup.ParkX = w.setup.ParkY = w.setup.SafetyHeight = w.setup.ProbeValue357 = 0.0f;
    ReadSetupDialogFields(w.setup, TSetupDialog::Park, d, factor);
    // One bit for each park value shown, field 2 being bit 0: fields 2, 3 and 5 give 1 + 2 + 8 =
    // 11. The position input gets these bits to know which values it is asked for.
    u8 axes = 0;
    for (std::size_t k = 0; k < d.shown.size(); ++k)
        if (d.shown[k] >= 2 && d.shown[k] <= 5) axes = u8(axes | (1u << (d.shown[k] - 2)));
    const int focus = SetupFieldAtPosition(mask, int(ParamOutput(d.fields).Min));
    // Result 9 on a field outside the park values does not start the position input.
    if (r == 9 && focus >= 2 && focus <= 5) axes = u8(axes | kPositionEnabled);
    const u8 type = w.setup.MachineType;
    // Other types skip the position input and keep the values typed in the fields.
    const bool jogs = type == kMachineMimaki || type == kMachineZrk || type == kMachineKuhlmann ||
                      type == kMachinePcNc || type == kMachineIsel;
    if (jogs && (axes & kPositionEnabled)) {
        // The joystick mode needs both the user's setting and a machine with feature 1; otherwise
        // the plain mode is used.
        const bool monitor = w.setup.UsePositionReadout == 'J' && MachineHasFeature(w.setup, 1);
        MachineParkPositionInput(MsdText(kMsgParkTitle), u8(axes | kPositionStationCheck),
                                 monitor ? kJogModeJoystick : kJogModePlain, w.setup);
    }
    // Result 9 on a park value also stores the setup, whether or not the type can jog.
    if (MsdOk(r) || (axes & kPositionEnabled)) WriteMachineSetup(w.setup);
}

void MachineAxisAssignDialog(TMachineWindow& w) {
    const u16 mask = SetupFieldMask(TSetupDialog::AxisAssign, w.setup.MachineType);
    if (mask == 0) return;
    // Built once, before the loop, so that rejected text stays in the fields for correction.
    // Letters have no length, hence the factor 1.
    TSetupDialogFields d = BuildSetupDialogFields(w.setup, TSetupDialog::AxisAssign, 1.0f);
    for (;;) {
        const u8 r = MsdRun(d, kMsgAxisAssignTitle);
        if (r == 3) return;
        // Parsed into a scratch array first: the setup keeps its old letters until the whole set
        // has passed.
        std::array<char, 4> letters{};
        bool usable = true;
        for (std::size_t k = 0; k < d.shown.size() && usable; ++k)
            usable = ParseAxisText(d.fields[k].Text.Str(), letters[k]);
        // Letters that are valid one by one can still be unusable together, so the set is tested
        // after the single texts.
        usable = usable && AxisSetUsable(letters, int(d.shown.size()));
        if (!usable) continue;
        // The k-th shown field goes to the k-th slot, so the fields must appear in axis order with
        // the fourth axis last.
        char* const slots[4] = {&w.setup.AxisAssign[0], &w.setup.AxisAssign[1], &w.setup.AxisAssign[2],
                                &w.setup.FourthAxisLetter};
        for (std::size_t k = 0; k < d.shown.size(); ++k) *slots[k] = letters[k];
        if (MsdOk(r)) WriteMachineSetup(w.setup);
        return;
    }
}

void MachineInterfaceSettings(TMachineWindow& w) {
    const u8 type = w.setup.MachineType;
    const std::vector<int> shown = InterfaceFieldsOfType(type);
    if (shown.empty()) return;
    // Runs before the fields are filled, so the dialog shows the values after this step.
    ForceInterfaceValues(w.setup, type);
    for (;;) {
        // Filled from the setup in each round; after a rejected parity the other entries therefore
        // come back as they were accepted.
        std::array<TParamField, kParamOutputRecord> f{};
        TComSettings& c = w.setup.Com;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            TParamField& p = f[k];
            // These case numbers must agree with those of the switch that reads the fields back
            // below.
            switch (shown[k]) {
            case 1: SetParamField(p, MsdText(143), c.Port, 'I', f32(LowestPortOfType(type)), 4, 1, 0); break;
            case 2: SetParamField(p, MsdText(886), f32(c.Baud), 'I', 1200, 57600, 6, 0); break;
            case 3:
                SetParamField(p, MsdText(887), 0, 'T', 0, 0, 1, 0);
                p.Text = std::string(1, c.Parity);
                break;
            case 4: SetParamField(p, MsdText(888), c.StopBits, 'I', 1, 2, 1, 0); break;
            case 5: SetParamField(p, MsdText(889), c.DataBits, 'I', 7, 8, 1, 0); break;
            case 6: SetParamField(p, MsdText(890), c.Handshake, 'I', 1, 3, 1, 0); break;
            default: SetParamField(p, MsdText(1077), c.ByteDelay, 'I', 0, 255, 3, 0); break;
            }
        }
        const u8 r = ParamDialogEx(MsdText(kMsgInterfaceTitle), f, i32(shown.size()), "", 0, 0, 1);
        if (r == 3) return;
        bool parityOk = true;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            // An entry that is not finite counts as 0 and is then raised to the lower limit, so a
            // NaN baud rate becomes 1200.
            const f32 v = std::isfinite(f[k].Value) ? f[k].Value : 0.0f;
            // Clamping comes before rounding and keeps the result within the range the narrow
            // target types can hold: 300 for the byte delay becomes 255, and 7.6 data bits become
            // 8.
            const auto whole = [&](f32 lo, f32 hi) { return std::lround(std::clamp(v, lo, hi)); };
            switch (shown[k]) {
            case 1: c.Port = u8(whole(f32(LowestPortOfType(type)), 4)); break;
            case 2: c.Baud = u32(whole(1200, 57600)); break;
            case 3: {
                // The cast matters because toupper is undefined for negative char values.
                // Lower-case letters are accepted; anything but E, N or O keeps the old parity and
                // asks again.
                const char p = char(std::toupper(static_cast<unsigned char>(f[k].Text.At(1))));
                if (p == 'E' || p == 'N' || p == 'O') c.Parity = p;
                else parityOk = false;
                break;
            }
            case 4: c.StopBits = u8(whole(1, 2)); break;
            case 5: c.DataBits = u8(whole(7, 8)); break;
            case 6: c.Handshake = u8(whole(1, 3)); break;
            default: c.ByteDelay = u8(whole(0, 255)); break;
            }
        }
        if (!parityOk) continue;
        if (MsdOk(r)) WriteMachineSetup(w.setup);
        return;
    }
}

// The first three entries are the same for every type. A fourth exists for vhf and Kuhlmann, and
// MachineParameterFiles must handle results 1 to 4 in this order.
TMenuList MachineParamFilesMenu(u8 type) {
    TMenuList m;
    InitMenuList(m);
    SetMenuListStates(m, 1);
    m.Title = PamText(kMsgPamLoad, -20) + "/" + PamText(kMsgPamSave, -12);
    const std::string params = PamText(kMsgPamParams, -20);
    m.Captions[0] = params + " " + PamText(kMsgPamLoad, -20);
    m.Keywords[0] = "OEFFNEN";
    m.Captions[1] = params + " " + PamText(kMsgPamSave, -12);
    m.Keywords[1] = "SpeichUnter";
    m.Captions[2] = params + " " + PamText(kMsgPamReset, -19);
    m.Keywords[2] = "LOESCHEN";
    if (type == kMachineVhf) {
        m.Captions[3] = "vhf-" + params + " INI";
        m.Keywords[3] = "AnwendungsDaten";
    } else if (type == kMachineKuhlmann) {
        m.Captions[3] = PamText(kMsgKuhlCode, -20);
        m.Keywords[3] = "Parameter";
    }
    m.X = i16(ViewRight / 2 - 60);
    m.Y = i16(ViewBottom / 2 - 64);
    return m;
}

void MachineParameterFiles(TMachineWindow& w) {
    TMenuList m = MachineParamFilesMenu(w.setup.MachineType);
    RunMenuList(m);
    switch (m.Result) {
    case 1: {
        const std::string name = PamSelect(TFileDialogMode(0));
        if (name.empty()) return;
        const TParamFileLoad r = LoadMachineParamFile(name, w.setup);
        if (r == TParamFileLoad::Refused) ShowPamRefused();
        if (r == TParamFileLoad::Loaded) MarkVhfInit();
        // Reached after a refusal or file error too; the load then left the setup unchanged, so
        // the window's present values are written.
        WriteMachineSetup(w.setup);
        return;
    }
    case 2: {
        const std::string name = PamSelect(TFileDialogMode(1));
        if (name.empty()) return;
        SaveMachineParamFile(name, w.setup);
        return;
    }
    case 3:
        if (!AskQuestion(PamText(kMsgSetupPanelTitle, -kMessageTextLength) + "\r\n" +
                         PamText(kMsgPamResetAsk, -kMessageTextLength)))
            return;
        // The reset does not receive the window's copy, so that copy is read again afterwards.
        DefaultMachineSetupParams();
        w.setup = ReadMachineSetup();
        return;
    case 4:
        if (w.setup.MachineType == kMachineVhf) {
            MarkVhfInit();
        } else if (w.setup.MachineType == kMachineKuhlmann) {
            ShortString<255> code;
            code = w.setup.KuhlReference.View();
            TextInputBox(PamText(kMsgKuhlCode, -kMessageTextLength), PamText(kMsgKuhlCodeLabel, -kMessageTextLength),
                         code, 15, 15);
            // A code of another length is stored as well; the message below only points it out.
            w.setup.KuhlReference = code.View();
            WriteMachineSetup(w.setup);
            if (w.setup.KuhlReference.Length() != 15) ShowInfo(PamText(kMsgKuhlCodeShort, -kMessageTextLength));
        }
        return;
    default: return;
    }
}

// The order of the captions is the order of the cases in MachineSetupMenu; both must be changed
// together.
std::array<std::string, kButtonPanelButtons> MachineSetupPanelCaptions() {
    return {
        MessageText(kMsgSetupGeneral, -kMessageTextLength), MessageText(kMsgSetupAxes, -kMessageTextLength),
        MessageText(kMsgSetupPark, -kMessageTextLength),    MessageText(kMsgSetupAxisAssign, -kMessageTextLength),
        MessageText(kMsgSetupInterface, -kMessageTextLength), MessageText(kMsgSetupFiles, -kMessageTextLength)};
}

void MachineSetupMenu(TMachineWindow& w) {
    TButtonPanel panel;
    const std::array<std::string, kButtonPanelButtons> captions = MachineSetupPanelCaptions();
    OpenButtonPanel(panel, MsdText(kMsgSetupPanelTitle), captions);
    for (;;) {
        const i16 k = ButtonPanelStep(panel);
        // A negative step ends the panel; otherwise k is the button, and its dialog runs to the
        // end before the panel is asked again.
        if (k < 0) break;
        switch (k) {
        case 0: MachineGeneralDialog(w); break;
        case 1: MachineAxesDialog(w); break;
        case 2: MachineParkDialog(w); break;
        case 3: MachineAxisAssignDialog(w); break;
        case 4: MachineInterfaceSettings(w); break;
        default: {
            // A set-up of another type loaded: the window shows its name and entries.
            MachineParameterFiles(w);
            if (w.setup.MachineType != w.type) RefreshMachineType(w);
            break;
        }
        }
    }
    CloseButtonPanel(panel);
}

}  // namespace quor
