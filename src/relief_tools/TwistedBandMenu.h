// The twisted band's side menu and its form chooser: the form and its two
// factors, the twist angle, the resolution, the base and target heights;
// the object stored as DREHBA (op -957), started by item 9 of the pattern
// menu and re-applied on rebuilds.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_tools/TwistedBand.h"

namespace quor {

// The help tip while the band's contours are picked.
constexpr i16 kTwistedBandHint = 1826;
// Entries of the side menu (1-based).
constexpr i16 kBandEntryForm = 1, kBandEntryTwist = 2, kBandEntryResolution = 3, kBandEntryBase = 4,
              kBandEntryTarget = 5, kBandEntryMode = 6, kBandEntryPreview = 7, kBandEntryApply = 8;
// Entries of the form chooser.
constexpr i16 kBandPickNext = 1, kBandPickPrevious = 2, kBandPickFactorX = 3, kBandPickFactorY = 4, kBandPickOk = 5;
// Texts: the title, the captions, the stepper titles ("Drehwinkel",
// "Zielhöhe"; the resolution's is its caption 298), the chooser's.
constexpr i16 kMsgBandTitle = 4253, kMsgBandForm = 3463, kMsgBandTwist = 1000, kMsgBandResolution = 298,
              kMsgBandBase = 1969, kMsgBandTarget = 4248, kMsgBandTwistStepper = 29803,
              kMsgBandTargetStepper = 29804, kMsgBandPicker = 3458, kMsgBandNext = 3459, kMsgBandPrevious = 3460,
              kMsgBandFactorX = 29801, kMsgBandFactorY = 29802, kMsgBandOk = 787;

TTwistedBandParams BandParamsOf(const TReliefToolValues& v);
void BandToolValues(const TTwistedBandParams& p, TReliefToolValues& v);
// ReadDREHBAObject / WriteDREHBAObject: the object line of the values (the
// reader's defaults without a line: resolution 1; values made safe).
void ReadDREHBAObject(i32 n, TReliefToolValues& v);
bool WriteDREHBAObject(const std::string& file, const TReliefToolValues& v);

// The preview picture of form n: "FUP" + n + 5 in three digits + ".GIF",
// form 0 showing picture 41.
std::string BandFormPicture(i32 form);
// The form chooser: next and previous form (0..17), the two factors;
// Esc leaves the three values unchanged, OK writes them back.
void ChooseBandForm(i16& formNumber, f32& factorX, f32& factorY);

// The band of the selection into the working relief with the combine mode;
// twist in radians per mm.
void GenerateTwistedBand(i16 formNumber, TCombineMode mode, u8 flag, f32 factorX, f32 factorY, f32 twist,
                         f32 resolution, f32 baseHeight, f32 targetHeight);

const TReliefToolDescriptor& TwistedBandTool();
// ReliefToolTwistedBand: flag 1 new, 0 re-edit of the object of the selection.
void ReliefToolTwistedBand(u8 flag);
void ReapplyTwistedBandObject(i32 n);

}  // namespace quor
