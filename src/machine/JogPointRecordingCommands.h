// Point recording by jogging (ZRK controller, fixture menu button 5): the
// machine is moved with the jog dialog and every confirmed position is
// appended to a layer as a point relative to the current fixture zero,
// until the dialog is left with Esc or the machine fails.
#pragma once

#include <array>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

enum : i16 {
    kMsgRecordPointsTitle = 2148,
    kMsgRecordPointsLayer = 1423,
    kMsgRecordPointsZ = 2149,
    kMsgRecordWrongType = 27363,
    kMsgRecordNoLayer = 27365,
};
// The layer the dialog starts at.
constexpr i16 kRecordFirstLayer = 14;

// The two records of one position (machine coordinates): a move-to and a
// point with z (recording Z) or a line-to of length 0, relative to the
// current fixture zero, each axis negated where its letter is lower case.
std::array<TVectorRecord, 2> JogPointRecords(const TMachineSetup& s, bool recordZ, f32 z, f32 y, f32 x);
// Appends them to the open channel; false when the write failed.
bool WriteJogPoint(i32 channel, const TMachineSetup& s, bool recordZ, f32 z, f32 y, f32 x);

// Asks the layer and the Z option, then records (machine types 2, 5, 6, 7
// and 10; the others are refused).
void RecordJogPoints(TMachineSetup& s);

}  // namespace quor
