// Numbered file channels: 1-8 disk files, 9-16 RAM files found by name. A
// channel's mode fixes its record size; reads and writes move blocks of up
// to 5000 records through one shared buffer per record size. A RAM file
// outlives its channels: it stays registered until its name is erased
// (EraseIfExists), created again in mode 13 or the table is reset
// (InitRamChannels). Beside them the small file helpers of the same module.
#pragma once

#include <string>
#include <string_view>

#include "foundation/files/RamFile.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"

namespace quor {

using TChannelMode = u8;
constexpr i32 kChannelBlock = 5000;
constexpr i32 kSharedBufferRecords = 5001;  // one block plus one
constexpr i32 kDiskChannels = 8;
constexpr i32 kFirstRamChannel = 9;
constexpr i32 kLastRamChannel = 16;

extern TFile FileChannels[kDiskChannels + 1];  // index 1..8
extern u8 ChannelModes[kDiskChannels + 1];     // 0 free

struct TRamChannel {
    TRamFile* file = nullptr;
    ShortString<80> name;  // empty: free
};
extern TRamChannel RamChannels[kLastRamChannel + 1];  // index 9..16

extern TVectorRecord* VectorBuf13;  // 5001 records, 65013 bytes
extern TQ2RRecord* VectorBuf9;      // 5001 records, 45009 bytes
// The relief module's current row of 16-bit heights (channel modes 9-12).
extern i16* ReliefRowBuffer;

// accessMode: 0 read-only, 2 read/write, for the read modes. Mode 13 with
// all eight RAM channels registered shows an error box, logs the name and
// ends as cancelled (CamError 1), like a failed disk open.
void OpenChannel(std::string_view fileName, TChannelMode mode, i32& channel, u8 accessMode);
// A RAM channel's close keeps its file: it is read again by name.
void CloseChannel(i32 channel);
void SeekChannel(i32 channel, i32 record);
void SeekChannelEnd(i32 channel);
void ReadChannel(i32 channel, i32 n, i32& count);
void WriteChannel(i32 channel, i32 n, i32& count);
void VectorBuffers(TChannelMode mode, bool allocate);
TChannelMode FileModeOfName(std::string_view fileName);
i32 FileRecordCount(std::string_view fileName);
// Size in records of the file open on a channel (0 for a free channel).
i32 ChannelRecordCount(i32 channel);
void InitRamChannels();
i32 FindRamChannel(std::string_view name);

void CreateEmptyFile(std::string_view name);
bool FileExistsWild(std::string_view name);
void CreateFileIfMissing(std::string_view name);
bool DirOfFileExists(std::string_view name);
void ChangeExtension(std::string_view name, std::string_view extension, std::string& out);
void BackupFileName(std::string_view name, std::string& out);
// Also drops the RAM file registered under exactly this name.
void EraseIfExists(std::string_view name);
void RenameIfExists(std::string_view oldName, std::string_view newName);
bool FileCreateFails(std::string_view name);
i64 FileSizeOf(std::string_view name);
i32 CheckFreeDiskSpace(i64 megabytes);
bool ReadFileHead(std::string_view name, void* buffer, i32 n);

void InitFileChannels();
void FinalFileChannels();

}  // namespace quor
