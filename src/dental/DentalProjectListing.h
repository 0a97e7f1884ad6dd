// Two reports on the dental project for the user: the listing of the blank,
// the scaling and every object (QDObjekt.TXT, lines ending in CR LF), and
// the short summary of the blank and the job file.
#pragma once

#include <string>

#include "dental/DentalProject.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kProjectListingFile = "QDObjekt.TXT";

// Message texts of the reports.
constexpr i16 kMsgScaling = 712;
constexpr i16 kMsgRotation = 1000;
constexpr i16 kMsgObjectSize = 13400;  // "Size" (1934 holds another text)
constexpr i16 kMsgProjectListing = 2327;
constexpr i16 kMsgNoJobParams = 31020;  // the summary's parameter file when none is set
constexpr i16 kMsgBlankThicknessLabel = 3644;
constexpr i16 kMsgTriangles = 3645;
constexpr i16 kMsgNotScaled = 3646;
constexpr i16 kMsgScaled = 3647;
// The labels of an object's lines: its number, position and the three parts.
constexpr i16 kMsgListingObject = 32137, kMsgListingPosition = 32138, kMsgListingCrown = 32139,
              kMsgListingConnectors = 32140, kMsgListingMargin = 32141;

// " = " and the text of the scaling switch: 1 not scaled, 0 and 2 scaled,
// nothing for other values.
std::string ScaleModeText(i16 mode);
// The listing of a project table as the file holds it.
std::string ProjectListingText(const TDentalProjectTable& table);
// Three lines joined by CR LF: thickness, scaling, the job file's name
// (from record 75 as stored).
std::string ProjectSummaryText();
// The size lines of the object size report: the size caption and a colon,
// then "X=", "Y=", "Z=" with the extent's widths, CR LF between lines.
std::string ObjectSizeText(const TExtent3D& extent);

}  // namespace quor
