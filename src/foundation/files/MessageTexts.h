// Message texts by number from the message-text file and the system's
// standard boxes (question, information, error). The boxes are drawn by the
// platform layer through TMessageBoxHooks.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// The message-text file "Quor.TX0": 42-byte records, text n at byte n * 42.
constexpr i32 kMessageRecordSize = 42;
constexpr i32 kMessageTextLength = 39;
// Numbers of texts that many commands and dialogs show.
constexpr i16 kMsgWriteError = 8, kMsgYes = 100, kMsgNo = 101, kMsgOk = 192, kMsgCancel = 609, kMsgSettings = 757;
// The unit of a size in pixels.
constexpr i16 kMsgPixelUnit = 32210;
// The name of a kind a stored setting does not name (a plotter dialect, a
// laser machine).
constexpr i16 kMsgUnknown = 32652;
extern TFile MessageFile;
// Opens ProgramDir + "Quor.TX0" read-only with record size 1 (program start).
void OpenMessageFile();

// Boxes are skipped in quiet mode (questions are always asked).
extern bool QuietMode;

// Button and icon flags of a box and the answers the renderer returns.
constexpr u16 kMbOk = 0x0000;
constexpr u16 kMbYesNo = 0x0004;
constexpr u16 kMbIconExclamation = 0x0030;
constexpr u16 kMbSystemModal = 0x1000;
constexpr i32 kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7;

struct TMessageBoxHooks {
    // Shows a modal box (caption and text in Windows-1252) and returns the
    // answer; 0 when no box could be shown.
    i32 (*show)(std::string_view caption, std::string_view text, u16 flags) = nullptr;
    // Waits until no mouse button is held.
    void (*waitMouseRelease)() = nullptr;
};
void SetMessageBoxHooks(const TMessageBoxHooks& hooks);
const TMessageBoxHooks& GetMessageBoxHooks();

std::string MessageText(i16 n, i16 len);
std::string MessageTextRaw(u16 n);
// The message text trimmed on the right, or fallback when the file does not
// hold it: for the few texts a user needs to answer a box at all.
std::string MessageTextOr(i16 n, std::string_view fallback);
std::string MessageTextIndented(i16 n, i16 len);

bool AskQuestion(std::string_view text);
bool AskMessage(i16 n, bool& answer);
bool AskTwoLines(std::string_view first, std::string_view second, bool& answer);
void ShowInfo(std::string_view text);
void ShowInfoLong(std::string_view text);
void ShowErrorNumber(u16 n);
void ShowError(std::string_view text);
bool SystemBox(std::string_view caption, std::string_view text, u16 buttons);
bool SystemBoxLong(std::string_view caption, std::string_view text, u16 buttons);

// A caller-owned 1024-byte text buffer kept zero-terminated.
constexpr int kTextBufferSize = 1024;
void AppendToTextBuffer(char* buffer, i16& length, std::string_view text);

void InitMessageTexts();
void FinalMessageTexts();

}  // namespace quor
