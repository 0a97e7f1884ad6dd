// The store of the last probe-and-mill projection, MaschPro.TMP in the work
// directory: a 104-byte note (who made it, when, and the immersion offset
// after "*"), then the projected job's 13-byte records as the job run reads
// them. It outlives the program run: the probe-and-mill menu restores it
// into "<job>.BAK" at every start, so the projection can be milled again
// after a tool change or saved as a drawing. No screen code here.
#pragma once

#include <string>

#include "machine/MachineJob.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kProjectionStoreName = "MaschPro.TMP";
constexpr int kProjectionNoteSize = 104;
// The immersion offset's range (mm), the stepper's and the one a stored
// note may carry.
constexpr f32 kImmersionOffsetLimit = 10.0f;
// A stored position farther out than this (mm) is damage, not a job.
constexpr f32 kProjectionCoordinateLimit = 100000.0f;
// Records copied per block when the store is restored.
constexpr int kProjectionCopyBlock = 5000;

// The working values of one visit of the probe-and-mill menu.
struct TProbeAndMillState {
    f32 ImmersionOffset = 0;  // extra depth added to the clamping zero's Z while milling a projection
    f32 SurfaceOffset = 0;    // height offset handed back by the surface probing
    f32 SavedEntryZ = 0;      // Z of the current clamping entry outside the runs
    u8 RunFlag = 0;           // a probe run of this visit
    bool ProbedOk = false;    // that run made a projection without an error
    bool JobPrepared = false; // the job record was prepared from another file than the original
};

// The note: "TARM ZRK tasten & fräsen", CR LF, "Projektion erstellt " with
// the date and time text, CR LF, "*" and the offset 8 wide with 3
// decimals; padded with blanks or cut to 104 characters.
std::string ProjectionNote(const std::string& dateTime, f32 immersionOffset);
// The first 104 bytes of the store; empty when it is missing or shorter.
std::string ReadProjectionNote();
// The note on one line: trailing blanks removed, LF dropped, CR shown as
// " / ", "*" as "EintOffs=".
std::string ProjectionNoteText(const std::string& note);
// The note as the question shows it: trailing blanks removed, "*" as
// "EintOffs=", line breaks kept.
std::string ProjectionQuestionNote(const std::string& note);

// The immersion offset after the note's "*". Without "*" it is 0 and the
// answer true; a value that is not a number within +-10 mm gives 0 and
// false (the caller says so).
bool ImmersionOffsetOfNote(const std::string& note, f32& offset);

// Writes the store when this visit's run made a projection (run flag, a
// probing without error, the job file no longer the original): the note,
// then every record of the job file. Written beside its name and put in
// place only when whole, so a failed write keeps the previous store.
enum class TProjectionStoreEnd : u8 { Stored, NothingToStore, Failed };
TProjectionStoreEnd StoreProjection(const TProbeAndMillState& state, const TMachineJob& job,
                                    const std::string& dateTime);
// Rewrites only the note of an existing store (new date, the offset); the
// records stay byte for byte. False when there is no store or the write failed.
bool UpdateProjectionNote(f32 immersionOffset, const std::string& dateTime);

// The name the restored projection is milled from: the job's name with
// ".BAK" (".BAQ" when the job itself is a ".BAK" file, which must survive).
std::string ProjectionCopyName(const std::string& jobFile);

enum class TProjectionRestore : u8 {
    NoStore,        // no store: the job is the original
    Restored,       // the job file is now the copy of the stored projection
    TooShort,       // shorter than the note: nothing restored
    PartialRecord,  // a cut last record: nothing restored
    BadPosition,    // a position not finite or beyond the limit: nothing restored
    CopyFailed,     // the copy could not be written: nothing restored
};
// At the menu's start: the job's original name is kept (job.secondFile);
// with a usable store the records are copied into ProjectionCopyName of the
// job and job.jobFile names the copy. Only a store that is whole and sound
// is used. offsetRefused: the note's offset was not usable (0 taken).
TProjectionRestore RestoreProjection(TProbeAndMillState& state, TMachineJob& job, bool& offsetRefused);

// A drawing document (.SLD) of the stored projection: the text-block header
// (format version 8, file-note line 1 the note text, 50 characters at most),
// the store's records as its vector section and no other sections. Written
// beside its name and put in place when whole; false when the store is
// missing or damaged or the write failed.
bool WriteProjectionDrawing(const std::string& noteText, const std::string& documentName);

}  // namespace quor
