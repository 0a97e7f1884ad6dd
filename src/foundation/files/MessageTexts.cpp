/*
 * Reads numbered texts from one open message file and puts them, or the caller's own text, into
 * modal boxes. The Show and Ask functions pass their text to SystemBox, which converts it and
 * hands it to SystemBoxLong, where the installed hook draws the box; ShowInfoLong goes straight
 * there. The file must be opened by InitMessageTexts or OpenMessageFile before MessageText is
 * used, since only MessageTextOr checks for that.
 */
#include "foundation/files/MessageTexts.h"

#include <cstring>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

TFile MessageFile;
bool QuietMode = false;

namespace {
constexpr i16 kMsgMessageTextsErrorCaption = 6070;
TMessageBoxHooks gBoxHooks;
const char* const kMessageTextsProductName = "QUOR";

void WaitRelease() {
    if (gBoxHooks.waitMouseRelease) gBoxHooks.waitMouseRelease();
}

std::string MessageTextsTrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
}  // namespace

void SetMessageBoxHooks(const TMessageBoxHooks& hooks) { gBoxHooks = hooks; }
const TMessageBoxHooks& GetMessageBoxHooks() { return gBoxHooks; }

void OpenMessageFile() {
    Assign(MessageFile, ProgramDir + "Quor.TX0");
    Reset(MessageFile, 1, 0);
}

// The sign of len chooses trimming and its size the length: -39 reads 39 characters and strips
// trailing blanks. Text 100 starts at 100 * 42 = 4200, counted in bytes because the file is opened
// with record size 1. The cap of 255 is the size of buf.
std::string MessageText(i16 n, i16 len) {
    int want = len < 0 ? -int(len) : int(len);
    if (want > 255) want = 255;
    if (want == 0) return std::string();
    Seek(MessageFile, i32(n) * kMessageRecordSize);
    char buf[255];
    i32 done = 0;
    BlockRdL(MessageFile, buf, want, done);
    std::string s(buf, std::size_t(done > 0 ? done : 0));  // a failed read gives an empty text
    return len < 0 ? MessageTextsTrimRight(s) : s;
}

std::string MessageTextRaw(u16 n) { return MessageText(i16(n), kMessageTextLength); }

std::string MessageTextOr(i16 n, std::string_view fallback) {
    std::string s = MessageFile.IsOpen() ? MessageText(n, -kMessageTextLength) : std::string();
    return s.empty() ? std::string(fallback) : s;
}

std::string MessageTextIndented(i16 n, i16 len) { return "  " + MessageText(n, len); }

// Cuts and converts copies; SystemBoxLong does neither, so its callers must pass text already in
// Windows-1252.
bool SystemBox(std::string_view caption, std::string_view text, u16 buttons) {
    std::string c(caption.substr(0, 255)), t(text.substr(0, 255));
    DosStrToAnsi(c);
    DosStrToAnsi(t);
    return SystemBoxLong(c, t, buttons);
}

bool SystemBoxLong(std::string_view caption, std::string_view text, u16 buttons) {
    u16 flags = u16(buttons | kMbIconExclamation | kMbSystemModal);
    // Without a hook the answer is 0, which counts as no.
    i32 answer = gBoxHooks.show ? gBoxHooks.show(caption, text, flags) : 0;
    return answer == kIdOk || answer == kIdAbort || answer == kIdIgnore || answer == kIdYes;
}

bool AskQuestion(std::string_view text) {
    WaitRelease();
    return SystemBox(kMessageTextsProductName, text, kMbYesNo);
}

bool AskMessage(i16 n, bool& answer) {
    answer = AskQuestion(MessageText(n, -kMessageTextLength));
    return answer;
}

bool AskTwoLines(std::string_view first, std::string_view second, bool& answer) {
    if (QuietMode) return answer;  // the caller's preset stands
    answer = AskQuestion(std::string(first) + "\r\n" + std::string(second));
    return answer;
}

void ShowInfo(std::string_view text) {
    if (QuietMode) return;
    WaitRelease();
    SystemBox(kMessageTextsProductName, text, kMbOk);
}

void ShowInfoLong(std::string_view text) {
    if (QuietMode) return;
    WaitRelease();
    SystemBoxLong(kMessageTextsProductName, text, kMbOk);
}

void ShowErrorNumber(u16 n) {
    if (QuietMode) return;
    std::string text;
    // Numbers above 10000 carry an I/O result: 10005 shows IOResult 5 and needs no message file
    // for its text.
    if (n <= 10000) {
        text = MessageText(i16(n), -kMessageTextLength);
    } else {
        text = " File-Error IOResult=" + PadLeft(std::to_string(n - 10000), 3);
    }
    if (text.size() > 40) text.resize(40);
    SystemBox(MessageTextOr(kMsgMessageTextsErrorCaption, "Error"), text, kMbOk);
}

void ShowError(std::string_view text) {
    if (QuietMode) return;
    SystemBox(MessageTextOr(kMsgMessageTextsErrorCaption, "Error"), text, kMbOk);
}

// Text that would overrun is cut to leave room for the zero: at length 1000, 50 more characters
// become 23 and length ends at 1023. A full buffer or a negative length changes nothing.
void AppendToTextBuffer(char* buffer, i16& length, std::string_view text) {
    int n = int(text.size());
    if (length + n >= kTextBufferSize) {
        n = kTextBufferSize - 1 - length;
        if (n <= 0) return;
    }
    if (length < 0) return;
    std::memcpy(buffer + length, text.data(), std::size_t(n));
    length = i16(length + n);
    buffer[length] = '\0';
}

void InitMessageTexts() {
    QuietMode = false;
    // The file is opened quietly here so that every module can fetch texts;
    // program start opens it again through the guarded wrappers.
    sys::Assign(MessageFile, ProgramDir + "Quor.TX0");
    if (sys::FileExists(MessageFile.name)) {
        // FileMode is global, so it is set to 0 only for this Reset and then restored for later
        // opens.
        u8 mode = FileMode;
        FileMode = 0;
        sys::Reset(MessageFile, 1);
        FileMode = mode;
    }
    // Clears a pending I/O error so that a later check does not pick it up.
    IOResult();
}

void FinalMessageTexts() {
    if (MessageFile.IsOpen()) sys::Close(MessageFile);
    IOResult();
}

}  // namespace quor
