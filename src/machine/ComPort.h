// The one serial port through which the system drives a machine controller or
// plotter: open with the machine setup's line settings, single-byte writes
// with an optional delay and a software-checked handshake, single-byte reads
// with different waiting rules, and every failure as a code in ComError.
//
// Port n is the device that ComPorts.txt in the work directory names on a
// line "n=/dev/..."; without such a line COMn is /dev/ttyS(n-1). XON/XOFF is
// done here, not by the kernel: incoming XON and XOFF set and clear the hold
// and never reach a reader, and the layer itself sends XOFF when more than
// 768 bytes wait unread and XON when fewer than 512 do. RTS/CTS and DTR/DSR
// are tested before each byte (a device without modem lines counts them on).
//
// Time is read and spent only through ComClock, so tests run the waits on a
// clock of their own. A wait for a reply first waits on the line itself for
// up to ComReplyGrace (a reply usually comes within it, and a clock that is
// not the wall clock does not run on meanwhile); before a time limit is
// declared the line gets one last real wait of ComTimeoutGrace. A hang-up
// or a failed write sets ComError 8 and closes the port. Waits show message
// text 759 in the prompt strip after ComNoticeDelay; from then on Esc ends
// them with ComError 1000.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "machine/MachineSetupRecord.h"
#include "machine/SerialLine.h"
#include "platform/Pascal.h"

namespace quor {

// Values of ComError.
enum TComError : i16 {
    kComOk = 0,
    kComTimeout = 5,          // no byte within 30 s or 500 ms
    kComHandshakeGiveUp = 6,  // the user gave up a blocked handshake
    kComSetupFailed = 7,      // the device opened but would not take the settings
    kComNotOpen = 8,          // not opened, not open, hung up or a write failed
    kComNoReply = 9,          // no byte within a caller's limit, or Esc on an open wait
    kComBadReply = 10,        // a reply that cannot answer the question (a driver's check)
    kComEscape = 1000,        // Esc confirmed during a wait
};

extern i16 ComError;
// Milliseconds after which waits show their notice (2000).
extern i32 ComNoticeDelay;
// The last real wait for input before a time limit is declared, in ms (250).
extern u32 ComTimeoutGrace;
// The first stretch of a wait, a real wait on the line in ms (100); never
// longer than the wait's limit or ComTimeoutGrace.
extern u32 ComReplyGrace;

// The clock of the layer: now in ms, sleep, and a real wait of at most ms
// for the device to become readable (or hang up).
struct TComClock {
    u32 (*now)() = nullptr;
    void (*sleep)(u32 ms) = nullptr;
    bool (*waitReadable)(int fd, u32 ms) = nullptr;
    // Called for each byte a wait finds (may be null): the time a byte
    // takes on the line for a clock that does not run by itself.
    void (*byteTaken)() = nullptr;
    // The clock the send pacing reads and sleeps on, in microseconds: the
    // line carries its bytes in real time whatever clock the program runs
    // on (a scripted run's is virtual), so null means the monotonic clock
    // of the host; tests put in their own.
    u64 (*lineNowUs)() = nullptr;
    void (*lineSleepUs)(u32 us) = nullptr;
};
// The platform clock (virtual in headless runs: one ms per byte taken) and
// poll().
TComClock PlatformComClock();
void SetComClock(const TComClock& clock);

// Reads CTS and DSR (kSerialLineCts, kSerialLineDsr of machine/SerialLine.h);
// 0 or errno. TIOCMGET unless a test puts in a line status of its own.
using TComLineStatus = int (*)(int fd, u32& lines);
void SetComLineStatus(TComLineStatus status);

// What the waits need of the screen and keyboard.
struct TComPortServices {
    QUOR_SEAM(ComPortServices, showWaitNotice, void (*)(const std::string& text));  // prompt strip, line 1
    QUOR_SEAM(ComPortServices, clearWaitNotice, void (*)());
    QUOR_SEAM(ComPortServices, clearKeyBuffer, void (*)());
    QUOR_SEAM(ComPortServices, escPressed, bool (*)());  // Esc, confirmed
};
extern TComPortServices ComPortServices;

void InitComPort();

// The device path of port n (1..255): ComPorts.txt, else /dev/ttyS(n-1).
std::string ComDevicePath(i32 port);

// (Re)opens the port; ComError 0 on success, 8 when it cannot be opened,
// 7 (and closed) when the settings are refused.
void OpenComPort(i32 port, u32 baud, char parity, u8 stopBits, u8 dataBits, u8 handshake, u8 byteDelay);
void OpenComPort(const TComSettings& s);
// Closes the port; what was written still goes out (bounded wait), only
// unread input is dropped.
void CloseComPort();
// Applies the settings of the last successful open again.
void RestoreComState();
bool ComPortIsOpen();
// The settings the last successful open gave the device (what
// RestoreComState applies again).
const TSerialLineImage& ComAppliedLine();
int ComPortHandle();  // -1 when closed

i16 ComBytesWaiting();
void WaitForComInput();
u8 ComReadByteRaw();
char ComReadByte();
u8 ComReadByteWithin500ms();
char ComReadByteUntilKey();
char ComReadByteWithin(i32 ms);
// One byte within ms, with the waiting notice and Esc at any time: no byte
// in time gives ComError 9, Esc 1000.
char ComReadByteWithinUntilKey(i32 ms);
// Sleeps on the layer's clock (the host's pauses of the drivers).
void ComHostSleep(u32 ms);
// The layer's clock in ms.
u32 ComClockNow();

bool ComHandshakeBlocked();
void WaitWhileHandshakeBlocked();
void ComWriteByteRaw(u8 b);
void ComWriteString(std::string_view s, char extra);
bool ComReadyToSend();
void ComWriteByte(u8 b);
void ComWriteByteWaitKey(u8 b);
void ComPurgeAll();
void ComPurgeInput();

// The end of a job. Drivers mark where each command starts
// (ComBeginCommand; ComWriteString marks its own), so that a discard never
// leaves half a command on the line: ComDiscardUnsent drops what the output
// queue still holds (TCOFLUSH) and writes again the rest of the command the
// line had begun. It gives the number of bytes written since the open that
// left or will leave (ComBytesWritten counts the same way). A line that
// reports no queue (a pseudo-terminal) has nothing to drop.
//
// A driver that knows its command's length (its bytes and terminator) passes
// it: the whole command then waits for room under the send pacing's bound
// before its first byte and goes out at once, so that from the moment a
// command starts the line never holds more than the bound ahead. The look
// between two commands comes after that wait, before the first byte.
void ComBeginCommand(std::size_t length = 0);
// The look between two commands (null: none): while a job runs, its run
// looks at the user's input there (Esc, a click, the close box, a quit)
// while the line carries what was written and nothing more is handed to
// it, and asks its abort question there.
using TComBetweenCommands = void (*)(void* context);
void SetComBetweenCommands(TComBetweenCommands look, void* context);
u64 ComBytesWritten();
u64 ComDiscardUnsent();
// How many discards dropped bytes since the program started: a driver that
// caches what it sent (a speed, a selection) sends it again after one.
u32 ComDiscards();
// Bytes the output queue holds (0 when closed, -1 unknown).
int ComOutputQueued();
// Waits until the output queue is empty and the line can have carried
// every byte written (the line clock), at most limitMs; false when bytes
// still wait (or the port is not open).
bool ComDrainOutput(u32 limitMs);
// The send pacing: a byte is written only while what was written holds
// less than 0.5 s of line time ahead of what the line can have carried,
// reckoned on the line clock from the open's settings (start bit, data
// bits, parity bit, stop bits at the baud rate); whatever the port reports
// of its queue, so that a pseudo-terminal or an adapter that keeps no count
// is held back too. A port that reports an output queue is also held to
// 0.5 s of line time in it.
// The line time written ahead of what the line can have carried, in us
// (0 when closed).
u64 ComLineAheadUs();
// The line time of one byte at the open's settings, in us (0 when closed).
u32 ComByteLineUs();
// Receipts, for a controller that answers a readiness query: from
// ComStartReceipts on, the layer puts the query between two commands
// (at ComBeginCommand) whenever a quarter second of line time was written
// since the last one, and a command starts only while what was written
// holds less than 0.5 s of line time ahead of what the answers confirm
// (each answer, one byte or a text ended by answerEnd, confirms what was
// written before its query); otherwise it waits for them, up to 30 s with
// the waiting notice and Esc (ComError 5 or 1000; the receipts then end).
// A purge of the input first takes the answers still due (up to 500 ms
// each), so that none is read as the reply to the driver's own question;
// a purge of both queues forgets them. A discard (the stop)
// and ComEndReceipts end them, as does closing the port.
void ComStartReceipts(std::string_view query, int answerEnd);
void ComEndReceipts();
// The bytes written before the last answered query.
u64 ComBytesConfirmed();
// Bytes written but not yet sent (TIOCOUTQ) unless a test puts in its own.
using TComOutputQueued = int (*)(int fd);
void SetComOutputQueued(TComOutputQueued queued);

// Whether the safe end of a run may still send: the port is open and no
// hang-up or failed write (ComError 8) happened.
bool ComPortWorks();

}  // namespace quor
