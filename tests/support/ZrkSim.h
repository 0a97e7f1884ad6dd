// A ZRK stepper controller on the far end of a pseudo-terminal: a byte
// parser that knows the data length of every command from the controller's
// command table, keeps what a controller keeps (step position, speed,
// potentiometer, outputs 0..15, spindle speed, joystick mode) and answers the
// status, position, probing and input queries. 'a', 'b', '{' and the
// reference of the probing count are the controller's own business: they
// are recorded, nothing more.
//
// Faults on request: silence, garbage instead of replies (all of them, or
// only the switch-input replies), "busy" status bytes for a number of
// queries, a hang-up after the n-th byte received.
// CTS is the serial layer's test seam (SetComLines), not the simulator's.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "support/PtyPeer.h"

namespace quor::test {

// A workpiece on the machine table, in motor steps: the probe input reports
// contact while the tip's position lies in its material, from topZ down
// (Z grows downwards). A block fills x0..x1 by y0..y1; a boss the circle of
// radius r round (cx, cy); a bore is a hole of radius r round (cx, cy) in a
// plate that fills everything else.
struct ZrkSimWorkpiece {
    enum Kind : u8 { Block, Boss, Bore };
    Kind kind = Block;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cx = 0, cy = 0, r = 0;
    i32 topZ = 0;
    bool Contains(i32 x, i32 y, i32 z) const;
};

// A probed surface under the probe: the depth (mm, Z grows downwards, 0 =
// the machine's zero plane) of the workpiece's top at machine position
// (x, y) in mm. Plane: depth + slopeX x + slopeY y (a tilted plane by its
// slopes). Sphere cap: a dome of radius r round (cx, cy) whose top lies at
// depth; outside its rim the depth of the rim. Grid: bilinear between the
// values of a raster (x0, y0, step, columns x rows, row 0 at y0), clamped
// at its border; LoadGrid reads it from a text file: "columns rows x0 y0
// step" and then columns x rows depths, row 0 first.
struct ZrkSimSurface {
    enum Kind : u8 { Plane, Sphere, Grid };
    Kind kind = Plane;
    double depth = 0, slopeX = 0, slopeY = 0;
    double cx = 0, cy = 0, r = 0;
    double x0 = 0, y0 = 0, step = 1;
    int columns = 0, rows = 0;
    std::vector<double> values;
    double DepthAt(double x, double y) const;
    static ZrkSimSurface TiltedPlane(double depthAtOrigin, double angleXDeg, double angleYDeg);
    static ZrkSimSurface SphereCap(double cx, double cy, double r, double topDepth);
    // False (and the surface unchanged) for a missing or damaged file.
    static bool LoadGrid(const std::string& path, ZrkSimSurface& out);
};

// How the n-th probing command fails.
enum class ZrkSimProbeFault : u8 { None, Silent, Garbage, HangUp };

class ZrkSim {
public:
    ZrkSim();
    // Answers the peer's bytes from now on.
    void Attach(PtyPeer& peer);

    // The parser: the reply to one received byte (empty when none).
    std::string Feed(u8 byte);

    // ---- What the controller holds ----
    std::array<i32, 3> Position() const;
    u16 Outputs() const;  // bit n = output n on
    bool Output(int n) const { return (Outputs() >> n) & 1; }
    u8 Speed() const;
    u8 Potentiometer() const;
    u32 SpindleRpm() const;
    bool Joystick() const;
    bool Transmitting() const;
    int Zeroings() const;
    // One line per whole command: "U", "h 12", "rel 0x29 300 0 1", ...
    std::vector<std::string> Commands() const;
    // A command cut short (its data incomplete when the line ended).
    bool InCommand() const;

    // ---- Behaviour ----
    // The next n status queries answer 'B' (busy) before the ready byte.
    void SetBusyPolls(int n);
    void SetReadyByte(char c);
    void SetSilent(bool on);
    // Silent once n more commands were received.
    void SilenceAfterCommands(std::size_t n);
    // The probing command '7' gets no answer (the others do).
    void SetProbeSilent(bool on);
    void SetGarbage(bool on, u32 seed = 1);
    // Hang up once byte number n (1-based) has been received.
    void HangUpAfter(std::size_t n);
    // Switch input byte without contact (bit 5 = contact is added when the
    // Z position reaches the contact depth, or X the contact X).
    void SetInputs(u8 inputs);
    void SetContactDepth(i32 stepsZ);
    void SetContactX(i32 stepsX);
    void AddWorkpiece(const ZrkSimWorkpiece& w);
    void ClearWorkpieces();
    // Line noise on the switch-input reply: from the n-th input query after
    // this call on (1-based; 0 ends it) each reply is the next byte of a
    // random sequence of the seed.
    void SetInputsNoise(int fromQuery, u32 seed = 1);
    // Whole commands received so far that were probing input queries.
    int InputQueries() const;
    // The position after every whole command, in the order of Commands().
    std::vector<std::array<i32, 3>> PositionTrace() const;
    // The next position reply is cut after n bytes, and then the line hangs
    // up (hangUp) or the controller falls silent.
    void CutNextPosition(std::size_t n, bool hangUp);
    // Where the operator drives the machine once joystick mode comes on.
    void SetJoystickPosition(std::array<i32, 3> steps);
    // The count the probing command '7' answers.
    void SetProbeCount(u16 count);
    // A probed surface: '7' answers the steps from the current depth down to
    // the surface at the current X, Y (0 when the tip is at or below it,
    // at most 65535), and the input byte (0x8E) has bit 5 set while the tip
    // is at or below it. mmPerStep are the machine's step sizes (X, Y, Z).
    // The tip stays where it was: the controller returns after probing.
    void SetSurface(const ZrkSimSurface& surface, std::array<double, 3> mmPerStep);
    // The probing command number n (1-based) fails: no answer (later
    // commands are answered), two bytes of garbage (0xFF 0xFF, a count
    // beyond any travel) and two stray bytes more, or a hang-up.
    void SetProbeFault(int n, ZrkSimProbeFault fault);
    // Probing commands received so far.
    int Probes() const;

private:
    void Settle() const;
    std::string Reply(std::string bytes);
    void Execute();
    u8 InputByte() const;

    mutable std::mutex mutex_;
    PtyPeer* peer_ = nullptr;
    std::string command_;  // the command being received, data included
    std::size_t received_ = 0;
    std::size_t hangUpAfter_ = 0;
    std::array<i32, 3> position_{0, 0, 0};
    u16 outputs_ = 0;
    u8 speed_ = 0;
    u8 pot_ = 0;
    u32 spindleRpm_ = 0;
    bool joystick_ = false;
    bool transmitting_ = false;
    int zeroings_ = 0;
    int busyPolls_ = 0;
    char readyByte_ = ' ';
    bool silent_ = false;
    std::size_t silenceAt_ = SIZE_MAX;
    bool probeSilent_ = false;
    bool garbage_ = false;
    std::mt19937 garbageRng_{1};
    u8 inputs_ = 0xDF;
    int inputsNoiseFrom_ = 0;
    int inputQueries_ = 0;
    std::mt19937 inputsNoiseRng_{1};
    i32 contactZ_ = INT32_MAX;
    i32 contactX_ = INT32_MAX;
    std::vector<ZrkSimWorkpiece> workpieces_;
    std::vector<std::array<i32, 3>> trace_;
    u16 probeCount_ = 0;
    bool hasSurface_ = false;
    ZrkSimSurface surface_;
    std::array<double, 3> surfaceStep_{0.001, 0.001, 0.001};
    int probeFaultAt_ = 0;
    ZrkSimProbeFault probeFault_ = ZrkSimProbeFault::None;
    int probes_ = 0;
    i32 SurfaceSteps() const;
    std::size_t cutPosition_ = SIZE_MAX;
    bool cutHangUp_ = false;
    std::vector<std::string> commands_;
    bool joystickMoves_ = false;
    std::array<i32, 3> joystickTarget_{0, 0, 0};
};

// The data bytes that follow a command byte; -1 for a byte that is no command.
int ZrkSimDataLength(u8 command);

}  // namespace quor::test
