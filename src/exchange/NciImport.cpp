/*
 * Parses NCI text as pairs of a code line and a parameter line and builds vector records from
 * them. ReadNciText runs one TNciReader over the text: Run finds the code lines, Dispatch takes
 * the parameter line and either updates the tool values or calls Move or Arc, and both send their
 * points through WriteNciRecord. In mode 2 the result is bare contour records; in other modes each
 * tool change opens a path block, whose header is completed when the block is closed. Lines that
 * cannot be used leave a notice and reading goes on.
 */
#include "exchange/NciImport.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

// For this type alone the tool value lines also give a second width, a corner radius and an angle.
constexpr f64 kNciToolType12 = 12.0;

enum class NciAction : u8 {
    kRapid,
    kFeed,
    kArcCw,
    kArcCcw,
    kToolChange,
    kToolGeometry,
    kVersion,
    kToolName,
    kToolNameMore,
    kToolValues,
    kToolTip,
    // Skipped and unknown codes both use up their parameter line; an unknown one also leaves a
    // notice.
    kSkip,
    kUnknown
};

struct TNciCodeRow {
    std::string_view code;
    NciAction action;
};

constexpr std::array<TNciCodeRow, 22> kNciCodes = {{
    {"0", NciAction::kRapid},          {"1", NciAction::kFeed},          {"2", NciAction::kArcCw},
    {"3", NciAction::kArcCcw},         {"1001", NciAction::kToolChange}, {"1002", NciAction::kToolChange},
    {"1003", NciAction::kSkip},        {"1011", NciAction::kSkip},       {"1012", NciAction::kSkip},
    {"1013", NciAction::kToolGeometry}, {"1050", NciAction::kVersion},   {"20001", NciAction::kToolName},
    {"20002", NciAction::kToolNameMore}, {"20003", NciAction::kToolNameMore}, {"20004", NciAction::kToolValues},
    {"20006", NciAction::kToolTip},    {"1000", NciAction::kSkip},       {"1014", NciAction::kSkip},
    {"1016", NciAction::kSkip},        {"1017", NciAction::kSkip},       {"1020", NciAction::kSkip},
    {"1025", NciAction::kSkip},
}};

// The whole rest of the line has to match, so "1" is not found in "1001".
NciAction NciLookUp(std::string_view code) {
    if (code == "20007") return NciAction::kSkip;
    for (const TNciCodeRow& row : kNciCodes)
        if (row.code == code) return row.action;
    return NciAction::kUnknown;
}

bool NciDigit(char c) { return c >= '0' && c <= '9'; }

bool NciNumberChar(char c, bool exponent) {
    return NciDigit(c) || c == '+' || c == '-' || c == '.' || (exponent && c == 'E');
}

// A number text as the format writes it: a sign, digits with at most one
// point, and (with exponent) "E", a sign and digits.
bool NciConvert(std::string_view t, bool exponent, f64& v) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && NciDigit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && NciDigit(t[i])) ++i, ++digits;
    }
    // At least one digit is required: ".5" and "5." are numbers, "." and "-" are not.
    if (digits == 0) return false;
    if (exponent && i < n && t[i] == 'E') {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t e = 0;
        while (i < n && NciDigit(t[i])) ++i, ++e;
        if (e == 0) return false;
    }
    // Left-over characters refuse the text, as in "1.2.3" or "1-2".
    if (i != n) return false;
    const char* b = t.data();
    const char* end = t.data() + n;
    // from_chars does not accept a leading plus sign.
    if (*b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, end, v);
    if (ec != std::errc{} || p != end) return false;
    // The values end up in f32 fields, so anything beyond that range is refused here.
    return std::isfinite(v) && std::fabs(v) <= f64(FLT_MAX);
}

// The angle of a point about the centre at radius r, by the arc cosine
// built from the arc tangent (0 or pi where the point lies off the circle).
f64 NciAngleOf(f64 px, f64 py, f64 xc, f64 yc, f64 r) {
    const f64 f = (px - xc) / r;
    f64 a = 0;
    // The start point of an arc can lie farther from the centre than r, which is measured at the
    // end point. The ratio then passes 1 and the root below would be of a negative number; at
    // exactly 1 it would divide by zero.
    if (std::fabs(f) >= 1) a = f > 0 ? 0.0 : kPi;
    else a = kPi / 2 - std::atan(f / std::sqrt(1 - f * f));
    // The arc cosine covers only the upper half. For centre 0, 0, r = 10 and the point 0, -10 it
    // gives pi / 2, which is turned into 3 pi / 2.
    if (py < yc) a = kTwoPi - a;
    return a;
}

bool NciFiniteRecord(const TVectorRecord& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
}

class TNciReader {
public:
    // Mode 2 alone gives 2D contours. The result is held by reference and has to outlive the
    // reader.
    TNciReader(int mode, TNciReadResult& result) : threeD_(mode != 2), out_(result) {
        extent_ = EmptyPathExtent();
        std::memset(&header_, 0, sizeof header_);
    }

    void Run(std::string_view text, bool progress) {
        text_ = text;
        // Positions are capped at 2000000000 so that they fit the i32 of the progress display.
        if (progress) KernelProgressBeginPart(i32(std::min<std::size_t>(text.size(), 2000000000)));
        std::string_view line;
        i64 lines = 0;
        while (NextLine(line)) {
            if (progress && (++lines & 255) == 0) KernelProgressShow(i32(std::min<std::size_t>(pos_, 2000000000)));
            std::size_t k = 0;
            while (k < line.size() && (u8(line[k]) < 33 || u8(line[k]) > 122)) ++k;
            const std::string_view code = line.substr(k);
            // A blank line where a code is expected is passed over without taking a parameter
            // line, which keeps the pairs in step.
            if (code.empty()) continue;
            if (code.substr(0, 4) == "1003" && (code.size() == 4 || u8(code[4]) <= ' ')) out_.ended = true;
            Dispatch(code);
        }
        // The last block has no later tool change to close it.
        if (threeD_) CloseBlock();
        out_.headers = headers_;
    }

private:
    // The next line (its first kNciLineMax characters); an empty line at the end.
    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size()) {
            line = {};
            return false;
        }
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        // An overlong line is cut, but the position still moves past all of it, so its tail is not
        // read as the next line. CR LF, a lone CR and a lone LF each end one line.
        line = text_.substr(pos_, std::min<std::size_t>(end - pos_, kNciLineMax));
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

    std::string_view ParamLine() {
        std::string_view line;
        NextLine(line);
        return line;
    }

    // Up to n numbers of the line; how many converted before the first that did not.
    static int Numbers(std::string_view line, f64* v, int n) {
        // Stops at the first text that is no number. Callers use the count to take just the values
        // that were present.
        std::size_t at = 0;
        for (int k = 0; k < n; ++k)
            if (!NciReadNumber(line, at, v[k])) return k;
        return n;
    }

    void Notice(i16 message, std::string line0 = std::string()) {
        // All notices are counted, but only the first kNciNoticesKept are stored.
        ++out_.noticeCount;
        if (out_.notices.size() < kNciNoticesKept) out_.notices.push_back(TNciNotice{message, std::move(line0)});
    }

    void Dispatch(std::string_view code) {
        const NciAction action = NciLookUp(code);
        // Taken before the code is looked at, so that a skipped or unknown code also moves on by a
        // full pair.
        const std::string_view param = ParamLine();
        std::array<f64, 18> v{};
        switch (action) {
        case NciAction::kRapid:
        case NciAction::kFeed:
            if (Numbers(param, v.data(), 5) < 5) {
                Notice(kMsgNciReadError);
                return;
            }
            // All five values must be there, though the first and the feed are not used. NCI z
            // points up and the records hold depths, so z = -2 becomes 2; subtracting from 0.0
            // avoids a negative zero.
            Move(action == NciAction::kRapid, v[1], v[2], 0.0 - v[3]);
            return;
        case NciAction::kArcCw:
        case NciAction::kArcCcw:
            if (Numbers(param, v.data(), 8) < 8) {
                Notice(kMsgNciReadError);
                return;
            }
            Arc(action == NciAction::kArcCcw, v[2], v[3], v[4], v[5], 0.0 - v[6]);
            return;
        case NciAction::kToolChange: {
            const int got = Numbers(param, v.data(), 18);
            // A short tool line still sets the values it has; the others keep what they had from
            // the tool before.
            if (got >= 4) tool_.number = v[3];
            if (got >= 8) tool_.spindle = v[7];
            if (got >= 9) tool_.feed = v[8];
            // The block is not opened until the next record is written, so tool lines between the
            // change and the first move still get into its header.
            newTool_ = true;
            return;
        }
        case NciAction::kToolGeometry: {
            const int got = Numbers(param, v.data(), 9);
            if (got >= 1 && v[0] != 0) Notice(kMsgNciRadiusOffset);
            // Widths arrive as diameters and are kept halved: "0 10. 0. 1" gives a half width of 5
            // and a corner radius of 0.
            if (got >= 2) tool_.tipHalfWidth = v[1] / 2;
            if (got >= 3) tool_.cornerRadius = v[2];
            if (got >= 4 && v[3] != 1) Notice(kMsgNciToolTrack);
            if (got >= 5 && v[4] != 1) Notice(kMsgNciToolPlane);
            return;
        }
        case NciAction::kVersion:
            if (Numbers(param, v.data(), 1) == 1 && v[0] != 8) Notice(kMsgNciVersion);
            return;
        case NciAction::kToolName:
            tool_.name = std::string(param.substr(0, kNciToolNameMax));
            return;
        case NciAction::kToolNameMore:
            tool_.name += param;
            if (tool_.name.size() > std::size_t(kNciToolNameMax)) tool_.name.resize(kNciToolNameMax);
            return;
        case NciAction::kToolValues: {
            const int got = Numbers(param, v.data(), 8);
            if (got >= 1) tool_.number = v[0];
            if (got >= 2) tool_.type = v[1];
            // A line without the second number leaves the earlier type in force, and this test
            // uses that one.
            if (tool_.type == kNciToolType12) {
                if (got >= 5) tool_.secondHalfWidth = v[4] / 2;
                if (got >= 6) tool_.cornerRadius = v[5];
                if (got >= 8) tool_.angle = v[7];
            }
            return;
        }
        case NciAction::kToolTip:
            // Depends on the type set by code 20004, so that line has to come first.
            if (tool_.type == kNciToolType12 && Numbers(param, v.data(), 6) == 6) tool_.tipHalfWidth = v[5] / 2;
            return;
        case NciAction::kSkip: return;
        case NciAction::kUnknown: {
            std::string shown(code.substr(0, kNciCodeShown));
            shown += " : ";
            shown += param;
            for (char& c : shown)
                if (u8(c) < 32) c = '?';
            Notice(kMsgNciUnknownCode, std::move(shown));
            return;
        }
        }
    }

    void Move(bool rapid, f64 x, f64 y, f64 z) {
        TVectorRecord r{};
        if (threeD_) r = MakeRecord(rapid ? 27 : 12, f32(x), f32(y), f32(z));
        else r = MakeRecord(rapid ? 11 : 10, f32(x), f32(y), rapid ? 0.0f : f32(z));
        // In 2D a move straight up or down has no length in the contour and is dropped; in 3D it
        // is kept. The position is updated either way.
        if (threeD_ || r.x != current_.x || r.y != current_.y) WriteNciRecord(r);
        current_ = r;
    }

    void Arc(bool ccw, f64 x, f64 y, f64 xc, f64 yc, f64 z) {
        const f64 r = std::hypot(x - xc, y - yc);
        // Written as a negation so that a radius that is NaN also takes this way out.
        if (!(r >= kNciSmallestRadius)) {
            // A point on the centre has no angle: the arc is a feed to its end.
            Move(false, x, y, z);
            return;
        }
        const f64 a1 = NciAngleOf(current_.x, current_.y, xc, yc, r);
        const f64 a2 = NciAngleOf(x, y, xc, yc, r);
        // The sweep gets the sign of the direction and at most one full turn. Counter-clockwise
        // from pi / 2 to 0 gives 0 - pi / 2 + 2 pi = 3 pi / 2; from 0 to pi gives 3 pi, which the
        // loop below brings back to pi. Equal angles give a full circle, as the loops leave
        // exactly one turn alone.
        f64 sweep = ccw ? a2 - a1 + kTwoPi : a2 - a1 - kTwoPi;
        while (sweep > kTwoPi) sweep -= kTwoPi;
        while (sweep < -kTwoPi) sweep += kTwoPi;
        i32 n = 0;
        ArcToRecordsWide(arc_.data(), n, current_.x, current_.y, z, r, r, a1, sweep);
        // Keeps the loops below inside arc_ whatever count comes back.
        n = std::clamp<i32>(n, 0, i32(arc_.size()));
        const u8 kind = threeD_ ? 12 : 10;
        // All points are tested before the first is written, so a refused arc leaves no partial
        // path and the position stays where it was.
        for (i32 k = 0; k + 1 < n; ++k)
            if (!NciFiniteRecord(arc_[std::size_t(k)])) {
                Notice(kMsgNciReadError);
                return;
            }
        for (i32 k = 0; k + 1 < n; ++k) {
            TVectorRecord p = arc_[std::size_t(k)];
            p.kind = kind;
            WriteNciRecord(p);
        }
        // The last computed point is left out and the file's own end point takes its place, so
        // rounding in the arc does not shift the start of the next move.
        const TVectorRecord end = MakeRecord(kind, f32(x), f32(y), f32(z));
        WriteNciRecord(end);
        current_ = end;
    }

    // Completes the open block: extent and end position are known only now, so the first four
    // header records are overwritten in place and header_[12] is added as the closing record.
    // Before the first tool there is no block, and only the extent is reset; points written until
    // then do not count in the first block.
    void CloseBlock() {
        if (headers_ > 0) {
            const i32 endPos = i32(out_.records.size());
            CompletePathHeader(header_, extent_, blockStart_, endPos);
            for (int k = 0; k < 4; ++k) out_.records[std::size_t(blockStart_ + k)] = header_[k];
            out_.records.push_back(header_[12]);
        }
        extent_ = EmptyPathExtent();
    }

    void OpenBlock() {
        // Must come before BuildPathHeader, which overwrites the header_ that the old block still
        // needs.
        CloseBlock();
        newTool_ = false;
        TToolRecord t{};
        InitToolRecord(t, LayerColor(0));
        t.Nam = tool_.name;
        t.FEt = 0;
        t.Off = 1.0f;
        t.FrS = f32(tool_.tipHalfWidth);
        t.FWi = f32(tool_.angle);
        t.FrK = f32(tool_.cornerRadius);
        // Type 12 takes its second half width here; for other types this is the same value as FrS.
        t.SnR = f32(tool_.type == kNciToolType12 ? tool_.secondHalfWidth : tool_.tipHalfWidth);
        t.VXY = f32(tool_.feed);
        t.EVZ = f32(tool_.feed);
        t.Spd = f32(tool_.spindle);
        // The station keeps its number within 16 bits; the colour takes the
        // nearest layer.
        const u16 station = u16(std::clamp<f64>(std::round(tool_.number), 0, 65535));
        t.WSt = station;
        t.colour = LayerColor(i16(std::clamp<f64>(std::round(tool_.number), 0, kMaxLayers - 1)));
        BuildPathHeader(station, t, header_, 0);
        // An index, not a pointer: the record vector may move its storage as it grows.
        blockStart_ = i32(out_.records.size());
        for (int k = 0; k < kPathHeaderRecords; ++k) out_.records.push_back(header_[k]);
        ++headers_;
    }

    // One record out: a pending tool change first closes the open block and
    // opens the new tool's; points widen the block's extent.
    void WriteNciRecord(const TVectorRecord& r) {
        // In 2D a tool change stays pending and no block is ever opened.
        if (threeD_ && newTool_) OpenBlock();
        out_.records.push_back(r);
        switch (r.kind) {
        case 10:
        case 11:
        case 12:
        case 17:
        case 18:
        case 27: WidenExtent(extent_, r.x, r.y); break;
        default: break;
        }
    }

    bool threeD_;
    TNciReadResult& out_;
    std::string_view text_;
    std::size_t pos_ = 0;
    // End of the last move, from which the next arc starts; the origin until a move is read.
    TVectorRecord current_{0, 0, 0, 0};
    NciTool tool_;
    bool newTool_ = false;
    u16 headers_ = 0;
    i32 blockStart_ = 0;
    TPathHeader header_;
    TExtent2D extent_{};
    std::array<TVectorRecord, kCurveRecordsMax + 1> arc_{};
};

}  // namespace

// Skips to the next character that can belong to a number, takes the run of such characters and
// one separator after it. "X1.5,-2" gives 1.5 and then -2. Without exponent an "E" is a separator,
// so "1E5" reads as 1 and then 5. A run that does not convert is used up as well.
bool NciReadNumber(std::string_view line, std::size_t& pos, f64& value, bool exponent) {
    while (pos < line.size() && !NciNumberChar(line[pos], exponent)) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && NciNumberChar(line[pos], exponent)) ++pos;
    const std::string_view run = line.substr(start, pos - start);
    if (pos < line.size()) ++pos;
    return !run.empty() && NciConvert(run, exponent, value);
}

void ReadNciText(std::string_view text, int mode, TNciReadResult& result, bool showProgress) {
    // Whatever the result held before is discarded, so repeated calls do not add up.
    result = TNciReadResult{};
    auto reader = std::make_unique<TNciReader>(mode, result);
    reader->Run(text, showProgress);
}

}  // namespace quor
