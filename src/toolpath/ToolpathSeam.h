// The services of the file runtime, message boxes, parameter store and
// layer files that the toolpath kernel calls, as they are declared by their
// own modules. Channel helpers of the kernel's own are at the end.
#pragma once

#include <string>
#include <vector>

#include "foundation/VectorRecords.h"
#include "foundation/GuardedFiles.h"
#include "platform/Pascal.h"
#include "toolpath/CamFiles.h"

namespace quor {

// Boxes, texts and the session log.
void ShowError(const std::string& text);
void ShowInfo(const std::string& text);
void ShowErrorNumber(u16 n);
std::string MessageText(i16 n, i16 len);
extern u16 CurrentCommand;

// Colours.
u32 DosColorToRgb(u16 code);
i16 RgbToDosColor(u32 rgb);

// Files and channels.
bool FileExistsWild(const std::string& name);
i32 FileRecordCount(const std::string& name);
i64 FileSizeOf(const std::string& name);
i32 CheckFreeDiskSpace(i64 megabytes);
void OpenChannel(const std::string& name, u8 mode, u16& channel, u8 access);
void CloseChannel(u16 channel);
void SeekChannelEnd(u16 channel);
void ReadChannel(u16 channel, i32 n, i32& count);
void WriteChannel(u16 channel, i32 n, i32& count);
TVectorRecord* VectorBuf13();

// Parameter store and layer files.
void ReadParamRecord(int record, void* dest, std::size_t bytes);
extern u8 CurrentLayer;
std::string LayerTmpName(i16 n);
std::string WLayerTmpName(int n);
std::string PLayerTmpName(int n);
i16 LayerColor(i16 n);
bool AnyLayerFileUsed(int family);
void SetLayerRecordCount(int layer, i32 count);


}  // namespace quor
