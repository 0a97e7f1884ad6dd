// The tool-length probing set-up (machine window command 3214): seven steps,
// each a box with next, back and cancel, that set the reference tool, the
// probing mode, the position and switching height of the fixed tool-length
// probe and the first fixture zero. The setup copy is written to record 22
// at the end, also after a cancel: what was set before it stays.
#pragma once

#include <string>

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

enum : i16 {
    kMsgWizardMachineError = 43,
    kMsgWizardBack = 604,
    kMsgWizardCancel = 1566,
    kMsgWizardNext = 1567,
    kMsgWizardWrongType1 = 1604,
    kMsgWizardWrongType2 = 1605,
    kMsgWizardReferenceTitle = 1568,
    kMsgWizardStationLabel = 934,
    kMsgWizardLengthLabel = 943,
    kMsgWizardLengthTooShort = 1573,
    kMsgWizardModeTitle = 1574,
    kMsgWizardModeLabel = 933,
    kMsgWizardModeFirst = 1579,  // 1579..1581: modes 1..3
    kMsgWizardHeightTitle = 1592,
    kMsgWizardHeightLabel = 941,
    kMsgWizardShortZTitle = 1926,
    kMsgWizardShortZ1 = 1927,
    kMsgWizardShortZ2 = 1928,
    kMsgWizardLift = 100,
    kMsgWizardNoLift = 101,
    kMsgWizardResult1 = 2152,
    kMsgWizardResult2 = 2153,
    kMsgWizardResult3 = 2150,
    kMsgWizardZeroCaption = 1597,
    kMsgWizardDone1 = 1601,
};

// The picture of the reference tool dialog (icon library).
constexpr const char* kWizardReferencePicture = "WERKZEUGANTAST";
// The flag word of a short Z axis: the jogs lift to the park position
// before the pause and after the resume.
constexpr i16 kWizardShortZFlag = 128;
// Below this Z travel (mm, as stored) the short Z axis question is asked.
constexpr f32 kWizardShortZTravel = 150.0f;

// The box of a step (1..6) for the setup: caption and lines joined by CR LF.
struct TWizardStepBox {
    std::string caption;
    std::string text;
};
TWizardStepBox ToolProbeStepBox(int step, const TMachineSetup& s);
// The result box of step 5 for the height now in the setup.
TWizardStepBox ToolProbeResultBox(const TMachineSetup& s);
// The three captions of the step boxes (next, back, cancel) and of the
// short Z axis question (lift, no lift, cancel).
std::string ToolProbeButtonCaption(int k);
std::string ShortZButtonCaption(int k);

// Runs the wizard on the setup (machine types 0 and 2 only).
void ToolProbeWizard(TMachineSetup& setup);

}  // namespace quor
