#include "drawing/FontCatalogue.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "fonts/ByteFile.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

constexpr int kMaxFileName = 24;
constexpr int kMaxFontName = 32;
constexpr int kShortNameLength = 12;
constexpr int kFontNameOffset = 15;
// Baseline of the sample in font units: descenders stay inside the box.
constexpr f32 kSampleBaseline = 4.0f;

bool UpperContains(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

bool IsFontFileName(std::string_view name) { return UpperContains(name, ".QZE") || UpperContains(name, ".qze"); }

bool InProgramDir(std::string_view name) { return FileExistsStr(ProgramDir + std::string(name)); }

// A free short name for a long one: the first 12 characters, else the first
// 10 with a suffix 01..99, else "__"; empty when even that is taken.
std::string FreeShortName(std::string_view stem) {
    std::string name = std::string(stem.substr(0, kShortNameLength)) + ".QZE";
    if (!InProgramDir(name)) return name;
    const std::string head(stem.substr(0, kShortNameLength - 2));
    for (int k = 1; k <= 99; ++k) {
        name = head + char('0' + k / 10) + char('0' + k % 10) + ".QZE";
        if (!InProgramDir(name)) return name;
    }
    name = head + "__.QZE";
    return InProgramDir(name) ? std::string() : name;
}

// Renames a font whose name is too long for a text line; false (reported)
// when it gets no name.
bool ShortenName(std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = std::string_view(name).substr(0, dot == std::string::npos ? name.size() : dot);
    if (stem.size() <= std::size_t(kShortNameLength)) return true;
    const std::string shortName = FreeShortName(stem);
    bool ok = !shortName.empty();
    if (ok) {
        const i32 before = CamError;
        CamError = 0;
        ReNameFile(ProgramDir + name, ProgramDir + shortName);
        ok = CamError == 0 && InProgramDir(shortName);
        if (ok) CamError = before;
    }
    if (!ok) {
        LogCommand(kMsgFontLeftOut, "Font left out: " + name);
        ShowInfo(MessageText(kMsgFontLeftOut, -39) + "\r\n" + name);
        return false;
    }
    name = shortName;
    return true;
}

std::string ReadFontName(const std::string& fileName) {
    ShortString<kMaxFontName> s;
    if (bytefile::ReadAt(ProgramDir + fileName, kFontNameOffset, &s, int(sizeof s)) < int(sizeof s)) return {};
    return std::string(s.View());
}

// Byte-wise order of the short strings; the earlier of equal keys first.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::string_view(keys[a]).compare(keys[b]) < 0;
    });
    return order;
}

template <int N>
void PutShort(std::string& out, std::string_view s) {
    ShortString<N> v(s.substr(0, N));
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

bool WriteCatalogue(const TFontCatalogue& c) {
    std::string bytes;
    const i16 count = i16(c.fileNames.size() + 1);
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const std::string& n : c.fileNames) PutShort<kMaxFileName>(bytes, n);
    for (const std::string& n : c.fontNames) PutShort<kMaxFontName>(bytes, n);
    const i32 before = CamError;
    CamError = 0;
    TFile f;
    Assign(f, ProgramDir + kFontCatalogueFile);
    Rewrite(f, 1);
    i32 done = 0;
    if (CamError == 0) BlockWrL(f, bytes.data(), i32(bytes.size()), done);
    if (f.IsOpen()) Close(f);
    const bool ok = CamError == 0 && done == i32(bytes.size());
    if (ok) CamError = before;
    return ok;
}

}  // namespace

TFontCatalogue ReadFontCatalogue(bool withFontNames) {
    TFontCatalogue c;
    const std::string file = ProgramDir + kFontCatalogueFile;
    const i64 size = bytefile::Size(file);
    i16 stored = 0;
    if (size < 2 || bytefile::ReadAt(file, 0, &stored, 2) != 2) return c;
    // Every entry has its file name and its font name in the file.
    const int entrySize = kCatalogueFileNameSize + kCatalogueFontNameSize;
    const int count = int(std::clamp<i64>(i64(stored) - 1, 0, std::min<i64>(kMaxCatalogueFonts, (size - 2) / entrySize)));
    if (count == 0) return c;
    const int full = std::max(0, int(stored) - 1);  // the font names follow every stored file name
    std::vector<ShortString<kMaxFileName>> files;
    files.resize(std::size_t(count));
    if (bytefile::ReadAt(file, 2, files.data(), count * kCatalogueFileNameSize) != count * kCatalogueFileNameSize) return c;
    std::vector<ShortString<kMaxFontName>> fonts;
    if (withFontNames) {
        fonts.resize(std::size_t(count));
        const i64 at = 2 + i64(std::min(full, kMaxCatalogueFonts)) * kCatalogueFileNameSize;
        if (at + i64(count) * kCatalogueFontNameSize > size ||
            bytefile::ReadAt(file, at, fonts.data(), count * kCatalogueFontNameSize) != count * kCatalogueFontNameSize)
            fonts.assign(std::size_t(count), ShortString<kMaxFontName>());  // a cut table: names only
    }
    for (int i = 0; i < count; ++i) {
        c.fileNames.emplace_back(files[std::size_t(i)].View());
        if (withFontNames) c.fontNames.emplace_back(fonts[std::size_t(i)].View());
    }
    return c;
}

std::string FontSortKey(std::string_view fontName) {
    std::string key;
    for (unsigned char ch : fontName.substr(0, kMaxFontName)) {
        switch (ch) {
            case 129: case 154: case 220: case 252: key += "UE"; break;
            case 132: case 142: case 196: case 228: key += "AE"; break;
            case 148: case 153: case 214: case 246: key += "OE"; break;
            case 223: case 225: key += "SS"; break;
            default: key += (ch >= 'a' && ch <= 'z') ? char(ch - 32) : char(ch);
        }
    }
    if (key.size() > std::size_t(kMaxFontName)) key.resize(kMaxFontName);
    return key;
}

std::vector<std::string> BuildFontCatalogue(bool byFileName) {
    KernelInfoLine(1, MessageText(kMsgBuildingFontList, -39), 261, 274);
    std::vector<std::string> names, leftOut;
    TFindEntry search;
    for (i32 r = FindFirstEntry(ProgramDir + "*.*", faArchive, search); r == 0 && names.size() < kMaxCatalogueFonts;
         r = FindNextEntry(search))
        if (IsFontFileName(search.rec.Name)) names.push_back(search.rec.Name.substr(0, kMaxFileName));
    FindCloseEntry(search);
    std::sort(names.begin(), names.end());  // listing order is the file system's; start from a fixed one

    TFontCatalogue c;
    for (std::string& n : names) {
        if (ShortenName(n)) c.fileNames.push_back(n);
        else leftOut.push_back(n);
    }
    if (c.fileNames.empty()) {
        WriteFontHeaderFile(ProgramDir + kEmptyFontFile);
        c.fileNames.push_back(kEmptyFontFile);
        ShowInfo(MessageText(kMsgNoFontFound, -39) + "\r\n" + MessageText(kMsgNoFontFiles, -39));
    }
    std::vector<std::string> fonts;
    if (byFileName) {
        const std::vector<std::size_t> order = SortedOrder(c.fileNames);
        std::vector<std::string> sorted;
        for (std::size_t i : order) sorted.push_back(c.fileNames[i]);
        c.fileNames = std::move(sorted);
        for (const std::string& n : c.fileNames) c.fontNames.push_back(ReadFontName(n));
    } else {
        std::vector<std::string> keys;
        for (const std::string& n : c.fileNames) {
            c.fontNames.push_back(ReadFontName(n));
            keys.push_back(FontSortKey(c.fontNames.back()));
        }
        const std::vector<std::size_t> order = SortedOrder(keys);
        TFontCatalogue sorted;
        for (std::size_t i : order) {
            sorted.fileNames.push_back(c.fileNames[i]);
            sorted.fontNames.push_back(c.fontNames[i]);
        }
        c = std::move(sorted);
    }
    WriteCatalogue(c);
    KernelInfoLine(0, "", 261, 274);
    return leftOut;
}

bool WriteFontHeaderFile(std::string_view name) {
    if (name.empty()) return false;
    return bytefile::Create(name, &FontHeader, kQzeHeaderSize);
}

std::string DefaultFontSample() { return std::string("ABC\x8E" "abc\x94" "123\x81" "!&?\xE1"); }

i32 LayFontSample(std::string_view fontFile, std::string_view sample, f32 unitsWide, const std::string& out) {
    const std::string text(sample.empty() ? DefaultFontSample() : std::string(sample.substr(0, 30)));
    LoadFont(fontFile);
    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(out, 2, ch, 2);
    if (ch != 0) {
        f32 x = 1.0f;
        for (unsigned char c : text) {
            if (x > unitsWide) break;
            if (!GlyphPresent(c)) continue;
            TGlyphPlacement place{};
            place.channel = u16(ch);
            place.code = c;
            place.x = x;
            place.y = kSampleBaseline;
            place.scale = 1.0f;
            place.widthFactor = 1.0f;
            DecodeGlyph(place);
            FlushGlyphRecords();
            x += GlyphAdvance(c) + 2.5f;
        }
        CloseChannel(ch);
    }
    return i32(FileRecordCount(out));
}

void CheckFontFilesPresent() {
    TFindEntry search;
    const bool found = FindFirstEntry("*.QZE", faArchive, search) == 0;
    FindCloseEntry(search);
    if (!found) ShowErrorNumber(kMsgNoFontFiles);
}

}  // namespace quor
