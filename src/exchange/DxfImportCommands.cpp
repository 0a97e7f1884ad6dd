/*
 * Turns a DXF file into layer vectors and stored text lines through a chain of work files.
 * ImportDxfFile has the reader write vectors, texts and line types, then flattens the curves into
 * the joined file. ApplyDxfLineTypes and, if the user agrees, JoinImportedContours replace the
 * contents of that file before it is distributed to the layers; the texts follow into the text
 * store. The order is fixed, since each step works on the file the step before it left.
 */
#include "exchange/DxfImportCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/VectorFlattening.h"
#include "drawing/ViewCommands.h"
#include "exchange/DxfReader.h"
#include "fonts/ByteFile.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/WindowTitle.h"
#include "platform/PascalFile.h"
#include "toolpath/PathJoining.h"
#include "ui/FileSelection.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TParamRecord kDxfImportFolderRecord = 50;
constexpr i32 kDxfImportFolderSize = 256;
constexpr u8 kDxfFileKindDxf = 0;
constexpr std::size_t kDxfImportBlock = 5000;
// When no more than this is left of a line, no further element is cut and the rest is finished as
// one piece.
constexpr f64 kDxfDashDistance = 0.001;
// A pattern whose elements add up to less than this draws as a solid line:
// dashes finer than the flattening cannot be cut.
constexpr f64 kDxfFinestPattern = 0.01;

// The result is empty when the name cannot be converted; opening a stream on it then fails as for
// a missing file.
std::string DxfOs(const std::string& name, bool create) {
    std::string os;
    if (sys::ToOsPath(name, create, os) != 0) return std::string();
    return os;
}

// Reads whole records up to the first short read, so a trailing fragment is ignored. A file that
// cannot be opened gives an empty list.
std::vector<TVectorRecord> DxfLoadRecords(const std::string& name) {
    std::vector<TVectorRecord> v;
    std::ifstream in(DxfOs(name, false), std::ios::binary);
    if (!in) return v;
    TVectorRecord r;
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) v.push_back(r);
    return v;
}

// Opening at the end makes the read position the size. A file that cannot be opened counts as 0,
// like an empty one.
i64 DxfFileBytes(const std::string& name) {
    std::ifstream in(DxfOs(name, false), std::ios::binary | std::ios::ate);
    return in ? i64(in.tellg()) : 0;
}

// The dash pattern being applied.
struct TDxfDashState {
    int count = 1;  // 1 = solid
    f32 elements[kDxfPatternMax]{};
    // One-based number of the element Take loads next. It lasts from line to line, so a pattern
    // runs on round corners.
    int next = 1;
    // Length still to go in the current element.
    f64 remaining = 0;
    bool penDown = true;
    f64 px = 0, py = 0;

    // Loads the next element, starting over after the last. The sign sets the pen and the size
    // sets the length: 5 and -2 give 5 down, 2 up, 5 down again. Zero counts as pen down.
    void Take() {
        if (next > count) next = 1;
        const f32 e = elements[next - 1];
        remaining = std::fabs(f64(e));
        penDown = e >= 0;
        ++next;
    }
};

// Gathers the texts of the flags that are set into one notice, a line for each, and tells whether
// it was shown.
bool DxfShowFlagMessages(TDxfInfoFlags flags) {
    std::string text;
    auto add = [&text](i16 n) { text += (text.empty() ? "" : "\r\n") + MessageText(n, -39); };
    if (flags & kDxfNestingRefused) add(kMsgDxfNestingRefused);
    if (flags & kDxfRecordsCapped) add(kMsgDxfRecordsCapped);
    if (flags & kDxfValueRefused) add(kMsgDxfValuesRefused);
    if (text.empty()) return false;
    ShowInfo(text);
    return true;
}

}  // namespace

// A code without a text of its own, such as 3, gets the general text followed by the number.
std::string DxfUnitsLine(int units) {
    switch (units) {
    case 0: return MessageText(kMsgDxfUnitsNone, -39);
    case 1: return MessageText(kMsgDxfUnitsInch, -39);
    case 2: return MessageText(kMsgDxfUnitsFoot, -39);
    case 4: return MessageText(kMsgDxfUnitsMm, -39);
    case 5: return MessageText(kMsgDxfUnitsCm, -39);
    case 6: return MessageText(kMsgDxfUnitsMetre, -39);
    default: return MessageText(kMsgDxfUnitsOther, -39) + " " + std::to_string(units);
    }
}

// Copies the joined file record by record into the vector work file, cutting lines on the way,
// then puts the copy in its place. A kind 22 record selects the pattern by the index in its x and
// is not copied. The line type file is erased on every way out, so its patterns cannot be applied
// a second time.
void ApplyDxfLineTypes() {
    const std::string ltName = WorkDir + kDxfLineTypeFile;
    const std::string source = WorkDir + kDxfJoinedFile;
    const std::string target = WorkDir + kDxfVectorFile;
    std::vector<TDxfLineTypeRecord> types;
    {
        std::ifstream lt(DxfOs(ltName, false), std::ios::binary);
        TDxfLineTypeRecord r;
        while (lt && lt.read(reinterpret_cast<char*>(&r), sizeof r)) types.push_back(r);
    }
    // The joined file then stays as it is, with any kind 22 records still in it.
    if (types.size() < 2) {
        EraseIfExists(ltName);
        return;
    }
    std::ifstream in(DxfOs(source, false), std::ios::binary);
    // The vector file may be overwritten here: FlattenCurves has already turned it into the joined
    // file.
    std::ofstream out(DxfOs(target, true), std::ios::binary | std::ios::trunc);
    if (!in || !out) {
        EraseIfExists(ltName);
        return;
    }
    std::vector<TVectorRecord> block(kDxfImportBlock), outBuf;
    outBuf.reserve(kDxfImportBlock);
    bool failed = false;
    i64 written = 0;
    bool capped = false;
    // Cut and uncut records both pass through here, so written also counts those already flushed
    // and can be held against the record limit.
    auto put = [&](const TVectorRecord& r) {
        outBuf.push_back(r);
        ++written;
        if (outBuf.size() >= kDxfImportBlock) {
            out.write(reinterpret_cast<const char*>(outBuf.data()), std::streamsize(outBuf.size() * sizeof r));
            failed = failed || !out;
            outBuf.clear();
        }
    };
    TDxfDashState s;
    i64 current = -1;
    for (;;) {
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size() * sizeof(TVectorRecord)));
        // The last block is usually short; a read that yields no whole record ends the loop.
        const std::size_t n = std::size_t(in.gcount()) / sizeof(TVectorRecord);
        if (n == 0) break;
        for (std::size_t k = 0; k < n; ++k) {
            const TVectorRecord& r = block[k];
            if (r.kind == 22) {
                // The clamp comes before the rounding because a large float has no i64 value. An x
                // that is no number becomes -1, which draws solid.
                const i64 t = std::isfinite(r.x) ? i64(std::llround(std::clamp<f64>(r.x, -1e9, 1e9))) : -1;
                // Naming the current type again does not restart its pattern.
                if (t == current) continue;
                current = t;
                s.count = 1;
                if (t >= 0 && t < i64(types.size())) {
                    const TDxfLineTypeRecord& lt = types[std::size_t(t)];
                    s.count = std::clamp<int>(lt.elementCount, 0, kDxfPatternMax);
                    f64 sum = 0;
                    for (int i = 0; i < s.count; ++i) {
                        s.elements[i] = std::isfinite(lt.elements[i]) ? lt.elements[i] : 0.0f;
                        sum += std::fabs(f64(s.elements[i]));
                    }
                    // The sum test also protects the cutting loop below: elements of zero length
                    // would never shorten d, and the loop would not end. The negated comparison
                    // makes a pattern length that is no number solid too.
                    if (!(lt.patternLength > 0.0001f) || sum < kDxfFinestPattern || s.count < 2) {
                        s.count = 1;
                    } else {
                        s.next = 1;
                        s.Take();
                    }
                }
                continue;
            }
            const bool point = r.kind == 10 || r.kind == 12;
            if (point && s.count >= 2 && !capped) {
                // Steps along the line from one element end to the next. With the pattern 5, -2
                // and a line from 0 to 10 it draws to 5, moves to 7 and draws to 10, leaving 2 of
                // that dash for the next line. A line of no length skips the loop, so total is
                // never zero as a divisor, and it writes nothing.
                f64 d = std::hypot(f64(r.x) - s.px, f64(r.y) - s.py);
                const f64 dx = f64(r.x) - s.px, dy = f64(r.y) - s.py;
                const f64 total = d;
                f64 along = 0;
                while (d > kDxfDashDistance && d >= s.remaining) {
                    along += s.remaining;
                    // Measured from the start of the line, not from the last cut, so the rounding
                    // to f32 does not add up.
                    const f64 qx = s.px + dx * along / total, qy = s.py + dy * along / total;
                    if (s.penDown) put(TVectorRecord{r.kind, f32(qx), f32(qy), r.value});
                    else put(TVectorRecord{11, f32(qx), f32(qy), 0.0f});
                    d -= s.remaining;
                    s.Take();
                    // At the limit the rest of this line is written as one solid piece, and later
                    // lines are copied uncut.
                    if (written >= DxfReadLimits.records) {
                        capped = true;
                        break;
                    }
                }
                if (d > 0) {
                    // A line that ends inside a gap writes nothing here; the rest of the gap
                    // carries over to the next line.
                    if (s.penDown || capped) put(r);
                    s.remaining -= d;
                }
                s.px = r.x;
                s.py = r.y;
                continue;
            }
            // Moves and uncut points also set the start from which the next dashed line is
            // measured.
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
                s.px = r.x;
                s.py = r.y;
            }
            put(r);
        }
    }
    if (!outBuf.empty()) {
        out.write(reinterpret_cast<const char*>(outBuf.data()), std::streamsize(outBuf.size() * sizeof(TVectorRecord)));
        failed = failed || !out;
    }
    in.close();
    out.close();
    // Closing flushes the stream, so a full disk may show only now. Testing after it keeps an
    // incomplete copy from replacing the joined file.
    failed = failed || !out;
    EraseIfExists(ltName);
    if (capped) ShowInfo(MessageText(kMsgDxfRecordsCapped, -39));
    if (failed) {
        ShowErrorNumber(u16(kMsgDxfImportWriteError));
        return;
    }
    ReplaceFile(target, source);
}

// Rebuilds the joined file from a copy in memory. Points collect in a group until a kind 128
// record or the end of the data, and each group goes through JoinContourPieces in a work file of
// its own. The text file is moved aside meanwhile and gets its name back at the end.
void JoinImportedContours() {
    const std::string joined = kDxfJoinedFile;
    RenameIfExists(kDxfTextFile, kDxfTextParked);
    // Must come before the file is emptied on the next line.
    const std::vector<TVectorRecord> all = DxfLoadRecords(joined);
    CreateEmptyFile(joined);
    std::vector<TVectorRecord> group;
    auto appendRecords = [&joined](const std::vector<TVectorRecord>& recs) {
        std::ofstream out(DxfOs(joined, true), std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char*>(recs.data()), std::streamsize(recs.size() * sizeof(TVectorRecord)));
    };
    auto finishGroup = [&] {
        if (group.empty()) return;
        {
            // The inner block closes this stream, so the group is completely written before
            // JoinContourPieces is given the file.
            std::ofstream g(DxfOs(kDxfGroupFile, true), std::ios::binary | std::ios::trunc);
            g.write(reinterpret_cast<const char*>(group.data()), std::streamsize(group.size() * sizeof(TVectorRecord)));
        }
        group.clear();
        JoinContourPieces(kDxfGroupFile, 1);
        TransferVectorFile(kDxfGroupFile, joined, kTransferDraw, CurrentLayerColor());
        CreateEmptyFile(kDxfGroupFile);
    };
    CreateEmptyFile(kDxfGroupFile);
    for (const TVectorRecord& r : all) {
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
            group.push_back(r);
            continue;
        }
        // The group is finished before the kind 128 record is written, so its points stay ahead of
        // that record and no contour is joined across it. Other kinds do not end a group and are
        // written at once.
        if (r.kind == 128) finishGroup();
        appendRecords({r});
    }
    finishGroup();
    EraseIfExists(kDxfGroupFile);
    RenameIfExists(kDxfTextParked, kDxfTextFile);
}

// Fills the slots after the last used one and writes the raised count to the header only after the
// lines. The result is also 0 when either file cannot be opened.
int AppendImportedTextLines(std::string* missingStyle) {
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    std::ifstream in(DxfOs(WorkDir + kDxfTextFile, false), std::ios::binary);
    // Opened for reading and writing without truncation: the texts already stored stay, and a
    // missing store is not created.
    std::fstream store(DxfOs(kTextStoreName, false), std::ios::binary | std::ios::in | std::ios::out);
    if (!in || !store) return 0;
    int count = std::max<int>(0, header.lineCount);
    int dropped = 0;
    bool added = false;
    u8 rec[kTextLineSize];
    const u8 extra[kTextExtraSize] = {};
    while (in.read(reinterpret_cast<char*>(rec), sizeof rec)) {
        // Reading goes on when the store is full, so that the lines left out are counted.
        if (count >= kMaxTextLines) {
            ++dropped;
            continue;
        }
        TTextLine line;
        std::memcpy(&line, rec, sizeof line);
        // Numbers past the last layer wrap round: with 4 layers, 6 becomes 2.
        line.layer = LayerCount == 0 ? 0 : u16(line.layer % LayerCount);
        // The negated test also catches a line width that is no number.
        if (line.widthMode == 'V' && std::fabs(line.widthFactor) >= 0.01f && !(std::fabs(line.lineWidth) >= 0.01f))
            line.lineWidth = 1.0f;
        const std::string font = TextLineFontName(line);
        if (!bytefile::Exists(font)) {
            if (missingStyle && missingStyle->empty()) *missingStyle = font.substr(0, font.rfind('.'));
            line.font = FontFileName("");
        }
        // count is both the number of lines stored and the index of the next free slot.
        store.seekp(std::streamoff(kTextHeaderSize) + std::streamoff(count) * kTextSlotSize);
        store.write(reinterpret_cast<const char*>(&line), sizeof line);
        store.write(reinterpret_cast<const char*>(extra), sizeof extra);
        if (!store) break;
        ++count;
        added = true;
    }
    if (added) {
        header.lineCount = i16(count);
        store.seekp(0);
        store.write(reinterpret_cast<const char*>(&header), kTextHeaderSize);
    }
    store.close();
    // Comes after the close, when the buffered header has been handed to the file.
    LoadTextBlockHeader();
    return dropped;
}

// Errors from the reader return before anything reaches the layers or the text store. After that
// point the flags and a cut file only add notices, and what was read stays.
void ImportDxfFile(const std::string& name, bool askJoin) {
    if (name.empty()) return;
    // A quit arriving meanwhile (at the join question, say) waits until what
    // was read is in the layers.
    TQuitHold hold;
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
    ReadDxfFile(name, WorkDir + kDxfVectorFile, WorkDir + kDxfTextFile, WorkDir + kDxfLineTypeFile, flags, error);
    switch (error) {
        case kDxfOk: break;
        case kDxfCannotRead: ShowError(MessageText(kMsgDxfImportReadError, -39)); return;
        case kDxfCannotCreate:
        case kDxfWriteFailed: ShowErrorNumber(u16(kMsgDxfImportWriteError)); return;
        case kDxfCancelled: ShowErrorNumber(u16(kMsgDxfImportStopped)); return;
        case kDxfBadGroupCode:
            // A damaged file must not look like an empty success.
            ShowInfo(MessageText(kMsgDxfImportDamaged, -39) + "\r\n" + name + "\r\n" +
                     MessageText(kMsgDxfBadGroupLine, -39) + " " + std::to_string(DxfErrorLine));
            return;
    }
    FlattenCurves(WorkDir + kDxfVectorFile, WorkDir + kDxfJoinedFile, CurrentLayerColor(), kFlattenByTolerance);
    ApplyDxfLineTypes();
    // Without askJoin there is no question and the pieces stay unjoined. The dashes are already
    // cut, so joining works on the cut lines.
    if (askJoin && AskQuestion(DxfUnitsLine(DxfFileUnits) + "\r\n" + MessageText(kMsgDxfJoinQuestion, -39)))
        JoinImportedContours();
    DistributeToLayers(WorkDir + kDxfJoinedFile);
    UpdateWindowTitle(kProgramVersion);
    // A drawing without texts leaves the text store untouched.
    if (DxfFileBytes(WorkDir + kDxfTextFile) > 0) {
        std::string missingStyle;
        const int dropped = AppendImportedTextLines(&missingStyle);
        if (dropped > 0) ShowInfo(MessageText(kMsgDxfTextsDropped, -39) + " " + std::to_string(dropped));
        // One notice for the whole import, not one per text.
        if (!missingStyle.empty())
            ShowInfo(MessageText(kMsgDxfStyleWithoutFont, -39) + " " + missingStyle + "\r\n" +
                     MessageText(kMsgDxfDefaultFontTaken, -39));
    }
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    DxfShowFlagMessages(flags);
    // A file without "0 EOF" is cut short: what was read is kept.
    if (DxfCutLine >= 0) ShowFileCutNotice(name, DxfCutLine, TCutAt::Line);
    if (flags & kDxfSolidMet) ShowInfoLine(1, MessageText(kMsgDxfSolids, -39), kBlack, kWhite);
}

// The argument is not used; the file comes from the dialog. The folder is kept before the import
// starts, so a failed import does not lose it.
void ImportDxf(const std::string&) {
    ShortString<255> folder;
    ReadParamRecord(kDxfImportFolderRecord, &folder, kDxfImportFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".DXF", kDxfFileKindDxf, 0, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kDxfImportFolderRecord, &folder, kDxfImportFolderSize);
    ImportDxfFile(chosen, true);
}

}  // namespace quor
