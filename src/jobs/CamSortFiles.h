// The files of the CAM-sort workspace on disk: the work file of object
// blocks ("CAMSortDat.TM1": seven header records, then the object's own
// records), the stored arrangements (.FPR: the two layout-limit records,
// then a copy of the work file) with the check that refuses a damaged one,
// and the plain reading and writing of its record and text files.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kCamSortObjectHeader = 7;
constexpr u8 kCamSortObjectStart = 97;
// The kinds of the seven header records of an object, in order.
constexpr u8 kCamSortHeaderKinds[kCamSortObjectHeader] = {97, 96, 98, 95, 94, 93, 99};
// A file of at most this many bytes holds no object.
constexpr i64 kCamSortEmptyBytes = 26;

// The record count of an object: the 32-bit integer in bytes 1-4 of its
// header record 2.
i32 CamSortObjectCount(const TVectorRecord& countRecord);
// The decoded name of the header starting at h (seven records).
std::string CamSortObjectName(const TVectorRecord* h);
// True when the file is larger than two records.
bool CamSortFileHasObjects(const std::string& file);

// Whole record files and text files; false with CamError set (file code)
// when they cannot be read or written. A missing record file reads empty.
bool ReadCamSortRecords(const std::string& file, std::vector<TVectorRecord>& recs);
bool WriteCamSortRecords(const std::string& file, const std::vector<TVectorRecord>& recs);
bool ReadCamSortText(const std::string& file, std::vector<std::string>& lines);
bool WriteCamSortText(const std::string& file, const std::vector<std::string>& lines);

// Why a stored arrangement is refused.
enum class TArrangementCheck : u8 {
    Ok,
    Missing,         // cannot be read
    NotRecords,      // size not a multiple of 13
    TooShort,        // fewer than the two limit records
    BadLimits,       // non-finite or inverted limits
    BadObjects,      // a header incomplete, or a count past the end
};
const char* ArrangementCheckName(TArrangementCheck c);
// The check of a .FPR file's bytes.
TArrangementCheck CheckArrangementBytes(const std::vector<u8>& bytes);

// 3414: the limits and the work file into the .FPR file. False with
// CamError set when a file failed (the .FPR is then removed).
bool SaveArrangement(const std::string& camSortFile, const std::string& fprFile, const TExtent2D& limits);
// 3413: a checked .FPR file: its limits into limits (kind, x and y of both
// points), the rest over the work file. Anything but Ok leaves both as
// they were.
TArrangementCheck LoadArrangement(const std::string& fprFile, const std::string& camSortFile, TExtent2D& limits);

}  // namespace quor
