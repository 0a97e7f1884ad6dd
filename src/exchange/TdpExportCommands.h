// TDriver projects (.TDP): the file of fixed-layout records the driver
// program of the ZRK controllers loads. It carries the job's path records
// (kinds 10 to 12; the moves the part form writes as kind 13 go in as
// moves, kind 11) and a table of one 128-byte record per path block with
// the block's tool values, record range, layout limits, length and colour.
//
// Export command 3130 (ExportTdpMenu): to a chosen file, or to the TDP
// path stored in parameter record 51, and the choice of that path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kTdpExportCommand = 3130;
constexpr const char* kTdpExtension = ".TDP";
constexpr i16 kTdpPathRecord = 51;  // the stored TDP path (256 bytes)
constexpr int kTdpMaxBlocks = 100;
constexpr u32 kTdpNoColour = 0x00800000;
constexpr u16 kMsgTdpAsk1 = 120, kMsgTdpAsk2 = 121, kMsgTdpAsk3 = 122;
constexpr u16 kMsgTdpTooManyBlocks = 1290;
constexpr u16 kMsgTdpChoosePath = 1707;
constexpr u16 kMsgTdpTitle = 2381, kMsgTdpToFile = 2383, kMsgTdpToStoredPath = 2384;
constexpr u16 kMsgTdpNoFolder = 2387;

#pragma pack(push, 1)
struct TdpPathRecord {
    f32 SnR, FrS, FrK, Vxy, FEt, afterFEt;
    f32 widthAtDepth;
    f32 Spd, StZ;
    i32 zero36;
    i16 FWi;
    u16 WSt;
    u8 zero44[4];
    i32 first;  // index of the block's first record in the record section
    i32 count;  // its records there
    f32 limits[4];  // layout limits: min x, min y, max x, max y
    ShortString<21> name;
    f32 length;  // the distance along the block's records that are no moves
    u32 colour;
    u8 zero102[5];
    f32 limitsAgain[4];
    u8 zero123;
    i16 plungeFeed;  // EVZ x 1000
    u8 zero126[2];
};
#pragma pack(pop)
static_assert(sizeof(TdpPathRecord) == 128);
static_assert(offsetof(TdpPathRecord, widthAtDepth) == 24);
static_assert(offsetof(TdpPathRecord, Spd) == 28);
static_assert(offsetof(TdpPathRecord, zero36) == 36);
static_assert(offsetof(TdpPathRecord, FWi) == 40);
static_assert(offsetof(TdpPathRecord, WSt) == 42);
static_assert(offsetof(TdpPathRecord, first) == 48);
static_assert(offsetof(TdpPathRecord, count) == 52);
static_assert(offsetof(TdpPathRecord, limits) == 56);
static_assert(offsetof(TdpPathRecord, name) == 72);
static_assert(offsetof(TdpPathRecord, length) == 94);
static_assert(offsetof(TdpPathRecord, colour) == 98);
static_assert(offsetof(TdpPathRecord, limitsAgain) == 107);
static_assert(offsetof(TdpPathRecord, plungeFeed) == 124);

// The bytes of the TDP file of the job's records (prepared in part form),
// named ownName (the file's name without folder). 0, or the message that
// refuses the job: kMsgTdpTooManyBlocks for more than 100 path blocks or a
// block whose tool record comes without its path header.
u16 BuildTdpBytes(const std::vector<TVectorRecord>& job, const std::string& ownName, std::string& bytes);

// Prepares the job file in place (part form, patched headers) and writes
// the TDP file; the box of message 1290 and no file for a refused job.
// True when the file was written.
bool WriteTdpFile(const std::string& jobFile, const std::string& outputFile);

// The save dialog for a .TDP in the export folder (stored back). Empty
// name when cancelled.
void ChooseTdpFile(bool save, std::string& name);
// The stored path chosen anew; kept in record 51 only when its folder
// exists.
void ChooseTdpPath();
// To the stored path: its folder chosen first when missing (message
// 2387); an existing file is overwritten only on yes.
bool ExportTdpToStoredPath(const std::string& jobFile);
// Command 3130: the menu of the three ways.
bool ExportTdpMenu(const std::string& jobFile);

}  // namespace quor
