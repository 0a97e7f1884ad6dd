// Simulated text-protocol controllers for the tests of the vhf and the
// Kuhlmann drivers, on a PtyPeer. Both are written from the command tables
// of the controllers and share no code with the drivers.
//
// VhfSim records the ";"-ended commands (the vhf controller answers
// nothing) and rebuilds the tool path from them: A3/PA/XA/YA/ZA set the
// position in motor steps, AA turns about a centre by an angle in degrees
// (positive clockwise). The same parser reads the lines of MKontr_vhf.DAT.
//
// KuhlSim answers the queries of the Kuhlmann controller: " OS" the status
// line (ending "B" CR LF when the reference is known), "OX " a number, "OE"
// a line, "LI 5 " '0' (contact) once the last "Z" move reaches the surface
// depth and '1' before, "OT" the position. It rebuilds the path from "Z"
// moves and "AB" arcs, and can fall silent, answer garbage, answer a line
// of 300 characters or hang up.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"
#include "support/PtyPeer.h"

namespace quor::test {

// A point of a rebuilt path in mm; depth positive into the work.
struct SimPoint {
    f64 x = 0, y = 0, depth = 0;
};
// The cuts of a rebuilt path: runs of points below the surface (depth > 0).
using SimCuts = std::vector<std::vector<SimPoint>>;

// The commands of a vhf byte stream or command file ("A31,2,3;" ...),
// without their ";"; CR and LF between them are dropped.
std::vector<std::string> VhfSimCommands(std::string_view bytes);
// The path the commands drive, arcs sampled every degree; step sizes in mm.
SimCuts VhfSimRebuild(const std::vector<std::string>& commands, f64 stepX, f64 stepY, f64 stepZ);

class VhfSim {
public:
    void Attach(PtyPeer& peer);
    std::vector<std::string> Commands() const;

private:
    PtyPeer* peer_ = nullptr;
};

// The lines of a Kuhlmann byte stream: split at LF (a CR before it
// dropped); text after the last LF is the last entry.
std::vector<std::string> KuhlSimLines(std::string_view bytes);
// The path of the "Z" and "AB" lines, arcs sampled every degree.
SimCuts KuhlSimRebuild(const std::vector<std::string>& lines);

class KuhlSim {
public:
    enum class Fault { None, Silent, Garbage, LongReply, HangUp };

    void Attach(PtyPeer& peer);
    // The reply to one received byte.
    std::string Feed(u8 byte);

    // Whether the status line ends with 'B' (reference known).
    void SetReferenced(bool on);
    // The number "OX " answers.
    void SetReferenceNumber(f64 v);
    // The surface depth the probe input touches (mm, positive down).
    void SetSurfaceDepth(f64 depth);
    void SetPoint(std::string reply);  // the "OT" reply line without CR LF
    // A fault from the next query on (the first n queries answered first).
    void SetFault(Fault f, int afterQueries = 0);
    void SetProbeReply(std::string reply);  // replaces the '0'/'1' of "LI 5 "
    // Called (on the peer's thread) when the fault first answers a query.
    void SetOnFault(std::function<void()> f);

    std::string Received() const;
    int Queries() const;
    f64 Depth() const;  // of the last "Z" move

private:
    std::string Answer(const std::string& query);

    mutable std::mutex mutex_;
    PtyPeer* peer_ = nullptr;
    std::string received_;
    std::string line_;
    bool referenced_ = true;
    f64 referenceNumber_ = 1234.5;
    f64 surface_ = 1e9;
    f64 depth_ = 0;
    std::string point_ = "OT 1.5 2.5 -3.25";
    std::string probeReply_;
    Fault fault_ = Fault::None;
    int faultAfter_ = 0;
    int queries_ = 0;
    u32 garbageSeed_ = 7;
    std::function<void()> onFault_;
};

}  // namespace quor::test
