#include "text/SignFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "fonts/ByteFile.h"
#include "fonts/TextLineLayout.h"
#include "fonts/TextStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "text/SignSets.h"

namespace quor {

std::vector<f32> SignFitFactors(i16 mode, f64 available, const std::vector<TSignFitLine>& lines) {
    std::vector<f32> factors(lines.size(), -1.0f);
    if (mode == kSignFitReset) {
        std::fill(factors.begin(), factors.end(), 1.0f);
        return factors;
    }
    // A sign whose margins leave no width cannot take any text: a factor of
    // 0 or below would blank or mirror the lines.
    if (!(available > 0)) return factors;
    if (mode == kSignFitCommon) {
        f64 widest = 0;
        for (const TSignFitLine& l : lines)
            if (l.valid) widest = std::max(widest, f64(l.width));
        if (widest > available)
            for (std::size_t k = 0; k < lines.size(); ++k)
                if (lines[k].valid) factors[k] = f32(available / widest);
        return factors;
    }
    if (mode != kSignFitByHeight) return factors;
    // Heights rounded to 0.001 mm; at most kSignFitHeights of them.
    std::map<i64, f64> widest;
    auto key = [](f32 h) { return i64(std::llround(f64(h) * 1000.0)); };
    for (const TSignFitLine& l : lines) {
        if (!l.valid) continue;
        auto it = widest.find(key(l.height));
        if (it == widest.end()) {
            if (int(widest.size()) < kSignFitHeights) widest.emplace(key(l.height), f64(l.width));
        } else {
            it->second = std::max(it->second, f64(l.width));
        }
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].valid) continue;
        auto it = widest.find(key(lines[k].height));
        // A height whose widest line measures nothing keeps factor 1.0.
        factors[k] = it == widest.end() || !(it->second > 0) ? 1.0f : f32(available / it->second);
    }
    return factors;
}

std::vector<TSignFitRange> SignFitRanges(const TSignSetParams& p, i16 plateKind, bool singleOnly, int storeCount) {
    std::vector<TSignFitRange> out;
    const int count = std::clamp(storeCount, 0, kMaxTextLines);
    if (singleOnly) {
        out.push_back({0, std::clamp<int>(int(p.lineCount), 0, count)});
        return out;
    }
    if (p.fitScope != kSignFitPerSign || p.fitMode == kSignFitReset) {
        out.push_back({0, count});
        return out;
    }
    // Each sign of the plate by itself: as many lines as one sign of the
    // plate's kind carries.
    const int n = plateKind == kPlateTableSigns ? SignTableLineCount(p) : std::max<int>(int(p.lineCount), 0);
    if (n < 1) return out;
    const int signs = std::clamp<int>(int(p.signCount), 0, 4000);
    for (int s = 0; s < signs && s * n < count; ++s) out.push_back({s * n, std::min((s + 1) * n, count)});
    return out;
}

bool FitSignTexts(bool singleOnly) {
    const TSignSetParams p = ReadSignSetParams();
    TTextBlockHeader header{};
    ReadTextBlockHeader(header);
    const int count = std::clamp<int>(header.lineCount, 0, kMaxTextLines);
    if (count == 0) return true;
    std::vector<u8> bytes(std::size_t(kTextHeaderSize) + std::size_t(count) * kTextSlotSize, 0);
    const int got = bytefile::ReadAt(kTextStoreName, 0, bytes.data(), int(bytes.size()));
    if (got < kTextHeaderSize) return true;
    const int have = std::min(count, (got - kTextHeaderSize + kTextSlotSize - kTextLineSize) / kTextSlotSize);
    auto lineAt = [&](int k) { return bytes.data() + kTextHeaderSize + std::size_t(k) * kTextSlotSize; };
    const f64 available = f64(p.width) - p.left - p.right;
    const i16 plateKind = AutoSignState ? AutoSignState->plateSignKind : i16(kPlateSingleSigns);
    const i16 mode = p.fitMode;
    for (const TSignFitRange& range : SignFitRanges(p, plateKind, singleOnly, have)) {
        std::vector<TTextLine> lines;
        std::vector<TSignFitLine> measured;
        for (int k = range.first; k < range.last; ++k) {
            TTextLine line;
            std::memcpy(&line, lineAt(k), kTextLineSize);
            TSignFitLine m;
            m.height = line.height;
            m.valid = !TextLineInvalid(line) && line.layer <= 50;
            if (m.valid && mode != kSignFitReset) {
                TTextLine probe = line;
                probe.widthMode = 'V';
                probe.widthFactor = 1.0f;
                f32 h = 0, w = 0;
                MeasureTextLine(header, probe, h, w);
                m.width = std::fabs(w);
            }
            lines.push_back(line);
            measured.push_back(m);
        }
        const std::vector<f32> factors = SignFitFactors(mode, available, measured);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (factors[i] < 0 || !measured[i].valid) continue;
            TTextLine& line = lines[i];
            line.widthFactor = factors[i];
            if (mode == kSignFitReset) {
                line.widthMode = 'T';
                TTextFrame frame{};
                ComputeTextLineFrame(header, line, frame, false, 0, 0);
            }
            std::memcpy(lineAt(range.first + int(i)), &line, kTextLineSize);
        }
    }
    return bytefile::Create(kTextStoreName, bytes.data(), got);
}

void ClampLineRange(i32& first, i32& last, i32 count) {
    first = std::max(std::min(first, count), 1);
    last = std::max(std::min(last, count), first);
}

bool WriteSignTextList(const std::string& file, i32 first, i32 last, bool numbered) {
    TTextFile out;
    Assign(out, file);
    RewriteT(out);
    if (!out.IsOpen()) return false;
    for (i32 n = first; n <= last; ++n) {
        TTextLine line;
        std::string text;
        if (ReadStoredTextLine(kTextStoreName, n, line) >= int(kTextLineSize))
            text.assign(line.text.chars, std::min<std::size_t>(line.text.len, sizeof line.text.chars));
        // The exchange file holds the editor's code page; an empty text is a
        // blank so that reading the list back keeps the line.
        if (text.empty()) text = " ";
        for (char& c : text) c = char(DosToAnsiAlways(u8(c)));
        if (numbered) {
            char number[16];
            std::snprintf(number, sizeof number, "%03d:", int(n));
            text = number + text;
        }
        sys::WriteLn(out, text);
    }
    Close(out);
    return true;
}

}  // namespace quor
