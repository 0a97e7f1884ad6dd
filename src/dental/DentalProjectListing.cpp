/*
 * Turns a project table, or the loaded project together with the stored job record, into report
 * text handed back as one string. The line helpers return their text without a line end, and the
 * report functions add CR LF where lines meet. The listing works only from the table passed in,
 * while the summary takes the global project table and reads the job record itself.
 */
#include "dental/DentalProjectListing.h"

#include <cstdlib>
#include <string>

#include "dental/DentalJobRecord.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

constexpr const char* kListingLineEnd = "\r\n";
constexpr f64 kRadiansPerDegree = 0.0174532925199433;
// A name line is cut after this many characters of its name.
constexpr std::size_t kNameColumns = 77;

// The length goes on negated, so callers here give plain positive numbers; NameLine calls
// MessageText directly because its label has to fill its columns.
std::string Label(i16 n, i16 length) { return MessageText(n, i16(-length)); }

std::string ThicknessLine(const TDentalProjectHeader& h) {
    const f32 thickness = h.MATZ;
    return Label(kMsgBlankThicknessLabel, 16) + " =" + FormatReal(7, 3, thickness);
}

// "  ", the part's label filling 13 columns, "= " and the name.
std::string NameLine(i16 label, const ShortString<60>& name) {
    return "  " + MessageText(label, 13) + "= " + name.Str().substr(0, kNameColumns);
}

// The counts are corner records, three to a triangle: 36 records are listed as 12, and a remainder
// of one or two is dropped by the integer division.
std::string CountLine(i32 records) {
    return "  " + Label(kMsgTriangles, 16) + "  = " + std::to_string(records / 3);
}

}  // namespace

std::string ScaleModeText(i16 mode) {
    if (mode == 1) return " = " + MessageText(kMsgNotScaled, -39);
    if (mode == 0 || mode == 2) return " = " + MessageText(kMsgScaled, -39);
    return std::string();
}

std::string ProjectListingText(const TDentalProjectTable& table) {
    const TDentalProjectHeader& h = table.header;
    std::string s = Label(kMsgProjectListing, 20) + kListingLineEnd;
    s += "Blank #" + std::to_string(i32(h.BLANKNR)) + "      " + kListingLineEnd;
    s += ThicknessLine(h) + kListingLineEnd;
    const i16 mode = h.MATSKAR;
    if (mode == 1) {
        s += Label(kMsgScaling, 16) + " " + ScaleModeText(1) + kListingLineEnd;
    } else {
        // Every mode except 1 lists the three factors, so a value outside 0 to 2 still shows them,
        // after an empty mode text.
        const f32 x = h.MATSKAX, y = h.MATSKAY, z = h.MATSKAZ;
        s += Label(kMsgScaling, 16) + " " + ScaleModeText(mode) + " (X=" + FormatReal(0, 3, x) + " Y=" +
             FormatReal(0, 3, y) + " Z=" + FormatReal(0, 3, z) + ")" + kListingLineEnd;
    }
    for (i32 n = 1; n <= table.Count(); ++n) {
        // The user sees object numbers from 1, while the array counts from 0.
        const TDentalObject& o = table.objects[std::size_t(n - 1)];
        const f32 px = o.position.x, py = o.position.y;
        // Angles are held in radians, the one about z in the value member; dividing by
        // kRadiansPerDegree gives degrees, so 1.5708 is printed as 90.000.
        const f64 ax = o.orientation.x, ay = o.orientation.y, az = o.orientation.value;
        const f32 sx = o.extent.max.x - o.extent.min.x, sy = o.extent.max.y - o.extent.min.y;
        s += kListingLineEnd;
        s += Label(kMsgListingObject, 39) + ": " + std::to_string(n) + kListingLineEnd;
        s += MessageText(kMsgListingPosition, 15) + "X=" + FormatReal(8, 3, px) + "  Y=" + FormatReal(8, 3, py) + kListingLineEnd;
        s += Label(kMsgRotation, 20) + " X=" + FormatReal(8, 3, f32(ax / kRadiansPerDegree)) + "  Y=" +
             FormatReal(8, 3, f32(ay / kRadiansPerDegree)) + "  Z=" + FormatReal(8, 3, f32(az / kRadiansPerDegree)) +
             kListingLineEnd;
        s += NameLine(kMsgListingCrown, o.crownName) + kListingLineEnd;
        s += "  " + Label(kMsgObjectSize, 10) + "  = X=" + FormatReal(8, 3, sx) + "  Y=" + FormatReal(8, 3, sy) + kListingLineEnd;
        s += CountLine(o.crownCount) + kListingLineEnd;
        s += NameLine(kMsgListingConnectors, o.connectorName) + kListingLineEnd;
        s += CountLine(o.connectorCount) + kListingLineEnd;
        s += NameLine(kMsgListingMargin, o.marginName) + kListingLineEnd;
        s += CountLine(o.marginCount) + kListingLineEnd;
    }
    return s;
}

std::string ProjectSummaryText() {
    TDentalJobParams job;
    ReadDentalJobRecord(job);
    // With no project loaded a default header takes its place, so the thickness and scaling lines
    // are still written.
    const TDentalProjectHeader h = DentalProjectTable ? DentalProjectTable->header : TDentalProjectHeader{};
    std::string s = ThicknessLine(h) + kListingLineEnd;
    s += Label(kMsgScaling, 16) + " " + ScaleModeText(h.MATSKAR) + kListingLineEnd;
    const std::string name = job.PATNAME.Str();
    s += "Param = " + (name.empty() ? MessageText(kMsgNoJobParams, -39) : FileNameNoExt(name));
    return s;
}

std::string ObjectSizeText(const TExtent3D& extent) {
    const f32 x = extent.max.x - extent.min.x, y = extent.max.y - extent.min.y;
    const f32 z = extent.max.value - extent.min.value;
    return MessageText(kMsgObjectSize, -39) + ":" + kListingLineEnd + "X=" + FormatReal(8, 3, x) + kListingLineEnd +
           "Y=" + FormatReal(8, 3, y) + kListingLineEnd + "Z=" + FormatReal(8, 3, z);
}

}  // namespace quor
