// The services of the message texts, colours, channels, parameter store and
// layer files that the toolpath kernel calls, declared as their own modules
// define them. Once a module's header is on this branch, its declarations
// here give way to including it.
#pragma once

#include <string>
#include <string_view>

#include "foundation/GuardedFiles.h"
#include "foundation/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CamFiles.h"

namespace quor {

// Boxes and message texts.
void ShowError(std::string_view text);
void ShowInfo(std::string_view text);
void ShowErrorNumber(u16 n);
std::string MessageText(i16 n, i16 len);
// The command being run (shell).
extern u16 CurrentCommand;

// Colours: 16-colour index to Windows RGB and back.
i32 DosColorToRgb(i16 index);
i16 RgbToDosColor(u32 rgb);

// File helpers and channels.
bool FileExistsWild(const std::string& name);
i32 FileRecordCount(const std::string& name);
i64 FileSizeOf(const std::string& name);
i32 CheckFreeDiskSpace(i64 megabytes);
void OpenChannel(const std::string& name, u8 mode, u16& channel, u8 access);
void CloseChannel(u16 channel);
void SeekChannelEnd(u16 channel);
void ReadChannel(u16 channel, i32 n, i32& count);
void WriteChannel(u16 channel, i32 n, i32& count);
extern TVectorRecord* VectorBuf13;

// Parameter store and layer files.
void ReadParamRecord(i16 n, void* buffer, i32 count);
extern u8 CurrentLayer;
extern i32 LayerRecordCounts[];
std::string LayerTmpName(int n);
std::string WLayerTmpName(int n);
std::string PLayerTmpName(int n);
u8 LayerColor(i16 layer);
bool AnyLayerFileUsed(int family);

}  // namespace quor
