// The frustum and torus dialogs of the polyring body: a picture that
// explains the dimensions, four number fields, and the value that follows
// from the others while the user types. On OK the record is stored as
// parameter record 5 and the rotation profile written into ProjAr08.TMP;
// on cancel neither is written.
#pragma once

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgFrustumTitle = 1819, kMsgFrustumD1 = 1820, kMsgFrustumD2 = 1821, kMsgFrustumAngle = 1822,
              kMsgFrustumHeight = 1823;
constexpr i16 kMsgTorusTitle = 1824, kMsgTorusRing = 1825, kMsgTorusRadius = 1826, kMsgTorusHeight = 1827,
              kMsgTorusWidth = 1828;

// The derived values after a typed row (1..4): the frustum's H from D1,
// D2 and A (rows 1-3) or A from H (row 4); the torus's W from H (row 3) or
// H from W (row 4, its sign as H's was).
void EditFrustumFields(TProjectionSettings& s, i16 row);
void EditTorusFields(TProjectionSettings& s, i16 row, bool& heightPositive);

// True on OK.
bool FrustumDialog(TProjectionSettings& s);
bool TorusDialog(TProjectionSettings& s);

}  // namespace quor
