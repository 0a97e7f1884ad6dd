/*
 * Builds text listings of layers, layer files and job tools as vectors of lines, with lengths and
 * times estimated from the records and the tools' feeds. LayerListingLines goes through the files
 * of the layers, while FileStatisticsLines cuts one file into sections at its layer markers. Both
 * use the same helpers for counts, extent and tools, and gather the times in one ListingTotals for
 * the closing sum. The option flags choose which lines appear, but times enter the totals even
 * when their lines are switched off. JobToolListingLines takes no options and lists tools without
 * times; WriteListingFile puts finished lines into a file.
 */
#include "commands/LayerListing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/RecordBlocks.h"
#include "drawing/VectorExtents.h"
#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/base/SmallHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/ToolLibrary.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// Records per read. BlockRead takes its count as u16 and the loop over a block counts in u16 too,
// so this must stay below 65536.
constexpr i32 kListingBlock = 5000;
// Assumed for all travel, as no tool value is used for it: 2500 mm of travel take 25 s.
constexpr f64 kListingRapidSpeed = 100.0;  // mm/s
// Bounds in mm/s for the speeds the estimate divides by; the lower one, equal to 0.006 m/min,
// keeps a feed of zero from becoming a division by zero.
constexpr f64 kListingMinSpeed = 0.1, kListingMaxSpeed = 10000.0;
constexpr f64 kListingMaxPlunge = 999.999;

constexpr i16 kMsgListLimits = 27300, kMsgListLayer = 1511, kMsgListWithZ = 1773, kMsgListFlat = 1774,
              kMsgListTextsOnly = 1775, kMsgListEmpty = 1776, kMsgListMin = 1777, kMsgListMax = 1778,
              kMsgListSize = 1779, kMsgListRecords = 1780, kMsgListTextLines = 1781, kMsgListLayerTool = 1782,
              kMsgListGrandTotal = 1783, kMsgListContours = 1812, kMsgListCharacters = 1851,
              kMsgListZRange = 2895, kMsgListToolName = 127, kMsgListBlockTool = 1771, kMsgListLayerSum = 1772,
              kMsgListCut = 1768, kMsgListTravel = 1769, kMsgListTotal = 1770, kMsgListDocument = 3345,
              kMsgListNote = 2824, kMsgListTools = 1683, kMsgListToolNo = 501;
// The tool data labels 1757 .. 1767 in order.
constexpr i16 kMsgListToolData = 1757;

const std::string kListingRule(61, '-');

// The tool lines of the job tool listing, in the order of the values.
constexpr const char* kJobToolLabels[] = {
    "    Schaftradius     [mm]: ", "    Spitzenradius    [mm]: ", "    Winkel            [\xB0]: ",
    "    Kugelradius      [mm]: ", "    Eintauchtiefe    [mm]: ", "    Flugh\xF6he         [mm]: ",
    "    Vorschub XY   [m/min]: ", "    EintauchvorsZ [m/min]: ", "    Spindeldrehz. [U/min]: ",
    "    Werkzeugstandweg [mm]: ", "    Wechselstation       : "};

std::string ListingMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

// Right-aligned decimal text (a wider number stays whole).
std::string LayerListInt(i64 v, int width) {
    std::string s = std::to_string(v);
    // The test keeps the count of blanks from going negative and wrapping to a huge size. With
    // width 3, 7 becomes two blanks and the digit, while 1234 stays as it is.
    if (int(s.size()) < width) s.insert(0, std::size_t(width - int(s.size())), ' ');
    return s;
}

// Padded with blanks or cut to n characters.
std::string ListingFit(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string LayerListTrim(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    // Text of blanks alone has no first character to start from; substr would throw on npos.
    if (a == std::string::npos) return std::string();
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string ListingToolName(const TToolRecord& tool) {
    std::string name = tool.Nam.Str();
    // The cut at the first zero byte comes before the trimming, so that blanks in front of that
    // byte become trailing ones and go too.
    const std::size_t nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    // Path headers keep the name in blank-padded halves.
    while (!name.empty() && name.back() == ' ') name.pop_back();
    DosStrToAnsi(name);
    return name;
}

// A feed in m/min as mm/s within the limits; NaN takes the lower limit.
f64 ListingSpeed(f32 metresPerMinute) {
    // 1 m/min is 1000 mm in 60 s, hence the division by 0.06: 1.2 m/min gives 20 mm/s.
    const f64 v = f64(metresPerMinute) / 0.06;
    if (!(v >= kListingMinSpeed)) return kListingMinSpeed;
    return v > kListingMaxSpeed ? kListingMaxSpeed : v;
}

bool ListingFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y); }

// What one pass over a layer file finds.
struct TLayerScan {
    // The kinds 11, 10, 10, 11, 11, 12 make two contours: the move followed by another move does
    // not count.
    i32 contours = 0;      // moves directly followed by a line or a 3D point
    bool points3D = false;  // kind-12 records
    bool pathHeaders = false;
};

TLayerScan ScanListedLayer(const std::string& file) {
    TLayerScan s;
    // Lives outside the callback, so a move that ends one block still pairs with the line that
    // starts the next.
    u8 previous = 0;
    ReadRecordBlocks(file, kListingBlock, 0, [&s, &previous](const TVectorRecord* r, i32 n) {
        for (i32 i = 0; i < n; ++i) {
            const u8 k = r[i].kind;
            if (previous == 11 && (k == 10 || k == 12)) ++s.contours;
            if (k == 12) s.points3D = true;
            if (k >= 150 && k <= 157) s.pathHeaders = true;
            previous = k;
        }
        return true;
    });
    return s;
}

// Cut, travel and their sum, each as a length in mm with its time. The prefix indents the lines
// inside a layer; the grand totals pass an empty one.
void AddTimeLines(std::vector<std::string>& out, const std::string& prefix, const ListingTotals& t) {
    const std::string zeit = " mm   Zeit: ";
    out.push_back(prefix + "  " + ListingMsg(kMsgListCut) + " " + FormatReal(10, 3, t.cutLength) + zeit +
                  FormatDuration(t.machiningTime));
    out.push_back(prefix + "  " + ListingMsg(kMsgListTravel) + " " + FormatReal(10, 3, t.travelLength) + zeit +
                  FormatDuration(t.travelTime));
    out.push_back(prefix + "  " + ListingMsg(kMsgListTotal) + " " +
                  FormatReal(10, 3, t.cutLength + t.travelLength) + zeit +
                  FormatDuration(t.machiningTime + t.travelTime));
}

void AddToolLines(std::vector<std::string>& out, const ListingOptions& o, const std::string& caption,
                  const TToolRecord& tool) {
    // Notes whether a line came out, so that with both options off no stray empty line is added.
    bool any = false;
    if (o.On(kListToolName)) {
        out.push_back("  " + ListingFit(caption, 20) + "   \"" + ListingFit(ListingToolName(tool), 20) + "\"");
        any = true;
    }
    if (o.On(kListToolData)) {
        auto line = [&out](int k, const std::string& value, const char* unit) {
            out.push_back("    " + ListingMsg(i16(kMsgListToolData + k)) + value + unit);
        };
        line(0, FormatReal(8, 3, tool.SnR), " mm");
        line(1, FormatReal(8, 3, tool.FrS), " mm");
        line(2, FormatReal(8, 3, tool.FWi), " \xB0");
        if (tool.FrK > 0) line(3, FormatReal(8, 3, tool.FrK), " mm");
        line(4, FormatReal(8, 3, tool.FEt), " mm");
        line(5, FormatReal(8, 3, tool.Off), " mm");
        line(6, FormatReal(8, 3, tool.VXY), " m/min");
        line(7, FormatReal(8, 3, tool.EVZ), " m/min");
        line(8, FormatReal(8, 0, tool.Spd), " U/min");
        if (tool.StZ > 0) line(9, FormatReal(8, 0, tool.StZ), " mm");
        line(10, FormatReal(8, 0, f32(tool.WSt)), "");
        any = true;
    }
    if (any) out.emplace_back();
}

ListingTotals EstimateForTool(const std::string& file, i32 first, i32 end, const TToolRecord& tool) {
    // FEt is the plunge depth, VXY the feed and EVZ the plunge feed. All three are plain numbers
    // of one type, so the compiler would not notice a swap.
    return EstimateMachiningTime(file, first, end, tool.FEt, tool.VXY, tool.EVZ);
}

// The tools of the path blocks whose headers (kind-150 records) lie at
// positions[from .. to - 1]; each block runs up to the next header or end.
// The blocks' times are added to the totals.
void AddPathBlockTools(std::vector<std::string>& out, const ListingOptions& o, const std::string& file,
                       const TToolTable& tools, const std::array<i32, kToolSlots>& positions, int from, int to,
                       i32 end, ListingTotals& totals) {
    ListingTotals layer;
    for (int j = from; j < to; ++j) {
        AddToolLines(out, o, ListingMsg(kMsgListBlockTool), tools.slots[std::size_t(j)]);
        // The last block of the range ends at end and not at a header beyond it. Headers at 0, 400
        // and 900 with end 1200 give the blocks 0-399, 400-899 and 900-1199.
        const i32 blockEnd = j + 1 < to ? positions[std::size_t(j + 1)] : end;
        const ListingTotals t =
            EstimateForTool(file, positions[std::size_t(j)], blockEnd, tools.slots[std::size_t(j)]);
        if (o.On(kListTimes)) AddTimeLines(out, "  ", t);
        out.emplace_back();
        layer.Add(t);
    }
    // With a single block the sum would only repeat that block's own times. The caller's totals
    // get the times in either case.
    if (to - from > 1 && o.On(kListTimes)) {
        out.push_back("  " + ListingMsg(kMsgListLayerSum));
        AddTimeLines(out, "  ", layer);
    }
    totals.Add(layer);
}

// The tool section of a layer; its times are added to the totals.
void AddLayerTools(std::vector<std::string>& out, const ListingOptions& o, int n, const std::string& file,
                   i32 records, bool pathHeaders, ListingTotals& totals) {
    // Path headers bring their own tools, block by block, so the tool assigned to layer n is not
    // consulted and the file is not timed a second time.
    if (pathHeaders) {
        const auto tools = std::make_unique<TToolTable>();
        std::array<i32, kToolSlots> positions{};
        int count = 0;
        ReadPathFileToolsByName(file, *tools, positions, count);
        AddPathBlockTools(out, o, file, *tools, positions, 0, count, records, totals);
        return;
    }
    TToolRecord tool;
    GetTool(tool, n);
    // Only a tool without missing fields under this mask gets the full lines; otherwise its name
    // alone is listed, if that is not blank.
    if (ToolMissingFieldsOf(tool, 31) == 0) {
        AddToolLines(out, o, ListingMsg(kMsgListLayerTool), tool);
    } else if (o.On(kListToolName)) {
        const std::string name = ListingToolName(tool);
        if (!LayerListTrim(name).empty()) out.push_back("  " + ListingMsg(kMsgListToolName) + "    \"" + name + "\"");
    }
    // Done even for an incomplete tool. Feeds of zero then run at the lower speed limit, so 100 mm
    // of cut count as 1000 s. A layer with texts only has no records and adds nothing.
    const ListingTotals t = EstimateForTool(file, 0, records, tool);
    if (o.On(kListTimes)) AddTimeLines(out, "  ", t);
    totals.Add(t);
}

std::string ListingLayerLine(int n, i16 label) {
    return ListingMsg(kMsgListLayer) + LayerListInt(n, 3) + "    " + ListingMsg(label);
}

std::string ListingXY(i16 label, f32 x, f32 y) {
    return "  " + ListingMsg(label) + " x=" + FormatReal(9, 3, x) + "   y=" + FormatReal(9, 3, y);
}

// The callers fill this with brace lists in field order, so moving a field would silently change
// what they pass.
struct TSectionCounts {
    i32 records = 0, lines = 0, characters = 0;
    bool texts = false;  // text lines and characters are counted
};

// What a layer or a section of a file holds: its extent (when measured)
// with the z range, the contour, record, text-line and character counts,
// then an empty line.
void AddSectionLines(std::vector<std::string>& out, const ListingOptions& o, const TExtent3D* e,
                     const TLayerScan& scan, const TSectionCounts& c) {
    // The extent may be null when the caller did not measure, so each use of it sits behind a
    // test.
    const f32 zRange = e ? e->max.value - e->min.value : 0.0f;
    if (e && o.On(kListExtent)) {
        auto xyz = [&out](i16 label, f32 x, f32 y, f32 z) {
            out.push_back(ListingXY(label, x, y) + "   z=" + FormatReal(9, 3, z));
        };
        xyz(kMsgListMin, e->min.x, e->min.y, e->min.value);
        xyz(kMsgListMax, e->max.x, e->max.y, e->max.value);
        xyz(kMsgListSize, e->max.x - e->min.x, e->max.y - e->min.y, zRange);
    }
    if (o.On(kListContours)) out.push_back("  " + ListingMsg(kMsgListContours) + LayerListInt(scan.contours, 9));
    if (o.On(kListRecords)) out.push_back("  " + ListingMsg(kMsgListRecords) + LayerListInt(c.records, 9));
    if (c.texts && o.On(kListTextLines)) out.push_back("  " + ListingMsg(kMsgListTextLines) + LayerListInt(c.lines, 9));
    if (c.texts && o.On(kListCharacters) && c.lines > 0)
        out.push_back("  " + ListingMsg(kMsgListCharacters) + LayerListInt(c.characters, 9));
    if (scan.points3D && c.records > 0)
        out.push_back("  " + ListingMsg(kMsgListZRange) + " " + FormatReal(8, 3, zRange) + " mm");
    out.emplace_back();
}

// The heading of the contents listings: title, date and time, the layout
// limits with option 0, a rule.
void AddListingHeading(std::vector<std::string>& out, const ListingOptions& o, const TListingHeading& heading) {
    out.push_back(heading.title + " - [" + heading.document + "]");
    out.push_back(heading.date + heading.time);
    out.emplace_back();
    out.push_back(ListingMsg(kMsgListLimits));
    if (o.On(kListLayoutLimits)) {
        const TExtent2D& l = LayoutLimits;
        out.push_back(ListingXY(kMsgListMin, l.min.x, l.min.y));
        out.push_back(ListingXY(kMsgListMax, l.max.x, l.max.y));
        out.push_back(ListingXY(kMsgListSize, l.max.x - l.min.x, l.max.y - l.min.y));
    }
    out.push_back(kListingRule);
    out.emplace_back();
}

void AddGrandTotals(std::vector<std::string>& out, const ListingOptions& o, const ListingTotals& totals) {
    if (!o.On(kListGrandTotals)) return;
    out.push_back(ListingMsg(kMsgListGrandTotal));
    AddTimeLines(out, "", totals);
}

}  // namespace

ListingOptions ReadListingOptions() {
    ListingOptions o;
    // Reading and writing use the same record number and the same length; a changed flag count has
    // to reach both, and the flags keep their places in the record.
    ReadParamRecord(kListingOptionsRecord, o.flags.data(), kListingFlagCount);
    return o;
}

void WriteListingOptions(const ListingOptions& options) {
    WriteParamRecord(kListingOptionsRecord, options.flags.data(), kListingFlagCount);
}

// Walks the records first .. end - 1 and adds the distance from the previous point to cut or
// travel, judged by the kind of the record that ends the step. A file that is not there or an
// empty range gives zero for all four results.
void EstimateMachiningTime(const std::string& file, i32 first, i32 end, f32& travelTime, f32& machiningTime,
                           f32& travelLength, f32& cutLength, f32 plungeDepth, f32 feed, f32 plungeFeed) {
    const f64 vz = ListingSpeed(plungeFeed), vf = ListingSpeed(feed);
    f64 depth = plungeDepth;
    // Written as a negated test so that NaN counts as no plunge, like a negative depth.
    if (!(depth >= 0)) depth = 0;
    if (depth > kListingMaxPlunge) depth = kListingMaxPlunge;
    // Summed in double precision, because many short steps added to a large f32 would lose digits;
    // the results are narrowed once at the end.
    f64 cut = 0, plunge = 0, travel = 0;
    bool havePrevious = false;
    TVectorRecord prev{};
    if (first < 0) first = 0;
    TFile f;
    if (end > first && FileExistsStr(file)) {
        Assign(f, file);
        // Opened with the record size as the unit, so FileSize, Seek and BlockRead count in
        // records and match first and end.
        Reset(f, i32(sizeof(TVectorRecord)), 0);
    }
    if (f.IsOpen()) {
        // Straight to the first record: a layer of many path blocks is
        // timed block by block without reading its start again each time.
        end = std::min(end, FileSize(f));
        Seek(f, first);
        std::vector<TVectorRecord> buffer(kListingBlock);
        for (i32 at = first; at < end;) {
            u16 done = 0;
            BlockRead(f, buffer.data(), u16(std::min(kListingBlock, end - at)), done);
            // A read that delivers nothing would leave the position where it is and repeat
            // forever.
            if (done == 0) break;
            at += done;
            for (u16 i = 0; i < done; ++i) {
                const TVectorRecord& c = buffer[i];
                const u8 k = c.kind;
                // Other kinds are passed over without touching prev, so the distance is taken
                // across them from the last real point.
                if (k != 10 && k != 11 && k != 12 && k != 27) continue;
                // One NaN or infinite coordinate would spoil every sum after it, so such a record
                // is skipped and prev stays at the last good point.
                if (!ListingFinite(c) || (k == 12 && !std::isfinite(c.value))) continue;
                // The first point only sets the start: the way to it, from the block before or
                // from the origin, is not counted.
                if (havePrevious) {
                    const f64 dx = f64(c.x) - prev.x, dy = f64(c.y) - prev.y;
                    if (k == 10) {
                        // A move to (0, 0) and a line to (30, 40) give 50 mm; with a depth of 3
                        // the plunge adds 3 once, and further lines of the contour add none.
                        cut += std::sqrt(dx * dx + dy * dy);
                        if (prev.kind == 11 || prev.kind == 27) plunge += depth;
                    } else if (k == 12) {
                        // A predecessor that is not a 3D point stands at z 0, so the step down is
                        // part of the slanted length and no plunge depth is added. From a move at
                        // (0, 0) to the 3D point (3, 0, -4) it is 5 mm.
                        const f64 dz = f64(c.value) - (prev.kind == 12 ? f64(prev.value) : 0.0);
                        cut += std::sqrt(dx * dx + dy * dy + dz * dz);
                    } else {
                        // Kinds 11 and 27 both end a travel, measured in the plane only.
                        travel += std::sqrt(dx * dx + dy * dy);
                    }
                }
                prev = c;
                havePrevious = true;
            }
        }
        Close(f);
    }
    // Plunges run at their own speed but count into the cut length. With 50 mm at 20 mm/s and 3 mm
    // at 10 mm/s the time is 2.5 + 0.3 = 2.8 s and the length 53 mm.
    machiningTime = f32(cut / vf + plunge / vz);
    cutLength = f32(cut + plunge);
    travelLength = f32(travel);
    travelTime = f32(travel / kListingRapidSpeed);
}

ListingTotals EstimateMachiningTime(const std::string& file, i32 first, i32 end, f32 plungeDepth, f32 feed,
                                    f32 plungeFeed) {
    ListingTotals t;
    // The four results are references of one type, so their order matters: the travel value comes
    // first in each pair, times before lengths.
    EstimateMachiningTime(file, first, end, t.travelTime, t.machiningTime, t.travelLength, t.cutLength, plungeDepth,
                          feed, plungeFeed);
    return t;
}

std::string FormatDuration(f32 seconds) {
    f64 s = seconds;
    // NaN and negative times become 0. Together with the cap below, which also catches infinity,
    // this keeps the value inside the range of i64, outside which the conversion is undefined.
    if (!(s > 0)) s = 0;
    if (s > 3.6e12) s = 3.6e12;  // a hundred million hours: past any job, still a whole number
    // The conversion drops the fraction: 59.9 s are shown as 59.
    return SecondsToHms(i64(s));
}

std::vector<std::string> LayerListingLines(const ListingOptions& o, const TListingHeading& heading) {
    std::vector<std::string> out;
    AddListingHeading(out, o, heading);

    std::array<TTextLayerCount, kTextLayers> texts{};
    // Counted once for all layers before the loop, which then only looks the numbers up.
    CountTextPerLayer(texts.data());
    ListingTotals totals;
    // LayerCount is itself a valid layer number, hence the inclusive bound. Layers from
    // kTextLayers on have no entry in the text counts, which is why the look-ups below test n
    // first.
    for (int n = 0; n <= int(LayerCount) && n < kMaxLayers; ++n) {
        const std::string file = LayerTmpName(n);
        const i32 records = FileExistsWild(file) ? FileRecordCount(file) : 0;
        const i32 lines = n < kTextLayers ? texts[std::size_t(n)].lines : 0;
        const i32 chars = n < kTextLayers ? texts[std::size_t(n)].characters : 0;
        // A layer that holds only text lines is still listed; it takes an empty scan, since it has
        // no records to read.
        if (records <= 0 && lines <= 0) {
            if (o.On(kListEmptyLayers)) {
                out.push_back(ListingLayerLine(n, kMsgListEmpty));
                out.push_back(kListingRule);
                out.emplace_back();
            }
            continue;
        }
        const TLayerScan scan = records > 0 ? ScanListedLayer(file) : TLayerScan{};
        out.push_back(ListingLayerLine(n, scan.points3D ? kMsgListWithZ
                                          : records <= 0 ? kMsgListTextsOnly
                                                         : kMsgListFlat));
        TExtent3D e{};
        // With tool data on and the extent off, the min, max and size lines stay out, but the z
        // range line gets its measured value.
        const bool measured = o.On(kListExtent) || o.On(kListToolData);
        if (measured) FileExtent3D(file, true, e);
        AddSectionLines(out, o, measured ? &e : nullptr, scan, {records, lines, chars, true});
        AddLayerTools(out, o, n, file, records, scan.pathHeaders, totals);
        out.push_back(kListingRule);
        out.emplace_back();
    }
    AddGrandTotals(out, o, totals);
    return out;
}

std::vector<std::string> FileStatisticsLines(const std::string& file, const ListingOptions& o,
                                             const TListingHeading& heading) {
    std::vector<std::string> out;
    AddListingHeading(out, o, heading);
    // The whole file is held in memory because sections are found by record index, the same index
    // the block positions are compared with below.
    std::vector<TVectorRecord> recs;
    if (FileExistsStr(file))
        ReadRecordBlocks(file, kListingBlock, 0, [&recs](const TVectorRecord* r, i32 n) {
            recs.insert(recs.end(), r, r + n);
            return true;
        });
    const auto tools = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int blocks = 0;
    if (!recs.empty()) ReadPathFileToolsByName(file, *tools, positions, blocks);
    ListingTotals totals;
    // Sections: what comes before the first layer marker (kind 128), then
    // one per marker, named by the marker's layer.
    const i32 total = i32(recs.size());
    // Each round moves on by at least one record: a marker is stepped over, and an unmarked
    // section starts with a record that is no marker. The kinds 11, 10, 128, 11, 10 give the
    // sections 0-1 and 3-4.
    for (i32 first = 0; first < total;) {
        const bool marked = recs[std::size_t(first)].kind == 128;
        const i32 from = marked ? first + 1 : first;
        i32 end = from;
        while (end < total && recs[std::size_t(end)].kind != 128) ++end;
        // The marker carries its layer number in x, a floating-point field, so it is rounded
        // rather than truncated. The part before the first marker goes under the file's name.
        const std::string name = marked ? ListingMsg(kMsgListLayer) +
                                              LayerListInt(i64(std::lround(recs[std::size_t(first)].x)), 3)
                                        : file;
        // Set before the continue below; otherwise an empty section that is not listed would be
        // visited forever.
        first = end;
        if (end == from && !o.On(kListEmptyLayers)) continue;
        TLayerScan scan;
        TExtent3D e;
        InitExtent3D(e);
        u8 previous = 0;
        // Applies the same contour and kind tests as ScanListedLayer, here on records in memory
        // and with the extent grown in the same pass. A change to one has to be made in the other,
        // or the two listings will count differently.
        for (i32 i = from; i < end; ++i) {
            const TVectorRecord& r = recs[std::size_t(i)];
            if (previous == 11 && (r.kind == 10 || r.kind == 12)) ++scan.contours;
            if (r.kind == 12) scan.points3D = true;
            if (r.kind >= 150 && r.kind <= 157) scan.pathHeaders = true;
            GrowExtent3D(r, e);
            previous = r.kind;
        }
        out.push_back(name + "    " +
                      ListingMsg(end == from       ? kMsgListEmpty
                                 : scan.points3D ? kMsgListWithZ
                                                 : kMsgListFlat));
        if (end > from) {
            const bool measured = o.On(kListExtent) || o.On(kListToolData);
            // A section of a file has no text lines of its own, so the last field switches the
            // text counts off.
            AddSectionLines(out, o, measured ? &e : nullptr, scan, {end - from, 0, 0, false});
            // The path blocks whose headers lie in the section.
            int j0 = 0;
            while (j0 < blocks && positions[std::size_t(j0)] < from) ++j0;
            // The slots j0 .. j1 - 1 belong to the section, provided the positions rise. With
            // headers at 3, 40 and 90, a section from 30 to 80 takes only slot 1, and that block
            // ends at 80.
            int j1 = j0;
            while (j1 < blocks && positions[std::size_t(j1)] < end) ++j1;
            AddPathBlockTools(out, o, file, *tools, positions, j0, j1, end, totals);
        }
        out.push_back(kListingRule);
        out.emplace_back();
    }
    AddGrandTotals(out, o, totals);
    return out;
}

std::vector<std::string> JobToolListingLines(const std::string& jobFile, const TListingHeading& heading) {
    std::vector<std::string> out;
    out.push_back(heading.title);
    out.push_back(heading.version);
    out.push_back(heading.date + heading.time);
    out.emplace_back();
    // Captions are fitted to 20 characters so that the values start in one column; further note
    // lines get 20 blanks for the same reason.
    out.push_back(ListingFit(ListingMsg(kMsgListDocument) + ":", 20) + heading.document);
    const TExtent2D& l = LayoutLimits;
    out.push_back(ListingFit(ListingMsg(kMsgListLimits) + ":", 20) + "X0=" + StrReal(l.min.x, 0, 3) + "mm" +
                  "  Y0=" + StrReal(l.min.y, 0, 3) + "mm" + "  X1=" + StrReal(l.max.x, 0, 3) + "mm" +
                  "  Y1=" + StrReal(l.max.y, 0, 3) + "mm");
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    out.push_back(ListingFit(ListingMsg(kMsgListNote), 20) + header.FileNote[0].Str());
    // The first note line is printed even when empty. The others follow up to the first empty one,
    // so text after a gap does not appear.
    for (int k = 1; k < 4 && !header.FileNote[k].Str().empty(); ++k)
        out.push_back(std::string(20, ' ') + header.FileNote[k].Str());
    out.emplace_back();
    out.push_back(ListingMsg(kMsgListTools) + ":");

    const auto tools = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    ReadPathFileToolsByName(jobFile, *tools, positions, count);
    for (int i = 0; i < count; ++i) {
        const TToolRecord& t = tools->slots[std::size_t(i)];
        out.push_back("  " + ListingMsg(kMsgListToolNo) + " " + std::to_string(i));
        out.push_back("    " + ListingFit(ListingMsg(kMsgListToolName), 27) + ListingToolName(t));
        // Must keep the order of kJobToolLabels and not outgrow it: the loop runs over these
        // values and uses the same index for the label. Unlike in AddToolLines, zero values are
        // printed too.
        const f32 values[] = {t.SnR, t.FrS, t.FWi, t.FrK, t.FEt, t.Off, t.VXY, t.EVZ, t.Spd, t.StZ, f32(t.WSt)};
        for (std::size_t k = 0; k < std::size(values); ++k)
            out.push_back(std::string(kJobToolLabels[k]) + FormatReal(8, 3, values[k]));
        out.emplace_back();
    }
    return out;
}

bool WriteListingFile(const std::string& name, const std::vector<std::string>& lines) {
    TTextFile f;
    Assign(f, name);
    RewriteT(f);
    if (!f.IsOpen()) return false;
    for (const std::string& s : lines) sys::WriteLn(f, s);
    // Asked before Close, so the answer covers the writes and the file is closed whether or not
    // they worked. After a failed write the file may be left incomplete.
    const bool ok = CheckIOResult() == 0;
    Close(f);
    return ok;
}

}  // namespace quor
