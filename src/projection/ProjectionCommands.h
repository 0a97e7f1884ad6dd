// Commands around the projection workspace: the result files gathered for
// the export, copied into a drawing layer (3123), the settings of the
// spiral command kept in the projection record (852), and the five steps
// of the auto-sequence scripts.
#pragma once

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgProjScriptNoSource = 2444;

// When result files exist: all of them into VekAR1.TMP (the text layer
// last when record 7 says so). False when there are none.
bool GatherResultFiles();
// 3123: the result files into a drawing layer the user picks, appended or
// replacing its data after a confirmation.
void CopyResultsToLayer();
// 852: the spiral command on record 5's spiral settings, then the graphic
// as the projection's source.
void Command852Settings();

// The projection of the sources onto the working relief from a script:
// the relief's steps as the subdivision, the Z offset off, the source kind
// given. CamError 1 when there is no source, no relief or the projection
// did not run. After a graphic source, PLayer1..15 of earlier runs go.
void ScriptProjectOntoRelief(char kind);
// The script steps (the shell's auto-sequence services): true when the
// step is in the program; CamError 1 stops the script.
bool ScriptProjectLayersOntoRelief(i16 mode);  // 1 corrected paths, 0 the current layer
bool ScriptNormalProjection();
bool ScriptGatherResults();
bool ScriptExportResults();

}  // namespace quor
