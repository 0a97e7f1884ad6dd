// The connector commands of the dental workspace: 3516 draws a connector's
// axis and adds the prism to the selected object, 3517 removes a connected
// piece of its connector mesh.
#pragma once

#include "dental/DentalConnectors.h"

namespace quor {

// The axis drawn (two records of "VekAR2.TMP") ordered and built into the
// object's connector mesh. False when nothing was added (message 30100 for
// a degenerate axis).
bool BuildConnectorFromAxis(const TDentalJobParams& job, const TDentalObject& object, TRecordBuffer& connectors,
                            TVectorRecord first, TVectorRecord second, bool draw);
bool BuildConnector(const TDentalJobParams& job, const TDentalObject& object, i32 segments,
                    TRecordBuffer& connectors, f32 diameter);
// Commands 3516 and 3517 on the selected object (message 42 without one;
// 3515 runs first when nothing is selected).
void AddConnector(const TDentalJobParams& job, i32 selectedIndex);
void DeleteConnectorPiece(const TDentalJobParams& job, i32 selectedIndex);
void AddConnectorCommand();
void DeleteConnectorCommand();

}  // namespace quor
