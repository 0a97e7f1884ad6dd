// The driver of machine type 0, the Mimaki engravers: text commands ended by
// ";", each sent as one line ended by a carriage return through the serial
// layer's ComWriteString (byte delay and handshake before every byte).
// Positions go out in whole motor steps, rapid and feed moves alike; the
// driver has no probe, no position read-out and no outputs.
//
// A transport failure after a command becomes the transport kind; from then
// on the layer writes nothing until the next open. The safe end of a stopped
// run (lift, spindle off) is sent by the job run through the operations
// while the port works. A resolution (mm per step) of 0, negative or not
// finite is refused at open (kind 20, detail 3) before the port opens.
#pragma once

#include <string>

#include "machine/MachineOps.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kMimakiInit = "DF;IN;ZP0;!MC0;IP;SC;IW;RO;VS;";

// Halves to the even neighbour: the one rounding of "ZM" and "VS".
i64 MimakiRound(f64 v);
// The command texts (without the carriage return).
std::string MimakiMoveText(const TMachineSetup& setup, f32 x, f32 y, f32 depth);
std::string MimakiFeedXYText(f32 speed);
std::string MimakiFeedZText(f32 speed);

// The type-0 routines of the machine operations.
const TMachineDriver& MimakiDriver();

}  // namespace quor
