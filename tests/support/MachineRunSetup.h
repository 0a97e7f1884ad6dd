// The machine set-up of the program runs that drive a controller: parameter
// record 22 of a run directory's QUOR.PAR read and changed in the file, the
// controller on a serial port, and the two set-ups the runs start from (a
// job run on the zero point (10, 20), and the ZRK probing at micron steps).
// The route that takes a job into the machine window stands beside them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "machine/MachineSetupRecord.h"
#include "support/PtyPeer.h"

namespace quor::test {

// The set-up stored in the parameter file parPath; false when the file is
// too short to hold it.
bool ReadSetupInParFile(const std::string& parPath, TMachineSetup& s);
// The set-up in parPath changed by edit and written back; the rest of the
// file stays as it was.
void EditSetupInParFile(const std::string& parPath, const std::function<void(TMachineSetup&)>& edit);

// A controller of type on the serial port (no tool places): 9600 baud, no
// parity, one stop bit, eight data bits, the handshake as given.
void PeerController(TMachineSetup& s, u8 type, u8 port = u8(kPeerPort), u8 handshake = 255);

// A job run's controller: PeerController, 0.01 mm a step on every axis,
// the travel 300 x 200 x 80, the tool of station 3 (length 0) in the
// spindle and the spindle speeds sent, the tool length taken as it is, no
// reference, spray or suction at the start, the port closed after the job,
// the machine last at the origin, the zero point entry 1 at (10, 20, 0),
// and no repeat of the job.
void JobRunController(TMachineSetup& s, u8 type, u8 port = u8(kPeerPort), u8 handshake = 255);

// The ZRK controller on the peer's port that probes: 0.001 mm a step on X,
// Y and Z, the travel 300 x 250 x 60, the axis letters X, Y, Z, no zero
// at the connection, no position readout and the park point at the origin.
void ProbingController(TMachineSetup& s);

// The job into the machine window, once the program runs: the layers
// flagged for the export (parameter record 19), "Export paths" from the
// Import / Export menu, the layer dialog's action and the export menu's
// machine window entry.
std::string MachineWindowScript(std::initializer_list<int> layers = {0});

}  // namespace quor::test
