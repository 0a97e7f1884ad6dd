// The file formats of Baublys engraving systems, as records and bytes:
// - TK3: 13-byte records (kind byte, f32 x, y, z; little-endian), a header
//   of three records (format flag, minimum and maximum of the extent), then
//   moves (10), lines (11), 3D points (20) and tool records (5 geometry,
//   3 depths, 4 station). Moves and lines are the other way round from our
//   vector records.
// - DIG: 30-byte records, "G" with x and y in 0.01 mm as i32 at bytes 1 and
//   5 and byte 29 = 1 for a move, ended by a record starting with "#".
// - ".3": a byte stream: 0xC2 "3 " and the file's bare name, commands after
//   0x1C 0xC7 in the DC or SMAT set, and the end sequence.
// The commands (BaublysCommands) choose the files; these routines only turn
// records into bytes and back. Points whose numbers are not finite or lie
// beyond 1,000,000 mm are left out in both directions and counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kTk3RecordSize = 13;
constexpr i32 kDigRecordSize = 30;
constexpr f64 kBaublysLargestValue = 1.0e6;

// The TK3 format flag of a job: 1 when it holds a path header (kinds 150 to
// 157) or a line-to or point with z (kinds 10, 12) whose value is above 0 and
// not 1, else 0.
u8 Tk3FormatFlag(const std::vector<TVectorRecord>& job);

// The TK3 file of a job: the header records with the extent, then the
// converted records. skipped counts points left out.
void BuildTk3Records(const std::vector<TVectorRecord>& job, std::vector<TVectorRecord>& out, i32& skipped);

// What a reader found besides the records it returned.
struct TBaublysReadReport {
    i32 skipped = 0;      // records of unknown kinds or with numbers that are no coordinates
    i32 trailingBytes = 0;  // bytes after the last whole record
};

// The vector records of a TK3 file's bytes; kind-3 records switch to the
// next layer of a counter (0, 1, ... layerCount, 0, ...) through a layer
// marker (kind 128, the layer in x) followed by a kind-156 record (feed 10,
// the two depths).
void Tk3BytesToRecords(std::string_view bytes, i32 layerCount, std::vector<TVectorRecord>& out,
                       TBaublysReadReport& report);

// The DIG file of a job (ending with the "#" record). points3D counts the
// 3D points written (their heights are lost), skipped the points left out.
void BuildDigBytes(const std::vector<TVectorRecord>& job, std::string& out, i32& points3D, i32& skipped);
// The moves and lines of a DIG file's bytes ("G" and "g" records).
void DigBytesToRecords(std::string_view bytes, std::vector<TVectorRecord>& out, TBaublysReadReport& report);

// The command sets of the ".3" format.
enum class TBaublys3Set : u8 { Dc, Smat };
// A ".3" number: three decimals, trailing zeros and a bare point dropped.
std::string Baublys3Number(f64 v);
// The ".3" file of a job; name is the bare file name of the header.
void Build3Bytes(const std::vector<TVectorRecord>& job, TBaublys3Set set, std::string_view name, std::string& out,
                 i32& skipped);

}  // namespace quor
