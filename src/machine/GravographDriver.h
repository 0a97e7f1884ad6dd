// The driver of machine type 8, the Gravograph engraver, and the sending
// side it shares with the two Roland drivers (machine/RolandDrivers): short
// text commands written unchanged, without terminator, nothing read back,
// positions in whole motor steps. With serial port 0 in the setup every
// command becomes a line (CR LF) of a command file in the work directory
// instead (export mode); the file is opened once at MachineOpen and closed
// at MachineClose, where the user may open it in the text window.
//
// Nothing is sent while MachineErrorState is set, except the safe end (the
// spindle off, the close's lift) while the port still works. The pause
// switches the spindle off and the resume on again when it ran, so the
// operator's hands at the tool never meet a running spindle.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

constexpr f32 kGravoUndefined = -10000.0f;
constexpr const char* kGravoCommandFile = "MKontr_Gravo.DAT";
constexpr f32 kGravoFeedZCap = 50.0f;

// Texts.
enum : i16 {
    kMsgGravoExportPrompt = 27150,  // "Export in Datei!" (shared with vhf)
    kMsgGravoFileWord = 27170,      // "Datei "
    kMsgGravoOpenQuestion = 27171,  // "öffnen J/N"
    kMsgGravoBadSetup = 27172,      // step size or rapid speed unusable (two lines)
    kMsgGravoBadSetup2 = 27173,
};

// What the text drivers need of the screen.
struct TGravoScreen {
    QUOR_SEAM(GravoScreen, promptLine, void (*)(const std::string& text));
    QUOR_SEAM(GravoScreen, clearPrompt, void (*)());
    QUOR_SEAM(GravoScreen, errorSound, void (*)());
    // Opens an existing text file in the text window.
    QUOR_SEAM(GravoScreen, showTextFile, bool (*)(const std::string& path));
};
extern TGravoScreen GravoScreen;

// The way out of one text driver: the port, or the command file.
struct TGravoLink {
    bool exportMode = false;
    const char* fileName = kGravoCommandFile;
    TFile file;
    bool fileOpen = false;
};

// Export mode (port 0: the prompt, the file created empty) or the port
// opened with the setup's line settings. False with MachineErrorState set.
bool GravoLinkOpen(TGravoLink& link, const TMachineSetup& setup, const char* fileName);
// One command: a line of the command file, or its bytes to the port (the
// input purged first, a pending ComError stops it and becomes the
// transport kind). Nothing while MachineErrorState is set or for "".
void GravoSend(TGravoLink& link, std::string_view text);
// A command of the safe end: sent whatever MachineErrorState holds while
// the port works (or into the file); the error state is kept.
void GravoSendAlways(TGravoLink& link, std::string_view text);
// The end of the link: the port closed unless the setup keeps it (3940
// 'J') and nothing failed; in export mode the file closed, the prompt
// cleared, the error sound, 500 ms, and the question whether to open the
// file in the text window.
void GravoLinkClose(TGravoLink& link, const TMachineSetup& setup);

// A whole number text: the value rounded (half away from zero), no blanks.
std::string GravoIntText(f64 v);
// The steps of a length in mm: mm / step rounded.
std::string GravoStepText(f64 mm, f64 step);
// The Z steps of a depth: "0" at depth 0, else -depth / step.
std::string GravoDepthText(f64 depth, f64 step);
// A setup the text drivers can work with: mm per step of the axes
// (X, Y and, with withZ, Z) and the rapid speed (275) finite and above 0.
// Otherwise the message, and MachineErrorState kind 5 (a stop already said).
void GravoShowBadSetup();
bool GravoSetupUsable(const TMachineSetup& setup, bool withZ);

struct GravoState {
    f32 lastSpeedSent = 0;    // mm/s of the last "V "
    f32 requestedSpeed = 0;   // mm/s for the next move
    u8 lastMoveKind = 0;      // 0 none, 11 rapid, 12 feed
    f32 lastX = kGravoUndefined, lastY = kGravoUndefined, lastDepth = kGravoUndefined;
    bool referenceSent = false;
    bool spindleOn = false;
    bool spindleOnAtPause = false;
    TGravoLink link;
};

GravoState* GravoCurrentState();
void GravoFreeState();
void InitGravographDriver();

void GravoMoveTo(const TMachineSetup& setup, bool rapid, f32 x, f32 y, f32 depth);

// The type-8 routines of the machine operations.
const TMachineDriver& GravographDriver();

}  // namespace quor
