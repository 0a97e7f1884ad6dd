#include "toolpath/PropertyStore.h"

#include <algorithm>
#include <cstdio>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

// Indexed by id + 999.
constexpr std::string_view kTypeCodes[kPropertyTypeCount] = {
    "BOHRUN", "SPIRBO", "SENKUN", "TASCHE", "SCHR\xC4G", "SPIEGF", "RANDFL", "STRECK", "LINIEA",
    "RELIEF", "ELLIPS", "VERLAU", "KOZYLI", "LINVER", "SURFA2", "GITTER", "LINGRA", "SURFA3",
    "RMAUER", "SURFAS", "SAND__", "ORNPKT", "STREKA", "RSSKAL", "KONTUR", "EINF\xDCG", "FLAE3D",
    "POLYRA", "SURFAR", "POLYLA", "KORDEL", "BALLFL", "LINE3D", "RKETTE", "MUSTFL", "RWEAVE",
    "RSCHNE", "HAMMER", "RWEAS1", "MUSTLI", "LEITKU", "SCULPT", "DREHBA",
};

bool PropertyStoreStartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

std::string CutLine(std::string_view s) { return std::string(s.substr(0, kPropertyLineMax)); }

// The number of a header line: its six characters after the "#" converted
// as a whole; false when they do not convert.
bool HeaderNumber(std::string_view line, i32& n) {
    i32 errorPos = 0;
    n = ValInt(CopyStr(line, 2, 6), errorPos);
    return errorPos == 0;
}

// Lines end with LF or CR LF; a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t lf = bytes.find('\n', at);
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        std::size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
        if (end > at && lf != std::string_view::npos && bytes[end - 1] == '\r') --end;
        lines.push_back(CutLine(bytes.substr(at, end - at)));
        at = next;
    }
    return lines;
}

// An entry is one line of the store: line ends inside it become blanks, so
// a value can never start a header or a line of its own.
std::string StoreLine(std::string_view entry) {
    std::string s = CutLine(entry);
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Runs the guarded wrappers on a clean CamError: true when none failed; the
// earlier pending code comes back then, a failure's code stays.
class IoRun {
public:
    IoRun() : before_(CamError) { CamError = 0; }
    bool Finish(bool ok) {
        if (ok && CamError == 0) {
            CamError = before_;
            return true;
        }
        if (CamError == 0) CamError = kErrBlock;
        return false;
    }

private:
    i32 before_;
};

bool PropertyStoreReadWholeFile(std::string_view name, std::string& bytes) {
    IoRun run;
    TFile f;
    Assign(f, name);
    if (CamError == 0) Reset(f, 1, 0);
    bool ok = false;
    if (CamError == 0) {
        const i32 size = FileSize(f);
        bytes.assign(std::size_t(size > 0 ? size : 0), '\0');
        i32 done = 0;
        if (CamError == 0 && size > 0) BlockRdL(f, bytes.data(), size, done);
        ok = CamError == 0 && done == size;
    }
    if (f.IsOpen()) Close(f);
    return run.Finish(ok);
}

bool WriteWholeFile(std::string_view name, std::string_view bytes) {
    IoRun run;
    TFile f;
    Assign(f, name);
    if (CamError == 0) Rewrite(f, 1);
    bool ok = false;
    if (CamError == 0) {
        i32 done = 0;
        if (!bytes.empty()) BlockWrL(f, bytes.data(), i32(bytes.size()), done);
        ok = CamError == 0 && done == i32(bytes.size());
    }
    if (f.IsOpen()) Close(f);
    return run.Finish(ok);
}

}  // namespace

// ---- Type codes ---------------------------------------------------------------

std::string_view PropertyTypeCode(i16 id) {
    if (id < ptBohrun || id > ptDrehba) return {};
    return kTypeCodes[id - ptBohrun];
}

i16 PropertyTypeOfLine(std::string_view line) {
    if (line.size() < 6) return ptNone;
    const std::string_view code = line.substr(0, 6);
    for (int k = 0; k < kPropertyTypeCount; ++k)
        if (kTypeCodes[k] == code) return i16(ptBohrun + k);
    return ptNone;
}

// ---- Block lines and links ------------------------------------------------------

void ClearPropertyLines(TPropertyLines& lines) {
    for (std::string& s : lines) s.clear();
}

void SetPropertyEntry(TPropertyLines& lines, std::string_view code, std::string_view value) {
    std::string& entry = lines[0];
    if (!entry.empty() && !PropertyStoreStartsWith(entry, code)) return;
    entry = CutLine(std::string(code) + " " + std::string(value));
}

std::string GetPropertyEntry(const TPropertyLines& lines, std::string_view code) {
    if (!PropertyStoreStartsWith(lines[0], code)) return std::string();
    return lines[0].substr(code.size());
}

std::string FormatObjectNumber(i32 n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", int(n));
    return buf;
}

std::string PropertyHeaderLine(i32 n) { return "#" + FormatObjectNumber(n); }

i32 PropertyBlockOfZ(f32 z) {
    const f32 n = -(z + 1000.0f);
    // Compared before rounding, so huge or odd z never reach Round.
    if (!(n > 0.0f && n < 32000.0f)) return -1;
    const i32 r = Round(n);
    return r >= 1 && r <= kMaxPropertyNumber ? r : -1;
}

bool SetPropertyLink(f32& z, i32 n) {
    if (n < 1 || n > kMaxPropertyNumber) return false;
    z = -f32(n + 1000);
    return true;
}

// ---- The store on disk ------------------------------------------------------------

void CreatePropertyStore() { CreateEmptyFile(kPropertyStoreFile); }

TPropertyLines ReadPropertyBlock(i32 n) {
    PropertyStoreImage image;
    if (!image.Load()) return TPropertyLines{};
    return image.Block(n);
}

i32 NextPropertyNumber() {
    CreateFileIfMissing(kPropertyStoreFile);
    PropertyStoreImage image;
    if (!image.Load()) return 1;
    return image.NextNumber();
}

bool WritePropertyBlock(i32 n, const TPropertyLines& lines) {
    PropertyStoreImage image;
    if (!image.Load()) return false;
    image.PutBlock(n, lines);
    return image.Commit();
}

bool DeletePropertyBlock(i32 n) {
    PropertyStoreImage image;
    if (!image.Load()) return false;
    if (!image.HasBlock(n)) return true;
    image.RemoveBlock(n);
    return image.Commit();
}

i16 PropertyTypeOf(i32 n) { return PropertyTypeOfLine(ReadPropertyBlock(n)[0]); }

bool WriteReliefPropertyLine(i32 n, std::string_view value) {
    TPropertyLines lines;
    lines[0] = CutLine(std::string(PropertyTypeCode(ptRelief)) + " " + std::string(value));
    return WritePropertyBlock(n, lines);
}

// ---- The store in memory -------------------------------------------------------------

bool PropertyStoreImage::Load() {
    original_.clear();
    if (sys::FileExists(kPropertyStoreFile) && !PropertyStoreReadWholeFile(kPropertyStoreFile, original_)) {
        original_.clear();
        Parse("");
        return false;
    }
    const std::string bytes = original_;
    Parse(bytes);
    return true;
}

void PropertyStoreImage::Parse(std::string_view bytes) {
    preamble_.clear();
    blocks_.clear();
    for (std::string& line : SplitLines(bytes)) {
        if (!line.empty() && line[0] == '#') {
            i32 n = 0;
            const bool valid = HeaderNumber(line, n);
            blocks_.push_back(Block_{std::move(line), valid ? n : kNoNumber, {}});
        } else if (blocks_.empty()) {
            preamble_.push_back(std::move(line));
        } else {
            blocks_.back().lines.push_back(std::move(line));
        }
    }
    Index();
}

void PropertyStoreImage::Index() {
    first_.clear();
    largest_ = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const i32 n = blocks_[i].number;
        if (n == kNoNumber) continue;
        first_.emplace(n, i);
        largest_ = std::max(largest_, n);
    }
}

TPropertyLines PropertyStoreImage::Block(i32 n) const {
    TPropertyLines lines;
    const auto it = first_.find(n);
    if (it != first_.end() && !blocks_[it->second].lines.empty()) lines[0] = blocks_[it->second].lines[0];
    return lines;
}

void PropertyStoreImage::PutBlock(i32 n, const TPropertyLines& lines) {
    std::vector<std::string> kept;
    for (const std::string& entry : lines)
        if (!entry.empty()) kept.push_back(StoreLine(entry));
    const auto it = first_.find(n);
    if (it != first_.end()) {
        blocks_[it->second].lines = std::move(kept);
        return;
    }
    blocks_.push_back(Block_{PropertyHeaderLine(n), n, std::move(kept)});
    first_.emplace(n, blocks_.size() - 1);
    largest_ = std::max(largest_, n);
}

void PropertyStoreImage::RemoveBlock(i32 n) {
    const auto it = first_.find(n);
    if (it == first_.end()) return;
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(it->second));
    Index();
}

std::vector<PropertyStoreImage::Entry> PropertyStoreImage::ValidBlocks() const {
    std::vector<Entry> entries;
    for (const Block_& b : blocks_)
        if (b.number != kNoNumber) entries.push_back(Entry{b.number, b.lines.empty() ? std::string() : b.lines[0]});
    return entries;
}

std::string PropertyStoreImage::Text() const {
    std::string text;
    auto put = [&text](const std::string& line) {
        text += line;
        text += "\r\n";
    };
    for (const std::string& line : preamble_) put(line);
    for (const Block_& b : blocks_) {
        put(b.header);
        for (const std::string& line : b.lines) put(line);
    }
    return text;
}

bool PropertyStoreImage::CommitText(std::string_view text) const {
    const bool ok = WriteWholeFile(kPropertyBackupFile, original_) &&
                    WriteWholeFile(sys::BesideName(kPropertyStoreFile), text);
    if (!ok) {
        sys::PlaceBeside(kPropertyStoreFile, false);
        return false;
    }
    IoRun run;
    return run.Finish(PlaceBeside(kPropertyStoreFile, true, false));
}

}  // namespace quor
