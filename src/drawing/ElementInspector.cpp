/*
 * Turns vector records into the texts the inspector shows and does the arithmetic of its list
 * position, without drawing anything. InspectorRowText picks a layout by record kind and fills it
 * through the small number helpers. PointEditText writes the line that the point editor starts
 * with. TInspectorBrowse moves index and row together and shifts top only when a step leaves the
 * page, telling its caller through newPage that the list must be drawn again. InspectedFile is
 * asked first, since it decides which file's records all this is applied to.
 */
#include "drawing/ElementInspector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"

namespace quor {
namespace {

constexpr i16 kInspGivenColour = 274, kInspSelectionColour = 12;

// "x" written with 3 decimals in `width`, its first `keep` characters.
std::string InspNumber(f32 v, int width, std::size_t keep) {
    // Large enough for any f32: 39 digits before the point, a sign, the point and 3 decimals make
    // 44 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.3f", width, double(v));
    // Cut, not rounded again, so that the column keeps its width: 1234.5678 is printed as
    // "1234.568" and shown as "1234.56" when 7 characters are kept.
    return std::string(buf).substr(0, keep);
}

// Only an exact zero gives the short "  0"; 12.5 gives " 12.500", and a tiny value other than zero
// gives "  0.000", which the row text of kind 1 looks for.
std::string InspValue(f32 v) { return v == 0.0f ? std::string("  0") : " " + InspNumber(v, 6, 6); }

std::string InspInt(i32 v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", width, int(v));
    return buf;
}

const char* const kInspMarkerLabels[17] = {"  AkE", "  AkS", "  AkP", "  ApE", "  ApP", "  BeE",
                                           "  BeP", "  PaE", "  PaP", "  ElE", "  ElP", "  KrE",
                                           "  KrP", "  ViE", "  ViP", "  ReE", "  ReP"};

std::string InspLabel(u8 kind) {
    switch (kind) {
        case 0: return "Fe";
        case 1: return "R0";
        case 5: return "R1";
        case 6: return "O2";
        case 7: return "O3";
        case 9: return "OE";
        case 10: return "PE";
        case 11: return "PA";
        case 12: return "P3";
        case 14: return "B1";
        case 15: return "B2";
        case 16: return "BE";
        case 27: return "A3";
        case 128: return "Bl";
        case 131: return "W5";
        case 150: return "T1";
        case 151: return "T2";
        case 152: return "T3";
        case 153: return "T4";
        case 154: return "T5";
        case 155: return "T6";
        case 156: return "T7";
        case 157: return "T8";
        case 255: return "PP";
        default: break;
    }
    // A kind without a label shows its last two digits, so 32 and 132 both read "32".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", int(kind) % 100);
    return buf;
}

f32 InspDegrees(f32 radians) { return f32(double(radians) * 180.0 / 3.14159265358979323846); }

}  // namespace

std::string InspectorRowText(const TVectorRecord& r) {
    std::string s = InspLabel(r.kind);
    const std::string x = " " + InspNumber(r.x, 7, 7), y = " " + InspNumber(r.y, 7, 7);
    switch (r.kind) {
        case 1: {
            std::string v = InspValue(r.value);
            // A small integer in the value field is a tiny number when read as a float and prints
            // as zero; the integer itself is then shown instead.
            if (v == "  0.000" && RecordInt(r) != 0) v = InspInt(RecordInt(r), 8);
            return s + x + y + v;
        }
        case 7: return s + x + y + InspInt(RecordInt(r), 8);
        case 10: {
            // Whole values from -917 to -901 index the 17 labels: -917 gives entry 0, -901 gives
            // entry 16. A fraction such as -905.5 falls through to the plain number.
            if (r.value >= -917.0f && r.value <= -901.0f && r.value == std::floor(r.value))
                return s + x + y + kInspMarkerLabels[int(r.value) + 917];
            return s + x + y + InspValue(r.value);
        }
        case 131: {
            std::string t = s + " " + InspNumber(InspDegrees(r.x), 7, 7) + " " + InspNumber(InspDegrees(r.y), 7, 7);
            if (r.value != 0.0f) t += InspValue(InspDegrees(r.value));
            return t;
        }
        case 151: return s + x + y + " " + InspInt(RecordColor(r), 0);
        case 152:
        case 153: {
            // The short string from byte 1; a length byte beyond the record
            // is cut to what the record holds.
            const char* bytes = reinterpret_cast<const char*>(&r) + 1;
            std::size_t len = u8(bytes[0]);
            len = std::min<std::size_t>(len, 11);
            std::string text(bytes + 1, len);
            // The last character of the stored string is left off, so a length of 5 shows four
            // characters.
            if (!text.empty()) text.pop_back();
            for (char& c : text)
                if (u8(c) < 32) c = ' ';
            return s + "   \"" + text + "\"";
        }
        // x is shown as an integer. Converting a float that is not finite or does not fit i32 is
        // undefined in C++, so such an x is shown as 0.
        case 157: return s + InspInt(i32(std::isfinite(r.x) && std::fabs(r.x) < 2e9f ? r.x : 0), 8) + y + InspValue(r.value);
        case 255: {
            // Only the low byte counts, which keeps the number within 0 to 255 and the text at
            // three digits.
            const i32 low = RecordInt(r) & 0xFF;
            if (low == 200) return s + x + y + " HaltS";
            char buf[8];
            std::snprintf(buf, sizeof buf, "%03d", int(low));
            return s + x + y + " " + buf;
        }
        default: return s + x + y + InspValue(r.value);
    }
}

std::string PointEditText(const TVectorRecord& r) {
    if (r.kind < 10 || r.kind > 12) return {};
    auto n = [](f32 v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%10.4f", double(v));
        return std::string(buf);
    };
    std::string t = std::string(r.kind == 10 ? "PE = " : r.kind == 11 ? "PA = " : "P3 = ") + n(r.x) + " " + n(r.y);
    if (r.kind == 12) t += " " + n(r.value);
    return t;
}

std::string DirectionReadout(const std::vector<TVectorRecord>& recs, i32 at) {
    auto isDraw = [&](i32 k) {
        return k >= 0 && k < i32(recs.size()) && (recs[std::size_t(k)].kind == 10 || recs[std::size_t(k)].kind == 12);
    };
    // The turn at a record needs a point before it and one after it, hence at >= 1 and the test of
    // the successor.
    if (!isDraw(at) || !isDraw(at + 1) || at < 1) return {};
    auto unit = [](const TVectorRecord& a, const TVectorRecord& b, double out[3]) {
        out[0] = double(b.x) - a.x;
        out[1] = double(b.y) - a.y;
        out[2] = double(b.value) - a.value;
        const double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // Two equal points have no direction; the zero vector avoids a division by zero.
        for (int k = 0; k < 3; ++k) out[k] = len > 0 ? out[k] / len : 0.0;
    };
    double u[3], v[3];
    unit(recs[std::size_t(at - 1)], recs[std::size_t(at)], u);
    unit(recs[std::size_t(at)], recs[std::size_t(at + 1)], v);
    std::string t;
    const char* names[3] = {"dfx=", " dfy=", " dfz="};
    for (int k = 0; k < 3; ++k) {
        const double d = v[k] - u[k];
        char buf[48];
        // Equals the square root of |d| / 1.41421, so the sign is lost and small turns are spread
        // out. A right-angled turn from x to y gives 0.84090 for dfx and dfy and 0 for dfz.
        std::snprintf(buf, sizeof buf, "%.5f", std::pow(0.5 * d * d, 0.25));
        t += names[k];
        t += buf;
    }
    return t;
}

bool TInspectorBrowse::Forward(bool& newPage) {
    newPage = false;
    if (index + 1 >= count) return false;
    ++index;
    ++row;
    // With 20 rows the last row is 27: stepping on from record 19 there makes record 20 the top,
    // back on row 8.
    if (row > LastRow()) StartPage(), newPage = true;
    return true;
}

bool TInspectorBrowse::Back(bool& newPage) {
    newPage = false;
    if (index <= 0) return false;
    --index;
    --row;
    if (row < kFirstRow) {
        // The page before is laid out so that the current record is its last row: with 20 rows,
        // going back from top record 20 gives index 19, top 0 and row 27. Near the start of the
        // file top stays at 0 and the row is higher up.
        top = std::max<i32>(0, index - rows + 1);
        row = kFirstRow + index - top;
        newPage = true;
    }
    return true;
}

void TInspectorBrowse::StartPage() {
    top = std::max<i32>(index, 0);
    row = kFirstRow;
}

std::string InspectedFile(const std::string& given, i16& colour) {
    // Each candidate must hold at least one whole record, the layer two. When none qualifies, the
    // colour is left as the caller set it.
    if (!given.empty() && FileSizeOf(given) >= i64(sizeof(TVectorRecord))) {
        colour = kInspGivenColour;
        return given;
    }
    if (SelectionPresent && FileSizeOf(kSelectionFile) >= i64(sizeof(TVectorRecord))) {
        colour = kInspSelectionColour;
        return kSelectionFile;
    }
    const std::string layer = LayerTmpName(CurrentLayer);
    if (FileSizeOf(layer) >= 2 * i64(sizeof(TVectorRecord))) {
        colour = CurrentLayerColor();
        return layer;
    }
    return {};
}

}  // namespace quor
