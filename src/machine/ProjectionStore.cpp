/*
 * Keeps a projected job in a store file made of a fixed-size text note followed by packed vector
 * records. Storing, restoring and turning the store into a drawing share one block copier: each
 * fills a file under the name from BesideName and passes the outcome to PlaceBeside, while a note
 * update writes straight into the store. Restoring and drawing also check positions during the
 * copy and clear a shared flag beforehand, so that restoring can tell a bad position from a failed
 * copy. The immersion offset travels inside the note, after a star.
 */
#include "machine/ProjectionStore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "fonts/ByteFile.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

constexpr int kProjRecordSize = int(sizeof(TVectorRecord));
static_assert(kProjRecordSize == 13);
static_assert(kProjectionNoteSize % kProjRecordSize == 0, "the records start on a record boundary");

// Copies the bytes [from, end) of a file to the end of `target` in whole
// blocks of records; `check` sees every block before it is written.
bool ProjCopyRecords(const std::string& source, i64 from, i64 end, const std::string& target, i64 targetAt,
                     bool (*check)(const u8* bytes, int n)) {
    // The buffer holds a whole number of records, so no record is split between two calls of
    // check, provided the range itself is a multiple of the record size.
    std::vector<u8> block(std::size_t(kProjectionCopyBlock) * std::size_t(kProjRecordSize));
    for (i64 at = from; at < end;) {
        const int n = int(std::min<i64>(i64(block.size()), end - at));
        // A short read counts as failure; whatever was already written stays in the target, so
        // callers copy into a side file.
        if (bytefile::ReadAt(source, at, block.data(), n) != n) return false;
        if (check != nullptr && !check(block.data(), n)) return false;
        if (!bytefile::WriteAt(target, targetAt, block.data(), n)) return false;
        at += n;
        targetAt += n;
    }
    return true;
}

bool ProjPositionSound(f32 v) { return std::isfinite(v) && std::fabs(v) <= kProjectionCoordinateLimit; }

// Every record that holds a position has finite coordinates within the
// limit (the depth of a 3D point too).
bool ProjRecordsSound(const u8* bytes, int n) {
    for (int k = 0; k + kProjRecordSize <= n; k += kProjRecordSize) {
        TVectorRecord r;
        // Records are 13 bytes long and mostly start at unaligned addresses, hence the copy into a
        // local record instead of a cast.
        std::memcpy(&r, bytes + k, sizeof r);
        if (!RecordHoldsPoint(r)) continue;
        if (!ProjPositionSound(r.x) || !ProjPositionSound(r.y)) return false;
        if (r.kind == 12 && !ProjPositionSound(r.value)) return false;
    }
    return true;
}

// Set when a copy stopped at a record with a bad position.
bool gProjBadPosition = false;
// The check callback has no context argument, so the reason for a stop goes through this flag. It
// is only set here; a caller must clear it before copying.
bool ProjLastRecordsSound(const u8* bytes, int n) {
    if (ProjRecordsSound(bytes, n)) return true;
    gProjBadPosition = true;
    return false;
}

std::string ProjTrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// The result always has kProjectionNoteSize bytes, padded with blanks or cut.
// ImmersionOffsetOfNote relies on the number following the star directly, and a non-finite offset
// is written as 0.
std::string ProjectionNote(const std::string& dateTime, f32 immersionOffset) {
    std::string note = "TARM ZRK tasten & fr\xE4sen\r\nProjektion erstellt " + dateTime + "\r\n*" +
                       FormatReal(8, 3, std::isfinite(immersionOffset) ? immersionOffset : 0.0f);
    note.resize(std::size_t(kProjectionNoteSize), ' ');
    return note;
}

std::string ReadProjectionNote() {
    std::string note(std::size_t(kProjectionNoteSize), ' ');
    if (bytefile::ReadAt(kProjectionStoreName, 0, note.data(), kProjectionNoteSize) != kProjectionNoteSize) return "";
    return note;
}

// Gives the note on one line: dropping the line feed lets each CR LF pair yield a single " / ", so
// "a\r\n*1.500" becomes "a / EintOffs=1.500".
std::string ProjectionNoteText(const std::string& note) {
    std::string out;
    for (char c : ProjTrimRight(note)) {
        if (c == '\n') continue;
        if (c == '\r') out += " / ";
        else if (c == '*') out += "EintOffs=";
        else out += c;
    }
    return out;
}

// Unlike ProjectionNoteText, this keeps the line breaks.
std::string ProjectionQuestionNote(const std::string& note) {
    std::string out;
    for (char c : ProjTrimRight(note)) {
        if (c == '*') out += "EintOffs=";
        else out += c;
    }
    return out;
}

// A note without a star is valid and means offset 0, but a star followed by blanks is refused. On
// every refusal offset is left at 0.
bool ImmersionOffsetOfNote(const std::string& note, f32& offset) {
    offset = 0;
    const std::size_t star = note.find('*');
    if (star == std::string::npos) return true;
    std::string text = note.substr(star + 1, 8);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    text = ProjTrimRight(text.substr(first));
    // Digits, one sign and one point only: no "nan", "inf" or exponents.
    if (text.find_first_not_of("+-.0123456789") != std::string::npos) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end test catches what the character filter lets through: for "1-2" strtod stops at the
    // minus sign and the text is refused.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > kImmersionOffsetLimit) return false;
    offset = f32(v);
    return true;
}

TProjectionStoreEnd StoreProjection(const TProbeAndMillState& state, const TMachineJob& job,
                                    const std::string& dateTime) {
    // Differing names mark a job that has a separate projected copy; RestoreProjection sets them
    // up the same way.
    if (state.RunFlag == 0 || !state.ProbedOk || job.jobFile == job.secondFile)
        return TProjectionStoreEnd::NothingToStore;
    const i64 size = bytefile::Size(job.jobFile);
    if (size < 0) return TProjectionStoreEnd::Failed;
    // An incomplete record at the end is dropped, 30 bytes giving 26, because RestoreProjection
    // refuses a store with a partial record.
    const i64 whole = size - size % kProjRecordSize;
    const std::string aside = sys::BesideName(kProjectionStoreName);
    const std::string note = ProjectionNote(dateTime, state.ImmersionOffset);
    const bool ok = bytefile::Create(aside, note.data(), kProjectionNoteSize) &&
              ProjCopyRecords(job.jobFile, 0, whole, aside, kProjectionNoteSize, nullptr);
    return PlaceBeside(kProjectionStoreName, ok) ? TProjectionStoreEnd::Stored : TProjectionStoreEnd::Failed;
}

bool UpdateProjectionNote(f32 immersionOffset, const std::string& dateTime) {
    // Also covers a missing store, whose size is negative. The fixed note length lets the text be
    // replaced without moving the records behind it.
    if (bytefile::Size(kProjectionStoreName) < kProjectionNoteSize) return false;
    const std::string note = ProjectionNote(dateTime, immersionOffset);
    return bytefile::WriteAt(kProjectionStoreName, 0, note.data(), kProjectionNoteSize);
}

std::string ProjectionCopyName(const std::string& jobFile) {
    std::string name;
    ChangeExtension(jobFile, ".BAK", name);
    // The copy must not land on the job itself, so names differing only in case count as equal:
    // "JOB.bak" gets "JOB.BAQ". The cast to u8 is needed because toupper is undefined for negative
    // char values.
    if (name.size() == jobFile.size() && std::equal(name.begin(), name.end(), jobFile.begin(), [](char a, char b) {
            return std::toupper(u8(a)) == std::toupper(u8(b));
        }))
        ChangeExtension(jobFile, ".BAQ", name);
    return name;
}

TProjectionRestore RestoreProjection(TProbeAndMillState& state, TMachineJob& job, bool& offsetRefused) {
    offsetRefused = false;
    // Set before any check, so it holds on failure too, whereas jobFile changes only once the copy
    // is in place.
    job.secondFile = job.jobFile;
    const i64 size = bytefile::Size(kProjectionStoreName);
    if (size < 0) return TProjectionRestore::NoStore;
    if (size < kProjectionNoteSize) return TProjectionRestore::TooShort;
    if ((size - kProjectionNoteSize) % kProjRecordSize != 0) return TProjectionRestore::PartialRecord;
    const std::string note = ReadProjectionNote();
    // An unreadable offset does not stop the restore: it becomes 0 and the caller learns of it
    // through offsetRefused.
    offsetRefused = !ImmersionOffsetOfNote(note, state.ImmersionOffset);
    const std::string copy = ProjectionCopyName(job.jobFile);
    const std::string aside = sys::BesideName(copy);
    gProjBadPosition = false;
    bool ok = bytefile::Create(aside, nullptr, 0) &&
              ProjCopyRecords(kProjectionStoreName, kProjectionNoteSize, size, aside, 0, ProjLastRecordsSound);
    ok = PlaceBeside(copy, ok);
    if (!ok) return gProjBadPosition ? TProjectionRestore::BadPosition : TProjectionRestore::CopyFailed;
    job.jobFile = copy;
    return TProjectionRestore::Restored;
}

bool WriteProjectionDrawing(const std::string& noteText, const std::string& documentName) {
    const i64 size = bytefile::Size(kProjectionStoreName);
    if (size < kProjectionNoteSize || (size - kProjectionNoteSize) % kProjRecordSize != 0) return false;
    // The document's section offsets are 32-bit.
    if (size - kProjectionNoteSize > i64(INT32_MAX) - kTextHeaderSize) return false;
    TTextBlockHeader header{};
    // The fresh header only: the text workspace's line number stays.
    const i16 lineNo = CurrentTextLineNo;
    InitTextBlockHeader(header);
    CurrentTextLineNo = lineNo;
    header.formatVersion = 8;
    header.FileNote[0] = noteText.substr(0, 50);
    header.sectionOffsets[0] = kTextHeaderSize;
    const std::string aside = sys::BesideName(documentName);
    gProjBadPosition = false;
    // The header goes out first to reserve its space and is written again once the copy has
    // succeeded and the end offsets are filled in.
    bool ok = bytefile::Create(aside, &header, kTextHeaderSize) &&
              ProjCopyRecords(kProjectionStoreName, kProjectionNoteSize, size, aside, kTextHeaderSize,
                              ProjLastRecordsSound);
    if (ok) {
        // Every later section starts at the end: there is none.
        const i32 end = i32(kTextHeaderSize + (size - kProjectionNoteSize));
        // With two records, end is kTextHeaderSize + 26, just behind the last one.
        for (int k = 1; k < 4; ++k) header.sectionOffsets[k] = end;
        // The packed header's array is counted by its type: a reference to it
        // would be misaligned.
        for (std::size_t k = 0; k < std::extent_v<decltype(TTextBlockHeader::words97)>; ++k) header.words97[k] = end;
        ok = bytefile::WriteAt(aside, 0, &header, kTextHeaderSize);
    }
    return PlaceBeside(documentName, ok);
}

}  // namespace quor
