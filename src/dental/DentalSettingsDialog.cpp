/*
 * Lets the user edit the dental job and related settings through parameter dialogs and a menu that
 * returns after each of them. The machining dialogs are driven by tables whose rows tie a dialog
 * field to a byte offset in the job, and DentalFieldValue and StoreDentalField convert between the
 * stored form and the dialog's f32. Those dialogs change only the job passed in, and the menu
 * writes the job record at OK, while the view and connector dialogs write it themselves. The
 * command functions work on DentalLoop.job and erase the cached previews when a setting behind
 * them has changed.
 */
#include "dental/DentalSettingsDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "dental/DentalConnectors.h"
#include "dental/DentalJobCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalScreenDisplay.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoSettings.h"
#include "nc/HandoffMenus.h"
#include "shell/ScreenLayout.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolLibraryCommands.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/TextInputBox.h"

namespace quor {

namespace {

using DsStore = TDentalFieldStore;
using DsRange = TDentalRange;

// Row k fills dialog field k and is stored back from it, so the order of the rows is the order of
// the fields. The offset, the storage form and the type of the job member have to agree, since the
// value is copied as raw bytes.
constexpr TDentalDialogField kDsMaterial[] = {
    {3552, kDjRANDXY, DsStore::F32, 'S', 0.1f, 1000.0f, 3, DsRange::Positive, {}},
    {3553, kDjMATSKAX, DsStore::F32, 'S', 1.0f, 2.0f, 3, DsRange::Positive, {}},
    {3554, kDjMATSKAY, DsStore::F32, 'S', 1.0f, 2.0f, 3, DsRange::Positive, {}},
    {3555, kDjMATSKAZ, DsStore::F32, 'S', 1.0f, 2.0f, 3, DsRange::Positive, {}},
};

// Choice rows (kind 'A') count from 1, and their upper limit has to match the number of choice
// texts. The two yes-no rows store differently: FREIREC as a flag byte, VFRGEGE as a number one
// below the choice.
constexpr TDentalDialogField kDsRoughing[] = {
    {3558, kDjVFRWZNR, DsStore::I16, 'I', 0, 199, 0, DsRange::ToolSlot, {}},
    {3559, kDjVFRSLEN, DsStore::F32, 'S', 0, 100, 3, DsRange::Any, {}},
    {3560, kDjRELVAUF, DsStore::F32, 'S', 0.005f, 1.0f, 3, DsRange::CellSize, {}},
    {3561, kDjFREIGRZ, DsStore::F32, 'S', 0, 100, 3, DsRange::Any, {}},
    {3562, kDjFREISCH, DsStore::F32, 'S', 0.05f, 10, 3, DsRange::Any, {}},
    {3563, kDjFREIREC, DsStore::Bool, 'A', 1, 2, 0, DsRange::Any, {kMsgDsChoiceNo, kMsgDsChoiceYes, 0}},
    {3629, kDjVFRFRBA, DsStore::F32, 'S', 1, 199, 0, DsRange::Any, {}},
    {3564, kDjVVORSER, DsStore::F32, 'S', 50, 300, 0, DsRange::Any, {}},
    {3565, kDjVVERFAH, DsStore::I16, 'A', 1, 3, 0, DsRange::Choice3, {3577, 3578, 3579}},
    {3566, kDjVFROFFS, DsStore::F32, 'S', 0, 1, 3, DsRange::Any, {}},
    {3567, kDjVFRSCHS, DsStore::F32, 'S', 0.05f, 10, 3, DsRange::Any, {}},
    {3568, kDjVFRVERD, DsStore::I16, 'I', 0, 10, 0, DsRange::Any, {}},
    {3569, kDjVFRAPPR, DsStore::I16, 'I', 0, 200, 0, DsRange::Any, {}},
    {3570, kDjVFRGEGE, DsStore::I16Less1, 'A', 1, 2, 0, DsRange::Any, {kMsgDsChoiceNo, kMsgDsChoiceYes, 0}},
    {3571, kDjVFRBAAB, DsStore::F32, 'S', 1, 99, 0, DsRange::Any, {}},
    {3572, kDjVFREINW, DsStore::F32, 'S', 10, 90, 0, DsRange::Any, {}},
    {3573, kDjVFRSCHZ, DsStore::I16, 'I', 1, 3, 0, DsRange::Choice3, {}},
    {3574, kDjVFRU180, DsStore::F32, 'S', 0, 90, 0, DsRange::Any, {}},
    {3575, kDjVFRU000, DsStore::F32, 'S', 0, 90, 0, DsRange::Any, {}},
    {kMsgDsCutOutOffset, kDjVFKONFF, DsStore::F32, 'S', 0, 1, 3, DsRange::Any, {}},
};

// The method texts start one further on than in the roughing table: a stored 1 reads as text 3578
// here but as 3577 there, so method numbers cannot be carried from one table to the other.
constexpr TDentalDialogField kDsFinishing[] = {
    {3581, kDjSCHWZNR, DsStore::I16, 'I', 0, 199, 0, DsRange::ToolSlot, {}},
    {3582, kDjSCHSLEN, DsStore::F32, 'S', 0, 100, 3, DsRange::Any, {}},
    {3583, kDjRELSAUF, DsStore::F32, 'S', 0.005f, 1.0f, 3, DsRange::CellSize, {}},
    {3584, kDjSCHVERF, DsStore::I16, 'A', 1, 3, 0, DsRange::Choice3, {3578, 3579, 3580}},
    {3585, kDjSRANDKO, DsStore::F32, 'S', 0, 2, 3, DsRange::Any, {}},
    {3586, kDjSCHBAAB, DsStore::F32, 'S', 1, 99, 0, DsRange::Any, {}},
};

// Uses the same three method texts as the finishing table, so a stored method number reads the
// same in both.
constexpr TDentalDialogField kDsFineFinishing[] = {
    {3588, kDjFSCWZNR, DsStore::I16, 'I', 0, 199, 0, DsRange::ToolSlot, {}},
    {3589, kDjFSCSLEN, DsStore::F32, 'S', 0, 100, 3, DsRange::Any, {}},
    {3590, kDjFSCVERF, DsStore::I16, 'A', 1, 3, 0, DsRange::Choice3, {3578, 3579, 3580}},
    {3591, kDjFSCBAAB, DsStore::F32, 'S', 1, 99, 0, DsRange::Any, {}},
};

// The offset counts bytes from the start of the job record. Readers and writers go through memcpy
// or a single byte, so a field need not be aligned.
u8* DsFieldBytes(TDentalJobParams& job, i16 offset) { return reinterpret_cast<u8*>(&job) + offset; }
const u8* DsFieldBytes(const TDentalJobParams& job, i16 offset) {
    return reinterpret_cast<const u8*>(&job) + offset;
}

std::string DsLabel(const TDentalDialogField& f) { return MessageText(f.label, -39); }

// A yes-no choice reads its texts with length 5 after three blanks.
std::string DsChoiceText(const TDentalDialogField& f, i16 n) {
    // A row is taken as yes-no by its first choice text, so such a row has to list the no text
    // first.
    if (f.choices[0] == kMsgDsChoiceNo) return "   " + MessageText(n, 5);
    return MessageText(n, -8);
}

// Runs the dialog of a table over the job; the fields go into the job only
// when it is accepted.
bool DsRunTable(TDentalJobParams& job, i16 title, std::span<const TDentalDialogField> table) {
    // The array has a fixed size, so a table must not have more than kParamOutputRecord rows.
    std::array<TParamField, kParamOutputRecord> f{};
    const i32 n = i32(table.size());
    for (i32 k = 0; k < n; ++k) {
        const TDentalDialogField& d = table[std::size_t(k)];
        SetParamField(f[std::size_t(k)], DsLabel(d), DentalFieldValue(job, d), d.kind, d.min, d.max, 8, d.decimals);
        if (d.kind == 'A') {
            NewPopupList(f[std::size_t(k)].List);
            // A zero ends the choices early: a yes-no row, with its third text 0, fills two
            // entries.
            for (int c = 0; c < 3 && d.choices[c] != 0; ++c)
                f[std::size_t(k)].List->Entries[std::size_t(c)] = DsChoiceText(d, d.choices[c]);
        }
    }
    const u8 result = ParamDialogEx(MessageText(title, -39), f, n, std::string(), 0, 0, 1);
    // Results 3 and 0 mean the dialog was not accepted; returning before the store loop leaves the
    // job as it was. The other parameter dialogs below use the same test.
    if (result == 3 || result == 0) return false;
    for (i32 k = 0; k < n; ++k) StoreDentalField(job, table[std::size_t(k)], f[std::size_t(k)].Value);
    return true;
}

// Place of the ruler switch. It lies outside the job record, so the view settings dialog stores it
// separately and the command reads it again for the layout.
constexpr i32 kDsDisplayRecord = 3, kDsRulerByte = 85;

}  // namespace

// The text is converted in the function's own copy, leaving the caller's string alone. The
// comparison is exact, so upper and lower case count as different.
bool DentalAccessCodeMatches(std::string text) {
    DosStrToAnsi(text);
    return text == kDentalAccessCode;
}

// The job serves only to paint the blank behind the input box; without redraw it is not used.
bool DentalAccessPrompt(const TDentalJobParams& job, bool redraw) {
    if (redraw) DrawDentalBlank(job);
    ShortStr text;
    TextInputBox(MessageText(kMsgDsAccessTitle, -29), MessageText(kMsgDsAccessPrompt, -20), text, 6, 6);
    return DentalAccessCodeMatches(text.Str());
}

// The spans refer to constant tables that live as long as the program, so a caller may keep them.
// A value outside the enumeration gives an empty span.
std::span<const TDentalDialogField> DentalDialogFields(TDentalDialog d) {
    switch (d) {
        case TDentalDialog::Material: return kDsMaterial;
        case TDentalDialog::Roughing: return kDsRoughing;
        case TDentalDialog::Finishing: return kDsFinishing;
        case TDentalDialog::FineFinishing: return kDsFineFinishing;
    }
    return {};
}

// Gives the number the dialog works with, which for choices is the position counted from 1. A flag
// becomes 1 for no and 2 for yes, and I16Less1 adds one, so a stored 0 selects the first choice.
f32 DentalFieldValue(const TDentalJobParams& job, const TDentalDialogField& f) {
    const u8* p = DsFieldBytes(job, f.offset);
    switch (f.store) {
        case DsStore::F32: {
            f32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case DsStore::I16:
        case DsStore::I16Less1: {
            i16 v;
            std::memcpy(&v, p, 2);
            return f32(v) + (f.store == DsStore::I16Less1 ? 1.0f : 0.0f);
        }
        case DsStore::Bool: return *p != 0 ? 2.0f : 1.0f;
    }
    return 0;
}

// Reverses DentalFieldValue. A value that is not finite leaves the old field in place, and an f32
// field takes the value as given, without applying the row's limits.
void StoreDentalField(TDentalJobParams& job, const TDentalDialogField& f, f32 value) {
    u8* p = DsFieldBytes(job, f.offset);
    if (!std::isfinite(value)) return;
    if (f.store == DsStore::F32) {
        std::memcpy(p, &value, 4);
        return;
    }
    // The inner clamp keeps the value in a range lround can return before the row's limits are
    // applied: 250.4 for a tool slot limited to 0 to 199 is stored as 199.
    const i32 n = std::clamp<i32>(i32(std::lround(std::clamp(value, -32768.0f, 32767.0f))), i32(f.min), i32(f.max));
    switch (f.store) {
        case DsStore::I16: {
            const i16 v = i16(n);
            std::memcpy(p, &v, 2);
            break;
        }
        case DsStore::I16Less1: {
            // Choice 2 is stored as 1, matching the one added on reading.
            const i16 v = i16(n - 1);
            std::memcpy(p, &v, 2);
            break;
        }
        case DsStore::Bool: *p = n == 2 ? 1 : 0; break;
        case DsStore::F32: break;
    }
}

bool MaterialDialog(TDentalJobParams& job) { return DsRunTable(job, kMsgDsMaterialTitle, kDsMaterial); }
bool RoughingDialog(TDentalJobParams& job) { return DsRunTable(job, kMsgDsRoughingTitle, kDsRoughing); }
bool FinishingDialog(TDentalJobParams& job) { return DsRunTable(job, kMsgDsFinishingTitle, kDsFinishing); }
bool FineFinishingDialog(TDentalJobParams& job) {
    return DsRunTable(job, kMsgDsFineFinishingTitle, kDsFineFinishing);
}

void DentalToolDialog() {
    TToolTable table{};
    // The dialog edits a local copy of the stored table, which goes back to the record only when
    // RunToolDialog returns true.
    ReadParamRecord(kToolTableRecord, &table, kToolTableSize);
    i16 slot = 0;
    if (RunToolDialog(MessageText(kMsgDsToolTableTitle, -39) + " 5", table, slot, kToolSlots - 1, 0, true))
        WriteParamRecord(kToolTableRecord, &table, kToolTableSize);
    WaitButtonsReleased();
}

bool NcPositionsDialog() {
    TDinIsoSettings s{};
    // The whole record is read first because the dialog shows five of its values; anything else in
    // it is written back as it was read.
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    std::array<TParamField, kParamOutputRecord> f{};
    constexpr f32 kFar = 10000.0f;
    SetParamField(f[0], MessageText(228, -29), s.StartPosX, 'S', -kFar, kFar, 8, 3);
    SetParamField(f[1], MessageText(229, -29), s.StartPosY, 'S', -kFar, kFar, 8, 3);
    SetParamField(f[2], MessageText(220, -29), s.EndPosX, 'S', -kFar, kFar, 8, 3);
    SetParamField(f[3], MessageText(221, -29), s.EndPosY, 'S', -kFar, kFar, 8, 3);
    SetParamField(f[4], MessageText(227, -29), s.SafetyHeight, 'S', 0, 1000, 8, 3);
    const u8 result = ParamDialogEx(MessageText(kMsgDsNcPositionsTitle, -29), f, 5, std::string(), 0, 0, 1);
    if (result == 3 || result == 0) return false;
    s.StartPosX = f[0].Value;
    s.StartPosY = f[1].Value;
    s.EndPosX = f[2].Value;
    s.EndPosY = f[3].Value;
    s.SafetyHeight = f[4].Value;
    WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    return true;
}

// The three arrays run in parallel: index k holds caption, length and keyword of entry k + 1, the
// number the switch in DentalParameterMenu acts on. Moving or adding an entry means changing all
// three arrays, the entry count and that switch, and OK has to stay last because the menu tests
// for the highest number.
void DentalParameterMenuList(TMenuList& list, i16 marked) {
    constexpr i16 kEntries = kDentalParameterEntries;
    static constexpr i16 kCaption[kEntries] = {kMsgDsParamTools, kMsgDsParamSaveTools, kMsgDsParamLoadTools,
                                               kMsgDsParamMaterial, kMsgDsRoughingTitle, kMsgDsFinishingTitle,
                                               kMsgDsFineFinishingTitle, kMsgDsParamSaveJob, 0,
                                               kMsgDsNcPositionsTitle, kMsgDsParamOk};
    static constexpr i16 kLength[kEntries] = {-20, -39, -39, -39, -39, -39, -39, -39, 0, -29, -8};
    static constexpr const char* kKeyword[kEntries] = {"Werkzeug", "WerkzeugSich", "WerkzeugLad", "Effekt3D",
                                                       "WerkzeugF5", "WerkzeugF2", "WerkzeugF0", "SPEICHE",
                                                       "EXPORTFR", "BezugsPosXY", "OK"};
    InitMenuList(list);
    list.Title = MessageText(kMsgDsParamMenuTitle, -39);
    for (i16 k = 0; k < kEntries; ++k) {
        // A caption number of 0 marks the entry that has a fixed text instead of a message.
        list.Captions[std::size_t(k)] = kCaption[k] != 0 ? MessageText(kCaption[k], kLength[k]) : "WinPC-NC";
        list.Keywords[std::size_t(k)] = kKeyword[k];
    }
    list.X = i16(ScreenWidth);
    list.Y = i16(TopStripHeight + 32);
    // Result works both ways: it carries the marked entry into the menu and the chosen one out.
    list.Result = marked;
}

// Returns true only through OK, the one way out that writes the job record. Any other exit returns
// false but leaves accepted dialog changes in the job, so a caller that wants to drop them has to
// pass a copy, as DentalParametersEntry does. Tool table and NC positions are stored by their own
// dialogs and stay changed either way.
bool DentalParameterMenu(TDentalJobParams& job) {
    constexpr i16 kEntries = kDentalParameterEntries;
    i16 marked = 1;
    for (;;) {
        TMenuList list;
        DentalParameterMenuList(list, marked);
        // Cleared before each run, because an error left from an earlier action would make a plain
        // close look like Esc and open the menu again.
        CamError = 0;
        RunMenuList(list);
        const i16 r = list.Result;
        // Esc (0 with CamError 1) shows the menu again; closed without a
        // choice it ends.
        if (r == 0 && CamError == 1) {
            CamError = 0;
            continue;
        }
        if (r == 0) return false;
        if (r == kEntries) {
            WriteDentalJobRecord(job);
            return true;
        }
        // Remembers the choice so that the menu comes back with the same entry marked.
        if (r >= 1 && r < kEntries) marked = r;
        switch (r) {
            case 1: DentalToolDialog(); break;
            case 2: SaveToolLibrary(); break;
            case 3: LoadToolLibrary(); break;
            case 4: MaterialDialog(job); break;
            case 5: RoughingDialog(job); break;
            case 6: FinishingDialog(job); break;
            case 7: FineFinishingDialog(job); break;
            case 8: SaveDentalJobFile(job); break;
            case 9: WinPcNcMenu(); break;
            case 10: NcPositionsDialog(); break;
            default: break;
        }
    }
}

bool DentalParameters(TDentalJobParams& job) { return DentalParameterMenu(job); }

bool DentalViewSettingsDialog(TDentalJobParams& job, bool& previewChanged) {
    previewChanged = false;
    // A loaded project has its own cell size, which goes before the one in the job, both as the
    // value shown and as the one the result is compared with.
    const f32 cellBefore = DentalProjectTable ? DentalProjectTable->previewCell : job.PREVCELL;
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(2577, -39), DentalRecordByte(kDsDisplayRecord, kDsRulerByte) != 0 ? 1.0f : 0.0f,
                  'B', 0, 1, 5, 0);
    SetParamField(f[1], MessageText(3653, -39), job.TURNSTEP, 'S', 0.2f, 90.0f, 8, 3);
    SetParamField(f[2], MessageText(3654, -39), cellBefore, 'S', 0.01f, 0.5f, 8, 3);
    SetParamField(f[3], MessageText(3730, -39), job.PLACEVAL, 'S', 0, 10.0f, 8, 3);
    const u8 result = ParamDialogEx(MessageText(kMsgDsViewSettingsTitle, -39), f, 4, std::string(), 0, 0, 1);
    if (result == 3 || result == 0) return false;
    SetDentalRecordByte(kDsDisplayRecord, kDsRulerByte, f[0].Value == 1.0f ? 1 : 0);
    job.TURNSTEP = f[1].Value;
    job.PREVCELL = f[2].Value;
    job.PLACEVAL = f[3].Value;
    // The project table holds copies of the cell and the turn step; they are updated along with
    // the job so that the two do not drift apart.
    if (DentalProjectTable) {
        DentalProjectTable->previewCell = job.PREVCELL;
        DentalProjectTable->turnStep = job.TURNSTEP;
    }
    // Set only when the accepted cell differs from the one shown: going from 0.05 to 0.1 reports a
    // change, while a new turn step alone does not.
    previewChanged = job.PREVCELL != cellBefore;
    WriteDentalJobRecord(job);
    return true;
}

void ConnectorSettingsDialog(TDentalJobParams& job) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(3731, -39), job.CONNDIAM, 'S', 0.5f, 10.0f, 8, 3);
    SetParamField(f[1], MessageText(3732, -39), f32(job.CONNSEGS), 'I', kConnectorSegmentsMin, kConnectorSegmentsMax, 8, 0);
    SetParamField(f[2], MessageText(3880, -39), job.VIEWOPT != 0 ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    SetParamField(f[3], MessageText(3881, -39), job.CONNZOFF, 'S', -10.0f, 10.0f, 8, 3);
    SetParamField(f[4], MessageText(3882, -39), job.CONNEXT, 'S', 0, 1.0f, 8, 3);
    const u8 result = ParamDialogEx(MessageText(kMsgDsConnectorSettingsTitle, -39), f, 5, std::string(), 0, 0, 1);
    if (result == 3 || result == 0) return;
    job.CONNDIAM = f[0].Value;
    // The dialog works in f32, so the count is rounded to a whole number and held within the
    // connector limits again before it is stored.
    job.CONNSEGS = std::clamp<i32>(i32(std::lround(f[1].Value)), kConnectorSegmentsMin, kConnectorSegmentsMax);
    job.VIEWOPT = f[2].Value > 0.5f ? 1 : 0;
    job.CONNZOFF = f[3].Value;
    job.CONNEXT = f[4].Value;
    WriteDentalJobRecord(job);
}

// The redraw comes last and also runs after a cancel. When the cell has changed, the caches are
// erased before it, so that it cannot pick up previews rasterised at the old size.
void DentalViewSettingsCommand() {
    bool previewChanged = false;
    if (DentalViewSettingsDialog(DentalLoop.job, previewChanged)) {
        SetViewLayout(false, DentalRecordByte(kDsDisplayRecord, kDsRulerByte) != 0);
        if (previewChanged) DeleteRenderCaches();
        ReadDentalJobRecord(DentalLoop.job);
    }
    DentalRedraw(false);
}

// A preview is built for one viewing side, but its file name carries only the object number, so a
// changed VIEWOPT makes every cached pair stale. The old value has to be noted before the dialog
// runs, because the dialog writes into the same job.
void ConnectorSettingsCommand() {
    const u8 viewBefore = DentalLoop.job.VIEWOPT;
    ConnectorSettingsDialog(DentalLoop.job);
    // Read after a cancel as well, so the comparison below works with the stored setting in both
    // cases.
    ReadDentalJobRecord(DentalLoop.job);
    if (DentalLoop.job.VIEWOPT != viewBefore) DeleteRenderCaches();
    DentalRedraw(false);
}

void DentalParametersEntry() {
    if (!DentalAccessPrompt(DentalLoop.job, true)) return;
    // The menu edits a copy, so job changes made before leaving without OK never reach
    // DentalLoop.job.
    TDentalJobParams work = DentalLoop.job;
    if (DentalParameters(work)) DentalLoop.job = work;
}

}  // namespace quor
