/*
 * Turns a table of scale marks into stored text lines in a chain: read, parse, split the labels,
 * lay out, write. SplitFeetInches belongs between parsing and layout, because the parser leaves
 * the second label part empty and the layout prints the inches only from there. Angles become
 * lengths along y by way of the ring's diameter. Bad numbers do not stop the chain; they count as
 * 0 and the row stays.
 */
#include "text/RoundEngraving.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fonts/ByteFile.h"

namespace quor {

namespace {

// A field as a number: a decimal comma counts as a point; anything that is
// not wholly a finite number counts as 0.
f64 RoundNumber(std::string field) {
    // "12,5" gives 12.5, but "1.234,5" turns into "1.234.5", which is not wholly a number and
    // gives 0.
    std::replace(field.begin(), field.end(), ',', '.');
    const auto begin = field.find_first_not_of(" \t");
    if (begin == std::string::npos) return 0;
    const auto end = field.find_last_not_of(" \t");
    field = field.substr(begin, end - begin + 1);
    char* stop = nullptr;
    errno = 0;
    const f64 v = std::strtod(field.c_str(), &stop);
    if (stop == field.c_str() || *stop != 0 || errno != 0 || !std::isfinite(v)) return 0;
    return v;
}

i16 RoundInteger(const std::string& field) {
    const f64 v = RoundNumber(field);
    // Tested before the cast, since converting a value outside the range of i16 is undefined.
    // "4,5" gives 0, so such a row is not labelled.
    if (v != std::trunc(v) || v < -32768 || v > 32767) return 0;
    return i16(v);
}

}  // namespace

// Lines ahead of the first one that begins with "unendlich" are skipped as a heading; that line is
// itself the first row. Reading stops at kRoundTableRows rows.
std::vector<TRoundTableRow> ParseRoundTable(std::string_view text) {
    std::vector<TRoundTableRow> rows;
    bool started = false;
    std::size_t at = 0;
    while (at < text.size() && int(rows.size()) < kRoundTableRows) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(at, end - at));
        at = end + 1;
        if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
        line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
        if (line.empty()) continue;
        if (!started) {
            if (line.compare(0, 9, "unendlich") != 0) continue;
            started = true;
        }
        // At most six fields; what follows a sixth tab is dropped.
        std::vector<std::string> fields;
        std::size_t from = 0;
        while (fields.size() < 6) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        // Pads short lines with empty fields, which count as 0, so the fixed indexes below exist.
        fields.resize(6);
        TRoundTableRow row{};
        row.label = std::string_view(fields[0]).substr(0, 10);
        row.angle = f32(RoundNumber(fields[1]));
        row.kind = RoundInteger(fields[3]);
        row.markKind = RoundInteger(fields[4]);
        rows.push_back(row);
    }
    return rows;
}

std::vector<TRoundTableRow> ReadRoundTable(const std::string& fileName) {
    // The table is a short text: more than a megabyte holds no more rows.
    const i64 size = bytefile::Size(fileName);
    if (size <= 0) return {};
    std::string text(std::size_t(std::min<i64>(size, 1 << 20)), '\0');
    const int got = bytefile::ReadAt(fileName, 0, text.data(), int(text.size()));
    if (got <= 0) return {};
    text.resize(std::size_t(got));
    return ParseRoundTable(text);
}

void SplitFeetInches(std::vector<TRoundTableRow>& rows) {
    std::size_t first = 0;
    if (!rows.empty() && rows[0].label.View() == "unendlich") {
        rows[0].label = std::string(1, char(kRoundInfinity));
        rows[0].second = "";
        first = 1;
    }
    for (std::size_t k = first; k < rows.size(); ++k) {
        TRoundTableRow& r = rows[k];
        const std::string label(r.label.View());
        const auto feet = std::count(label.begin(), label.end(), '\'');
        const auto inches = std::count(label.begin(), label.end(), '"');
        // Foot marks weigh 1 and inch marks 2. 5' gives 1 and loses its mark; 5'6" gives 3 and
        // splits into 5' and 6"; 6" alone gives 2 and moves whole into the second part, leaving
        // the label empty. A label without marks stays as it is.
        const auto c = feet + 2 * inches;
        r.second = "";
        if (c == 1) {
            r.label = std::string_view(label).substr(0, label.size() - 1);
        } else if (c >= 2) {
            const std::size_t mark = label.find('\'');
            const std::size_t cut = mark == std::string::npos ? 0 : mark + 1;
            r.label = std::string_view(label).substr(0, cut);
            r.second = std::string_view(label).substr(cut, 10);
        }
    }
}

// Diameter 50 gives about 2.29 degrees per millimetre, so half a turn is about 78.54 mm. The
// diameter must not be 0.
f64 RoundDegreesPerMm(f64 diameter) { return 114.59155902616464 / diameter; }

std::vector<TTextLine> RoundEngravingLines(const std::vector<TRoundTableRow>& rows, f32 large, f32 small,
                                           f32 diameter, const TRoundMeasure& measure) {
    const f64 k = RoundDegreesPerMm(diameter);
    auto arc = [k](f64 a) { return a / k; };
    TTextLine base;
    InitTextLine(base);
    base.font = kRoundFontName;
    base.caseMode = 'K';
    base.widthMode = 'V';
    base.widthFactor = 1;
    base.lineWidth = 1;
    base.slant = 0;
    base.spacing = 2.5f;
    base.radius = 0;
    base.angle = 0;
    base.lineGap = 15;
    std::vector<TTextLine> out;
    auto add = [&](u8 alignment, char direction, std::string_view text, u16 layer, f64 x, f64 y, f32 height) {
        TTextLine l = base;
        l.alignment = alignment;
        l.direction = direction;
        l.text = text;
        l.layer = layer;
        l.x = f32(x);
        l.y = f32(y);
        l.height = height;
        out.push_back(l);
        return l;
    };
    // A quarter of the small height: small = 4 leaves a gap of 1 between feet and inches.
    const f64 gapS = 2.5 * small / 10.0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool b = pass == 1;
        const char dir = b ? 'N' : 'P';
        add('Z', dir, "ft", 1, b ? -21.9 : -7.1, arc(b ? 200 : 15), large);
        for (const TRoundTableRow& r : rows) {
            // The two copies of a mark lie half a circumference apart. With diameter 50, angle 90
            // gives -39.27 in the first pass and 39.27 in the second.
            const f64 y = b ? arc(180 - f64(r.angle)) : -arc(r.angle);
            const std::string mark(1, char(r.markKind == 1 ? kRoundMarkAlt : kRoundMark));
            add(140, dir, mark, 0, b ? -15 : -14, y, large);
            if (r.kind != kRoundRowLabelled) continue;
            // Moves the label half a large height off its mark, in opposite directions for the two
            // passes because their texts face opposite ways.
            const f64 ly = b ? y - large / 2.0 : large / 2.0 + y;
            const TTextLine first = add(204, dir, r.label.View(), 1, b ? -19 : -10, ly, large);
            if (r.second.Length() == 0) continue;
            // The inches start where the feet end, so the finished first line is measured. Width 8
            // and gap 1 put them at x = -1 in the first pass and -28 in the second.
            const f64 w = measure(first);
            add(204, dir, r.second.View(), 2, b ? -19 - (w + gapS) : -10 + w + gapS, ly, small);
        }
    }
    return out;
}

bool WriteRoundEngraving(const std::vector<TTextLine>& lines) {
    TTextBlockHeader header;
    InitTextBlockHeader(header);
    // Lines beyond kMaxTextLines are dropped, and the header carries the reduced count.
    const std::size_t n = std::min<std::size_t>(lines.size(), kMaxTextLines);
    header.lineCount = i16(n);
    // Zeroed in advance, so the part of a slot that a line does not fill is written as zeros.
    std::vector<u8> bytes(std::size_t(kTextHeaderSize) + n * kTextSlotSize, 0);
    std::memcpy(bytes.data(), &header, kTextHeaderSize);
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(bytes.data() + kTextHeaderSize + i * kTextSlotSize, &lines[i], kTextLineSize);
    if (!bytefile::Create(kTextStoreName, bytes.data(), int(bytes.size()))) return false;
    // The header in memory follows only after the file was written; on failure it keeps describing
    // the old store.
    TextBlockHeader = header;
    return true;
}

}  // namespace quor
