// The CAM edit store: operations that record how they made a path copy their
// input into a numbered queue file, append a block of their parameters to
// CAMEdDB.TMP and tag the first colour record of the written path with the
// block's position, so that the job organisation can show the parameters or
// run the operation again. Also the machining parameter report of a block.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kCamEditDatabase = "CAMEdDB.TMP";
constexpr const char* kCamEditQueuePrefix = "CAMEdQDat";
constexpr int kCamEditQueueMax = 999;

// Block head: i32 data size, i32 kind, queue name (string[40]); the data follow.
constexpr i32 kCamEditHeadSize = 49;
constexpr i32 kCamEditNameMax = 40;
constexpr i32 kCamEditKindPasses = 100;      // depth passes
constexpr i32 kCamEditKindCorrection = 101;  // 2D/3D correction
constexpr i32 kCamEditPassesSize = 23;
constexpr i32 kCamEditCorrectionSize = 119;
// The tag of a block in a path's colour record is its position + 100.
constexpr f32 kCamEditTagOffset = 100.0f;

// Texts of the report.
constexpr i16 kMsgCamEditNoData = 7702;
constexpr i16 kMsgCamEditPassesTitle = 7703;

// "CAMEdQDat" + number in three digits + ".TMP".
std::string CamEditQueueName(int number);
// The first queue name 1..999 not present in the work directory; empty when
// all are taken (the caller then records nothing).
std::string FreeCamEditQueueName();

// Writes a block at position (append: at the end of the database, position
// becomes that offset); a block already there is overwritten in place. The
// name is cut to 40 characters and the size to 0..the data's length.
void AppendCamEditBlock(i32& position, i32 kind, const std::string& queueName, bool append, i32 size,
                        const void* data);

struct TCamEditBlock {
    i32 kind = 0;  // 0: no data
    std::string name;
    i32 size = 0;
};
// Reads the block at position into the caller's buffer of capacity bytes.
// A negative position, a short head, a size outside 0..capacity (and outside
// the size of its kind), or a missing or empty queue file give kind 0, an
// empty name and size 0; nothing past capacity is ever written.
TCamEditBlock ReadCamEditBlock(i32 position, void* data, i32 capacity, int nameLimit);

// The first kind-151 record at or after firstRecord gets y := position + 100
// (nothing for a negative position).
void RetagColourRecords(const std::string& pathFile, i32 firstRecord, i32 position);
// round(y) - 100 of that record; -1 when its y is 0 or there is none.
i32 ReadColourRecordTag(const std::string& pathFile, i32 firstRecord);

// A byte copy of the whole source as the target; false when the source
// cannot be read or the target not written.
bool CopyWholeFile(const std::string& source, const std::string& target);

// Erases every queue file and starts an empty database.
void ResetCamEditData();
// Creates an empty database when there is none (start-up).
void EnsureCamEditDatabase();

// The recording of one operation: the input copied into a free queue file,
// a block appended and the written path tagged from firstRecord on. Returns
// the block position, or -1 when nothing was recorded (all queue names
// taken, or the copy failed).
i32 RecordCamEdit(const std::string& inputFile, i32 kind, const void* data, i32 size, const std::string& pathFile,
                  i32 firstRecord);

// The report text of the block at position (lines joined by CR LF): the
// no-data text for a negative position or an empty block, empty for kinds
// without a report.
std::string CamEditReportText(i32 position);
// Shows the report in the long information box.
void CamEditReport(i32 position);

}  // namespace quor
