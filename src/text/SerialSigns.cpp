/*
 * Turns the text list and the settings into finished signs: it divides the layout limits into a
 * grid, fills each cell's data frame with numbered text lines and writes them to the text store,
 * with optional borders on a layer of their own. GenerateSerialSigns drives the run and the other
 * functions are its steps. Two pieces of state run through it: the read position in TSignTextList,
 * which sign texts and inserted data share, and the TSerialCounter, which carries numbers from
 * line to line and sign to sign. For each sign numbering comes first, then insertion, then removal
 * of the markers.
 */
#include "text/SerialSigns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "drawing/UndoStore.h"
#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "platform/PascalFile.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "text/SignPlate.h"

namespace quor {

// The record is the raw bytes of the struct, so a change to its fields or their order changes what
// stored records mean. It starts zeroed, which leaves 0 wherever the read fills nothing in.
TSerialSignParams ReadSerialSignParams() {
    TSerialSignParams p{};
    ReadParamRecord(kSerialSignRecord, &p, i32(sizeof p));
    return p;
}

void WriteSerialSignParams(const TSerialSignParams& p) { WriteParamRecord(kSerialSignRecord, &p, i32(sizeof p)); }

TSerialGrid SerialSignGrid(const TSerialSignParams& p, const TExtent2D& limits) {
    TSerialGrid g;
    const f64 px = f64(p.width) + p.distanceX, py = f64(p.height) + p.distanceY;
    const f64 w = f64(limits.max.x) - limits.min.x, h = f64(limits.max.y) - limits.min.y;
    // A pitch of no size or a non-finite value gives no grid.
    if (!(px > 0) || !(py > 0) || !(w > 0) || !(h > 0)) return g;
    // Each sign takes its width plus one gap, the last in a row as well: signs 50 wide with a gap
    // of 5 in limits of 600 give trunc(600 / 55) = 10 columns. The cap is applied before the
    // conversion to int, where a huge quotient would be out of range.
    g.columns = int(std::min(std::trunc(w / px), f64(kSerialMaxSigns)));
    g.rows = int(std::min(std::trunc(h / py), f64(kSerialMaxSigns)));
    return g;
}

int SerialSignsThatFit(const TSerialSignParams& p, const TExtent2D& limits) {
    const TSerialGrid g = SerialSignGrid(p, limits);
    return std::min(std::clamp<int>(p.signCount, 0, kSerialMaxSigns), g.columns * g.rows);
}

TSerialBox SerialSignBox(const TSerialSignParams& p, const TExtent2D& limits, int index) {
    const TSerialGrid g = SerialSignGrid(p, limits);
    TSerialBox b;
    if (g.columns < 1) return b;
    // Signs run left to right, row by row: with 10 columns index 12 is column 2 of row 1. The
    // return above also guards this division against zero columns.
    const int c = index % g.columns, r = index / g.columns;
    const f64 px = f64(p.width) + p.distanceX, py = f64(p.height) + p.distanceY;
    const f64 left = f64(limits.min.x) + c * px;
    // The gap lies below the sign in both directions. With height 30, gap 5 and limits from 0 to
    // 200, the first row spans 170 to 200 when filling from the top and 5 to 35 when filling from
    // the bottom.
    const f64 top = p.fillDirection == 1 ? f64(limits.min.y) + (r + 1) * py : f64(limits.max.y) - r * py;
    b.x1 = f32(left);
    b.x2 = f32(left + p.width);
    b.y2 = f32(top);
    b.y1 = f32(top - p.height);
    return b;
}

// The margins are percentages of the sign's own size, not lengths: on a sign 80 wide a left margin
// of 10 moves the edge in by 8.
TSerialBox SerialDataFrame(const TSerialSignParams& p, const TSerialBox& s) {
    const f32 w = s.x2 - s.x1, h = s.y2 - s.y1;
    return TSerialBox{s.x1 + w * p.marginLeft / 100, s.y1 + h * p.marginBottom / 100, s.x2 - w * p.marginRight / 100,
                      s.y2 - h * p.marginTop / 100};
}

f32 SerialLinePitch(const TTextLine& line) {
    // A gap from 0 up is the pitch in tenths of the height, a negative one is a fixed space added
    // to it. With height 10, a gap of 15 gives a pitch of 15 and a gap of -4 gives 14.
    return line.lineGap >= 0 ? line.height * line.lineGap / 10 : line.height - line.lineGap;
}

f32 SerialBlockHeight(const TSerialSignParams& p, int lines) {
    if (lines < 1) return 0;
    // The first line counts with its height and each further one with a pitch: three lines of
    // height 10 at pitch 15 need 40.
    return p.line.height + f32(lines - 1) * SerialLinePitch(p.line);
}

// Checks the set number of lines, not the texts read, so the answer is known before a run changes
// anything.
bool SerialBlockFits(const TSerialSignParams& p) {
    return p.height - p.height * (p.marginBottom + p.marginTop) / 100 >= SerialBlockHeight(p, p.linesPerSign);
}

// Compares with the width in the line settings; the real width of each text is measured in
// GenerateSerialSigns.
bool SerialLineWidthFits(const TSerialSignParams& p) {
    return p.width - p.width * (p.marginLeft + p.marginRight) / 100 >= p.line.lineWidth;
}

// Empty slots take no room: the block is built from the filled ones alone and the rest close up. A
// slot holding a blank counts as filled and keeps its place.
std::vector<TTextLine> LayOutSignTexts(const TSerialSignParams& p, const TSerialBox& frame,
                                       const std::vector<std::string>& slots) {
    std::vector<TTextLine> out;
    int n = 0;
    for (const std::string& s : slots) n += s.empty() ? 0 : 1;
    if (n == 0) return out;
    const f32 height = p.line.height, pitch = SerialLinePitch(p.line);
    const f32 block = height + f32(n - 1) * pitch;
    f32 top = 0;
    // The upper two bits place the block at the bottom, middle or top of the frame. Each line
    // keeps the alignment, so its y is its own bottom, middle or top accordingly. With a frame
    // from 0 to 100, height 10, pitch 15 and three lines the block is 40: y starts at 30, 65 or
    // 100 and ends at 0, 35 or 70.
    switch (p.line.alignment & 0xC0) {
    case 0x40: top = frame.y1 + block; break;
    case 0x80: top = (frame.y1 + frame.y2 + block + height) / 2; break;
    case 0xC0: top = frame.y2 + height; break;
    default: top = 0; break;
    }
    f32 x = frame.x1;
    switch (p.line.alignment & 0x3F) {
    case 18: x = frame.x2; break;
    case 26: x = (frame.x1 + frame.x2) / 2; break;
    default: x = frame.x1; break;
    }
    f32 y = top - height;
    bool first = true;
    for (const std::string& s : slots) {
        if (s.empty()) continue;
        if (!first) y -= pitch;
        first = false;
        TTextLine line = p.line;
        line.x = x;
        line.y = y;
        line.text = std::string_view(s).substr(0, kSerialLineLength);
        out.push_back(line);
    }
    return out;
}

// Replaces byte for byte, so the length stays the same. No result is itself one of the cases, so a
// second pass over converted text changes nothing. The cast to u8 is needed because char may be
// signed, and values above 127 would then match no case.
void AnsiToDosText(std::string& text) {
    for (char& ch : text) {
        switch (u8(ch)) {
        case 176: ch = char(248); break;
        case 177: ch = char(241); break;
        case 178: ch = char(253); break;
        case 182: ch = char(227); break;
        case 196: ch = char(142); break;
        case 214: ch = char(153); break;
        case 220: ch = char(154); break;
        case 223: ch = char(225); break;
        case 228: ch = char(132); break;
        case 246: ch = char(148); break;
        case 252: ch = char(129); break;
        default: break;
        }
    }
}

// An empty line stays in the list, where it later takes up a slot, but a newline at the very end
// adds none: "A", an empty line and "B" give three entries with or without a final newline.
TSignTextList ParseSignTextList(std::string_view bytes) {
    TSignTextList list;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(at, end - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > std::size_t(kSerialLineLength)) line.resize(kSerialLineLength);
        AnsiToDosText(line);
        list.lines.push_back(std::move(line));
        at = end + 1;
    }
    return list;
}

bool LoadSignTextList(const std::string& fileName, TSignTextList& list) {
    list = TSignTextList();
    if (!bytefile::Exists(fileName)) return false;
    const i64 size = bytefile::Size(fileName);
    // The size is held to 64 MiB, which also keeps it within the int that the read takes. The
    // buffer then shrinks to the bytes really read.
    std::string bytes(std::size_t(std::clamp<i64>(size, 0, i64(64) << 20)), '\0');
    const int got = bytes.empty() ? 0 : bytefile::ReadAt(fileName, 0, bytes.data(), int(bytes.size()));
    bytes.resize(std::size_t(std::max(got, 0)));
    list = ParseSignTextList(bytes);
    return true;
}

// A line starting with a dot is a command and takes no slot: .p ends the sign early, others are
// skipped. With three slots and the lines "A", ".p", "B", this call returns "A" and two empty
// slots, and the next one starts at "B". The position in the list moves on for every later reader.
std::vector<std::string> ReadSignTexts(TSignTextList& list, int count) {
    const int slots = std::clamp(count, 0, kSerialSlots);
    std::vector<std::string> out(static_cast<std::size_t>(slots), std::string());
    int filled = 0;
    while (filled < slots && !list.AtEnd()) {
        const std::string& line = list.lines[list.next++];
        if (!line.empty() && line[0] == '.') {
            if (line.size() >= 2 && (line[1] == 'p' || line[1] == 'P')) break;
            continue;
        }
        out[std::size_t(filled++)] = line;
    }
    return out;
}

// Lines starting with two dots are passed over. Any other line starting with a dot is used up and
// gives an empty text, as does the end of the list, so a missing value leaves a gap and does not
// stop the run.
std::string ReadInsertLine(TSignTextList& list) {
    while (!list.AtEnd()) {
        const std::string& line = list.lines[list.next++];
        if (line.size() >= 2 && line[0] == '.' && line[1] == '.') continue;
        if (!line.empty() && line[0] == '.') return std::string();
        return line;
    }
    return std::string();
}

i32 SerialNumberStep(i32 nr) { return nr == 0 || nr > 100000 || nr < -100000 ? 1 : nr; }

// Numbers the first marker in the line and leaves the marker in place, so that a template can be
// numbered again. Digits after the marker set the counter; a bare marker counts on from the last
// number. With marker # and step 1, "#007" stays "#007" without addStep and becomes "#008" with
// it, and a bare "#" after that becomes "#009".
void NumberSignText(std::string& line, char marker, i32 step, bool addStep, TSerialCounter& counter) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) return;
    std::size_t end = at + 1;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '+' || line[end] == '-'))
        ++end;
    const std::string run = line.substr(at + 1, end - at - 1);
    int digits = int(run.size());
    if (!run.empty() && (run[0] == '+' || run[0] == '-')) --digits;
    if (!run.empty()) {
        // A run that is no integer of 32 bits counts as 0.
        i32 v = 0;
        // from_chars accepts a minus but no plus, so a leading plus is skipped. A run such as 5-3
        // is not used up to its end and therefore gives 0.
        const char* first = run.data() + (run[0] == '+' ? 1 : 0);
        const char* last = run.data() + run.size();
        const auto res = std::from_chars(first, last, v);
        counter.value = res.ec == std::errc() && res.ptr == last ? v : 0;
        counter.width = counter.value <= 0 ? 1 : digits;
        if (addStep) counter.value += step;
    } else {
        counter.value += step;
    }
    std::string number = std::to_string(counter.value);
    if (int(number.size()) < counter.width) {
        const std::size_t pad = std::size_t(counter.width) - number.size();
        // Matters for a bare marker, which has no digits of its own and takes the width of the
        // last number: counting down from 001 by 1 gives 0 padded with two blanks.
        number.insert(0, pad, counter.value > 0 ? '0' : ' ');
    }
    // Keeps the digits of a run that started at zero, where the counter's width is only 1: 000
    // plus 1 becomes 001.
    if (int(number.size()) < digits) number.insert(0, std::size_t(digits) - number.size(), '0');
    line = line.substr(0, at + 1) + number + line.substr(end);
}

// The search starts over after each insertion, so a marker within inserted text is filled as well.
// Each round uses up a list line or, at the end of the list, removes a marker, so the loop ends.
void InsertDataLines(std::string& line, char marker, TSignTextList& list) {
    for (;;) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos || line.size() >= std::size_t(kSerialLineLength)) break;
        line = line.substr(0, at) + ReadInsertLine(list) + line.substr(at + 1);
    }
    if (line.size() > std::size_t(kSerialLineLength)) line.resize(kSerialLineLength);
}

void StripSignMarkers(std::string& line, char numberMarker, char insertMarker) {
    std::erase_if(line, [&](char c) { return c == numberMarker || c == insertMarker; });
}

namespace {

// The extra block of a stored line: its computed frame, the rest zero.
struct TSerialStoredLine {
    TTextLine line;
    u8 extra[kTextExtraSize];
};

}  // namespace

// Mode 1 reads a fresh block of texts for each sign and stops when the list is used up. Mode 2
// reads one block as a template for all signs, counts its numbers on and fills its insert markers
// from the rest of the list. Both early returns come before the store or a layer is touched.
TSerialOutcome GenerateSerialSigns(const TSerialSignParams& p, int mode, const TSerialSignDrawer& draw) {
    TSerialOutcome out;
    TSignTextList list;
    if (!LoadSignTextList(kSerialTextName, list)) {
        CreateEmptyFile(kSerialTextName);
        ShowError(MessageText(kMsgSerialListMissing, -kMessageTextLength));
        return out;
    }
    if (!SerialBlockFits(p)) {
        ShowError(MessageText(kMsgSerialBlockTooHigh, -kMessageTextLength));
        return out;
    }
    out.ran = true;
    const i16 borderLayer = i16(std::clamp<int>(p.borderLayer, 0, LayerCount));
    // The store is emptied below, so its undo level is saved in every case;
    // with a border the border layer's too.
    if (p.borderKind != kSerialBorderNone) {
        const u8 layer = CurrentLayer;
        // The undo call saves the current layer, so the border layer takes that place for a
        // moment. Its file is emptied only after the save, because the borders are appended sign
        // by sign.
        CurrentLayer = u8(borderLayer);
        SaveUndoState(kUndoCurrentLayer | kUndoTextStore);
        CreateEmptyFile(LayerTmpName(borderLayer));
        CurrentLayer = layer;
    } else {
        SaveUndoState(kUndoTextStore);
    }
    ResetTextStore();
    // A store that was missing leaves its read error pending; the fresh
    // store exists now, and the border appends must not fail on it.
    (void)IOResult();
    TTextBlockHeader header = TextBlockHeader;
    const i32 step = SerialNumberStep(header.Nr);

    const TExtent2D limits = LayoutLimits;
    if (draw.area) draw.area(limits);
    const int signs = SerialSignsThatFit(p, limits);
    const int lines = std::clamp<int>(p.linesPerSign, 1, kSerialSlots);
    std::vector<std::string> templ;
    // Read once before the loop, which leaves the list standing at the first line of insert data.
    if (mode == 2) templ = ReadSignTexts(list, lines);
    TSerialCounter counter;
    std::vector<TSerialStoredLine> stored;
    for (int s = 0; s < signs; ++s) {
        const TSerialBox box = SerialSignBox(p, limits, s);
        const TSerialBox frame = SerialDataFrame(p, box);
        std::vector<std::string> slots = mode == 2 ? templ : ReadSignTexts(list, lines);
        for (std::string& slot : slots) NumberSignText(slot, p.numberMarker, step, mode == 2 && s > 0, counter);
        if (mode == 2) templ = slots;  // the template counts on from the numbers written
        std::vector<std::string> texts = slots;
        // Insertion and stripping change only texts. The template was taken before them and still
        // has its markers, which the next sign needs.
        for (std::string& t : texts) {
            if (mode == 2) InsertDataLines(t, p.insertMarker, list);
            if (!t.empty()) {
                StripSignMarkers(t, p.numberMarker, p.insertMarker);
                // A line that lost all its characters to the markers keeps
                // its place as a blank, which is not stored.
                if (t.empty()) t = " ";
            }
        }
        std::vector<TTextLine> placed = LayOutSignTexts(p, frame, texts);
        std::erase_if(placed, [](const TTextLine& l) { return l.text.View() == " "; });
        // Whole signs only: a sign whose lines would pass the store's last
        // slot is not made.
        if (stored.size() + placed.size() > std::size_t(kMaxTextLines)) {
            out.storeFull = true;
            break;
        }
        if (draw.sign) draw.sign(box, frame);
        const f32 frameWidth = frame.x2 - frame.x1;
        for (TTextLine& line : placed) {
            TSerialStoredLine rec{};
            TTextFrame tf{};
            ComputeTextLineFrame(header, line, tf, false, 0, 0);  // computed, not drawn
            if (draw.line) draw.line(header, line, tf);
            rec.line = line;
            std::memcpy(rec.extra, &tf, sizeof tf);
            // Measures the frame's edge between two corners, so the width also holds for a line
            // that is turned.
            const f32 w = std::hypot(tf.c1.x - tf.c0.x, tf.c1.y - tf.c0.y);
            if (std::isfinite(w) && w > frameWidth) {
                ++out.tooWide;
                // The small addition makes the shrunk line end just inside the frame, so that
                // rounding does not report it again. A frame without width gives ratio 1, which
                // leaves the width factor as it is.
                const f32 ratio = frameWidth > 0 ? (w + 0.001f) / frameWidth : 1.0f;
                if (std::isfinite(ratio)) out.largestRatio = std::max(out.largestRatio, ratio);
            }
            stored.push_back(rec);
        }
        if (p.borderKind != kSerialBorderNone) {
            const std::vector<TVectorRecord> r =
                AppendSignBorder(p.borderKind, LayerTmpName(borderLayer), box.x1, box.y1, box.x2, box.y2);
            if (draw.border) draw.border(r, i16(LayerColor(borderLayer)));
        }
        ++out.signs;
        // Tested after the sign, so the one that uses the last list line is still made. Mode 2
        // goes on without data and its insert markers then become empty.
        if (mode == 1 && list.AtEnd()) break;
    }
    header.lineCount = i16(stored.size());
    // The file is the header followed by slots of fixed size, so line k starts at kTextHeaderSize
    // + k * kTextSlotSize. It is written even when no line was made.
    std::vector<u8> bytes(std::size_t(kTextHeaderSize) + stored.size() * kTextSlotSize, 0);
    std::memcpy(bytes.data(), &header, kTextHeaderSize);
    for (std::size_t k = 0; k < stored.size(); ++k)
        std::memcpy(bytes.data() + kTextHeaderSize + k * kTextSlotSize, &stored[k], kTextSlotSize);
    bytefile::Create(kTextStoreName, bytes.data(), int(bytes.size()));
    // The header in memory must match the line count just written to the file.
    TextBlockHeader = header;
    out.lines = int(stored.size());
    // The borders were appended to the layer's file directly, so its record count is taken anew.
    if (p.borderKind != kSerialBorderNone) CountLayerRecordsOf(borderLayer);
    if (draw.progress) draw.progress(out.signs, p.signCount);
    if (out.storeFull) ShowError(MessageText(kMsgSerialStoreLimit, -kMessageTextLength));
    return out;
}

}  // namespace quor
