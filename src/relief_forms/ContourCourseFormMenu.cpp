/*
 * Lets the user set up a contour course, previews it, and stores or rebuilds its object. The
 * common tool pattern drives the hooks of kCcoTool, which share their values in one
 * TReliefToolValues: three numbers and the profile name as its first text. CcoReady keeps a copy
 * of the contours and has the selection prepared for the chosen side before CcoCompute fills a
 * layer from it. CcoEnd then uses that copy to undo the preparation or to store a re-edited
 * object. CcoNew and CcoGivenKept carry state between these hooks, so they have to run in the
 * order begin, ready, end.
 */
#include "relief_forms/ContourCourseFormMenu.h"

#include <string>
#include <vector>

#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief_forms/CharProjectionForm.h"
#include "relief_forms/FormProfilePanel.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

namespace {

// Whether the running tool makes a new object.
u8 CcoNew = 1;

// Positions in the numbers of the tool values. The flags are kept there as 0 or 1, and kCcoNumbers
// is the size CcoDefaults gives the list.
constexpr std::size_t kCcoCorner = 0, kCcoSide = 1, kCcoBase = 2, kCcoNumbers = 3;

// A position beyond the list reads as 0, so the readers work on values that were never filled. The
// toggles and the base edit index the list directly and need CcoDefaults to have sized it first.
f32 CcoNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
u8 CcoFlag(const TReliefToolValues& v, std::size_t k) { return CcoNumber(v, k) != 0 ? 1 : 0; }
// Adds an empty name when there is none yet, so that the reference handed out can be written to.
std::string& CcoName(TReliefToolValues& v) {
    if (v.texts.empty()) v.texts.emplace_back();
    return v.texts[0];
}
std::string CcoNameOf(const TReliefToolValues& v) { return v.texts.empty() ? std::string() : v.texts[0]; }

void CcoChoose(TReliefToolValues& v, i32) { ChooseFormProfile(CcoName(v)); }
void CcoToggleCorner(TReliefToolValues& v, i32) { v.numbers[kCcoCorner] = CcoFlag(v, kCcoCorner) ? 0.0f : 1.0f; }
void CcoToggleSide(TReliefToolValues& v, i32) { v.numbers[kCcoSide] = CcoFlag(v, kCcoSide) ? 0.0f : 1.0f; }
void CcoEditBase(TReliefToolValues& v, i32) { InputReliefHeight(12, MessageText(1969, -39), v.numbers[kCcoBase]); }

std::string CcoShowCorner(const TReliefToolValues& v) {
    return MessageText(CcoFlag(v, kCcoCorner) ? kMsgCourseSharp : kMsgCourseRound, -29);
}
std::string CcoShowSide(const TReliefToolValues& v) {
    return MessageText(CcoFlag(v, kCcoSide) ? kMsgCourseOutside : kMsgCourseInside, -29);
}
std::string CcoShowBase(const TReliefToolValues& v) {
    return MessageText(1969, -29) + ":" + FormatReal(0, 3, CcoNumber(v, kCcoBase));
}
// Cuts the title text to 25 characters and then drops the blanks left at its end.
std::string CcoTitle(const TReliefToolValues&) {
    std::string t = MessageText(kMsgCourseTitle, -39).substr(0, 25);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string CcoCornerIcon(const TReliefToolValues& v) { return CcoFlag(v, kCcoCorner) ? "FrKorrScharf" : "FrKorrRund"; }
std::string CcoSideIcon(const TReliefToolValues& v) { return CcoFlag(v, kCcoSide) ? "FrKorr2D" : "FrKorrInnen"; }

// The entries with caption 0 carry a shown function, which builds their text from the current
// value; the two switches pick their icon the same way.
const TReliefParamEntry kCcoEntries[] = {
    {.caption = 1951, .icon = "1_VTRSVERLAUF32", .edit = CcoChoose},
    {.caption = 0, .icon = "FrKorrScharf", .shown = CcoShowCorner, .edit = CcoToggleCorner, .iconOf = CcoCornerIcon},
    {.caption = 0, .icon = "FrKorr2D", .shown = CcoShowSide, .edit = CcoToggleSide, .iconOf = CcoSideIcon},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .shown = CcoShowBase, .edit = CcoEditBase},
};

void CcoDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kCcoNumbers, 0.0f);
    v.numbers[kCcoCorner] = 1;
    v.numbers[kCcoSide] = 1;
    v.texts.assign(1, std::string());
}

// The locals start with the same values as CcoDefaults. CcoDefaults runs before the values are
// copied over because it sizes the lists that are indexed below.
void CcoRead(i32 n, TReliefToolValues& v) {
    std::string name;
    u8 corner = 1, side = 1;
    f32 base = 0;
    TCombineMode mode = cmAdd;
    ReadKonturProps(n, name, corner, base, mode, side);
    CcoDefaults(v);
    v.mode = mode;
    v.texts[0] = name;
    // Exactly 1 counts as sharp: a stored 2 becomes 0 here, although CcoFlag would take any number
    // other than 0 as set.
    v.numbers[kCcoCorner] = corner == 1 ? 1.0f : 0.0f;
    v.numbers[kCcoSide] = side == 1 ? 1.0f : 0.0f;
    v.numbers[kCcoBase] = base;
}

bool CcoWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteKonturProps(selection, StoredFormProfile(CcoNameOf(v)), CcoFlag(v, kCcoCorner),
                            CcoNumber(v, kCcoBase), v.mode, CcoFlag(v, kCcoSide));
}

// The side is not passed on, because it is already contained in the running sense that
// PrepareCourseContours gave the contours.
void CcoCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillContourCourseLayer(CcoNameOf(v), CcoFlag(v, kCcoCorner), CcoNumber(v, kCcoBase), layer, rowIndex);
}

// The missing profile has been reported by then, so its code is cleared and does not stay behind
// as an error; other values of CamError are kept.
void CcoClosed(const TReliefToolValues&) {
    if (CamError == kCourseNothing) CamError = 0;
}

bool CcoBegin(TReliefToolValues& v, u8 flag) {
    // CcoReady is not given the flag, so it is remembered here.
    CcoNew = flag;
    BeginFormProfile(CcoName(v), flag);
    return true;
}

// The contours as the tool was given them, while a preview has prepared
// them: a cancel gives them back unchanged.
constexpr const char* kCcoGivenContours = "VekAR1KV.TMP";
// True while the copy of the given contours exists. It keeps a second preview from overwriting
// that copy with contours that are already prepared.
bool CcoGivenKept = false;

// A preview and the apply work on the prepared contours, for the side as
// it stands (a re-edit's stored contours, their pen-up draws made moves
// again, are prepared anew: its side may have changed).
bool CcoReady(const TReliefToolValues& v) {
    // Checked first, so that without a usable profile the selection stays as it was.
    if (!FormProfileReady(CcoNameOf(v))) return false;
    if (!CcoGivenKept) CcoGivenKept = TransferVectorFile(kObjectSelectionFile, kCcoGivenContours, kTransferReplace, -1);
    if (!CcoNew) ConvertPenUpMoves(kObjectSelectionFile, 0);
    PrepareCourseContours(CcoFlag(v, kCcoSide));
    return true;
}

// A re-edit's apply stores the contours prepared for its side in place of
// the object's, joined and tagged as before, so that the rebuild computes
// what the preview showed.
void CcoStoreReEdited() {
    std::vector<TVectorRecord> given, prepared;
    // Without the given contours there is no tag to find the object by, so nothing is replaced.
    if (!ReadRecordFile(kCcoGivenContours, given) || given.empty()) return;
    // Undoes the conversion made in CcoReady. It works on the file and therefore has to come
    // before the records are read.
    ConvertPenUpMoves(kObjectSelectionFile, 1);
    if (!ReadRecordFile(kObjectSelectionFile, prepared) || prepared.empty()) {
        TransferVectorFile(kCcoGivenContours, kObjectSelectionFile, kTransferReplace, -1);
        return;
    }
    // The object's tag sits in the value of its first record. It is put on the first prepared
    // record as well, so that the new contours still belong to the same object.
    const f32 tag = given.front().value;
    prepared.front().value = tag;
    // If either the write or the replacement fails, the selection gets the given contours back.
    if (!WriteRecordFile(kObjectSelectionFile, prepared.data(), i32(prepared.size())) ||
        !ReplaceTaggedRecords(ReliefObjectsFile(), kObjectSelectionFile, tag))
        TransferVectorFile(kCcoGivenContours, kObjectSelectionFile, kTransferReplace, -1);
}

void CcoEnd(TReliefToolValues& v, u8 flag, i16 result) {
    EndFormProfile(CcoNameOf(v), flag, result);
    // Result 0 restores the contours for a new object and a re-edit alike. With any other result a
    // re-edit stores its prepared contours, while a new object leaves them in the selection. Both
    // ways read the kept copy, so it is erased only afterwards.
    if (CcoGivenKept && result == 0) TransferVectorFile(kCcoGivenContours, kObjectSelectionFile, kTransferReplace, -1);
    else if (CcoGivenKept && flag == 0) CcoStoreReEdited();
    if (CcoGivenKept) EraseIfExists(kCcoGivenContours);
    CcoGivenKept = false;
}

// A rebuild computes from the stored (prepared) contours, their pen-up
// draws turned back into moves; a missing profile is reported.
bool CcoPrepareReapply(TReliefToolValues& v) {
    ResolveProjectFile(CcoName(v), 255);
    // Leaves before the contours are converted when the profile is missing.
    if (!CharProfilePresent(CcoNameOf(v))) return false;
    ConvertPenUpMoves(kObjectSelectionFile, 0);
    return true;
}

const TReliefToolDescriptor kCcoTool = {
    .op = ptKontur,
    .command = kContourCourseCommand,
    .title = kMsgCourseTitle,
    .applyIcon = "1_KONTVERL32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 160,
    .entries = kCcoEntries,
    .defaults = CcoDefaults,
    .read = CcoRead,
    .write = CcoWrite,
    .computeLayer = CcoCompute,
    .prepareReapply = CcoPrepareReapply,
    .begin = CcoBegin,
    .ready = CcoReady,
    .end = CcoEnd,
    .titleOf = CcoTitle,
    .closed = CcoClosed,
};

}  // namespace

void ReliefToolContourCourse(u8 isNew) { RunReliefTool(kCcoTool, isNew); }
void NewContourCourse() { ReliefToolContourCourse(1); }
void ReapplyContourCourseObject(i32 n) { ReapplyReliefTool(kCcoTool, n); }

}  // namespace quor
