#include "jobs/CamSortToolList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"
#include "jobs/CamSortFiles.h"
#include "platform/PascalFile.h"
#include "toolpath/DepthPasses.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

constexpr int kTlHeaderRecords = 13;  // kind 1 .. the first record after kind 157

// Key columns of the text, in the order of the bits, with their widths.
struct TTlColumn {
    u32 bit;
    const char* key;
    int width;
    int decimals;
};
constexpr TTlColumn kTlColumns[] = {
    {0x2, "FEt=", 6, 3},   {0x4, "FrS=", 6, 3},    {0x8, "Fwi=", 6, 3},    {0x10, "Frk=", 6, 3},
    {0x20, "Vxy=", 7, 3},  {0x40, "EVZ=", 7, 3},   {0x80, "Spd=", 5, 0},   {0x100, "Stz=", 10, 0},
    {0x200, "WSt=", 4, 0}, {0x400, "Smx=", 8, 3},  {0x800, "Etw=", 8, 3},
};

// The tool's fields are packed: read and written by value.
f32 TlColumnGet(const TToolListEntry& e, int k) {
    switch (k) {
    case 0: return e.tool.FEt;
    case 1: return e.tool.FrS;
    case 2: return e.tool.FWi;
    case 3: return e.tool.FrK;
    case 4: return e.tool.VXY;
    case 5: return e.tool.EVZ;
    case 6: return e.tool.Spd;
    case 7: return e.tool.StZ;
    case 8: return f32(e.tool.WSt);
    case 9: return e.passDepth;
    default: return e.plungeAngle;
    }
}

void TlColumnSet(TToolListEntry& e, int k, f32 v) {
    switch (k) {
    case 0: e.tool.FEt = v; break;
    case 1: e.tool.FrS = v; break;
    case 2: e.tool.FWi = v; break;
    case 3: e.tool.FrK = v; break;
    case 4: e.tool.VXY = v; break;
    case 5: e.tool.EVZ = v; break;
    case 6: e.tool.Spd = v; break;
    case 7: e.tool.StZ = v; break;
    case 8: e.tool.WSt = u16(v); break;
    case 9: e.passDepth = v; break;
    default: e.plungeAngle = v; break;
    }
}

std::string TlPadded(std::string s, std::size_t n) {
    if (s.size() < n) s.resize(n, ' ');
    return s;
}

std::string TlZeroPadded(i32 v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%010d", v);
    return buf;
}

// The value of a sort key and whether the entry qualifies for it.
f64 TlKeyValue(const TToolListEntry& e, int key) {
    const TToolRecord& t = e.tool;
    switch (key) {
    case 1: case 2: return t.WSt;
    case 4: return t.SnR;
    case 5: return t.FrS;
    case 6: return t.FrK;
    case 7: return t.FWi;
    case 8: return t.Off;
    case 9: return t.FEt;
    case 10: return t.VXY;
    case 11: return t.EVZ;
    case 12: return t.Spd;
    case 13: return t.StZ;
    default: return 0;
    }
}

f64 TlKeyStart(int key) {
    switch (key) {
    case 1: return 199;
    case 2: return 0;
    case 12: return 999999;
    case 13: return 100000000;
    default: return 9999;
    }
}

const std::string& TlNameLimit() {
    static const std::string limit = std::string(1, char(255)) + std::string(20, 'Z');
    return limit;
}

bool TlQualifies(const TToolListEntry& e, int key) {
    if (key == 3) return e.tool.Nam.Str() < TlNameLimit();
    const f64 v = TlKeyValue(e, key);
    if (std::isnan(v)) return false;
    return key == 2 ? v >= TlKeyStart(key) : v < TlKeyStart(key);
}

// True when a comes before b by the key (strictly).
bool TlBefore(const TToolListEntry& a, const TToolListEntry& b, int key) {
    if (key == 3) return a.tool.Nam.Str() < b.tool.Nam.Str();
    if (key == 2) return TlKeyValue(a, key) > TlKeyValue(b, key);
    return TlKeyValue(a, key) < TlKeyValue(b, key);
}

void TlSortByKey(TToolList& entries, int key) {
    const std::size_t n = entries.size();
    std::vector<u8> taken(n, 0);
    TToolList sorted;
    sorted.reserve(n);
    for (;;) {
        std::ptrdiff_t best = -1;
        for (std::size_t k = 0; k < n; ++k) {
            if (taken[k] || !TlQualifies(entries[k], key)) continue;
            if (best < 0) {
                best = std::ptrdiff_t(k);
                continue;
            }
            const TToolListEntry& b = entries[std::size_t(best)];
            // Ties go to the earliest entry; on the falling station key to
            // the latest.
            if (TlBefore(entries[k], b, key) || (key == 2 && !TlBefore(b, entries[k], key))) best = std::ptrdiff_t(k);
        }
        if (best < 0) break;
        taken[std::size_t(best)] = 1;
        sorted.push_back(entries[std::size_t(best)]);
    }
    // Entries beyond the key's range follow in their old order.
    for (std::size_t k = 0; k < n; ++k)
        if (!taken[k]) sorted.push_back(entries[k]);
    entries.swap(sorted);
}

void TlFail(TIoErrorCode code, const std::string& label) {
    (void)IOResult();
    CamError = code;
    LogCommand(0, "\"" + label);
}

// A number of the text: the characters as a whole, finite.
bool TlParseNumber(const std::string& s, f64& v) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    if (a == b) return false;
    const std::string t = s.substr(a, b - a);
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(v) && std::abs(v) < 1e30;
}

}  // namespace

bool ToolsEqual(const TToolRecord& a, const TToolRecord& b) {
    return std::abs(a.FrS - b.FrS) < 0.01f && std::abs(a.FWi - b.FWi) < 0.01f && std::abs(a.FrK - b.FrK) < 0.01f &&
           std::abs(a.SnR - b.SnR) < 0.01f;
}

bool ReadToolList(const std::string& camSortFile, TToolList& entries) {
    entries.clear();
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(camSortFile, recs)) return false;
    const i64 size = i64(recs.size());
    i64 p = 0;
    i32 object = 0;
    while (p + kCamSortObjectHeader <= size) {
        const TVectorRecord* h = recs.data() + p;
        if (h[0].kind != kCamSortObjectStart) {
            p += kCamSortObjectHeader;
            continue;
        }
        const i64 n = CamSortObjectCount(h[2]);
        if (n < 0 || p + kCamSortObjectHeader + n > size) break;
        ++object;
        const i64 first = p + kCamSortObjectHeader, end = first + n;
        const std::string name = CamSortObjectName(h);
        for (i64 c = first; c < end; ++c) {
            if (recs[std::size_t(c)].kind != kKindToolShape) continue;
            // A kind-150 record without its whole header inside the object
            // is no path block.
            if (c - 4 < first || c - 4 + kTlHeaderRecords > end) continue;
            if (i32(entries.size()) >= kToolListMax) {
                ShowInfo(MessageText(kMsgToolListFull1, -39) + "\r\n3999\r\n" + MessageText(kMsgToolListFull2, -39));
                CamError = kCamErrorToolListFull;
                return false;
            }
            const TVectorRecord* b = recs.data() + (c - 4);
            TToolListEntry e;
            e.headerIndex = i32(c - 4);
            e.blockLength = RecordInt(b[0]);
            const TVectorRecord& onOff = b[8];
            e.objectNumber = onOff.y >= 0.0f ? object : -object;
            const f32 seq = onOff.x;
            e.sequence = std::isfinite(seq) && std::abs(seq) < 1e9f ? i32(std::lround(seq)) : 0;
            e.passDepth = b[5].y;
            e.plungeAngle = onOff.value;
            ToolFromHeaderRecords(b, e.tool);
            e.extent[0] = h[0];
            e.extent[1] = h[1];
            e.nameRecord = h[2];
            e.objectName = name.substr(0, 37);
            entries.push_back(e);
            // On after the block's end record.
            i64 k = c;
            while (k < end && recs[std::size_t(k)].kind != kKindBlockEnd) ++k;
            c = k;
        }
        p = end;
    }
    return true;
}

void NumberToolList(TToolList& entries) {
    i32 largest = 0;
    for (const TToolListEntry& e : entries)
        if (e.sequence < kToolListMax) largest = std::max(largest, e.sequence);
    i32 next = largest + 1;
    for (TToolListEntry& e : entries)
        if (e.sequence == 0) e.sequence = next++;
    const std::size_t n = entries.size();
    std::vector<u8> taken(n, 0);
    TToolList ordered;
    ordered.reserve(n);
    for (;;) {
        std::ptrdiff_t best = -1;
        for (std::size_t k = 0; k < n; ++k) {
            const i32 s = entries[k].sequence;
            if (taken[k] || s <= 0 || s >= kToolListMax) continue;
            if (best < 0 || s < entries[std::size_t(best)].sequence) best = std::ptrdiff_t(k);
        }
        if (best < 0) break;
        taken[std::size_t(best)] = 1;
        ordered.push_back(entries[std::size_t(best)]);
    }
    for (std::size_t k = 0; k < n; ++k)
        if (!taken[k]) ordered.push_back(entries[k]);
    for (std::size_t k = 0; k < n; ++k) ordered[k].sequence = i32(k + 1);
    entries.swap(ordered);
}

bool WriteToolListBack(const std::string& camSortFile, const TToolList& entries) {
    TFile f;
    sys::Assign(f, camSortFile);
    const u8 mode = FileMode;
    FileMode = 2;
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    FileMode = mode;
    if (!f.IsOpen()) {
        TlFail(kErrReset, "Reset " + camSortFile);
        return false;
    }
    const i64 size = sys::FileSize(f);
    for (const TToolListEntry& e : entries) {
        if (e.headerIndex < 0 || i64(e.headerIndex) + 12 > size) continue;
        TPathHeader h;
        BuildPathHeader(0, e.tool, h, 0.0f);
        h[5].y = e.passDepth;
        h[8] = MakeRecord(kKindToolSpare, f32(e.sequence), e.objectNumber >= 0 ? 1.0f : -1.0f, e.plungeAngle);
        h[9] = MakeRecord(kKindToolFeedKind, 0.0f, 0.0f, e.tool.EVZ);
        sys::Seek(f, i64(e.headerIndex) + 4);
        sys::BlockWrite(f, &h[4], 8);
        if (PendingIOResult() != 0) {
            TlFail(kErrBlock, "BlockWrite " + camSortFile);
            sys::Close(f);
            return false;
        }
    }
    sys::Close(f);
    (void)IOResult();
    return true;
}

bool SortToolList(TToolList& entries, i16 criterion) {
    if (criterion == 271) {
        std::reverse(entries.begin(), entries.end());
        return false;
    }
    const int key = criterion & 0xFF;
    if (criterion <= 0 || key < 1 || key > 13) return false;
    TlSortByKey(entries, key);
    if (criterion & 256) std::reverse(entries.begin(), entries.end());
    if (key != 1 && key != 2) return false;
    return std::any_of(entries.begin(), entries.end(), [](const TToolListEntry& e) { return e.tool.WSt == 0; });
}

std::vector<TToolRecord> DistinctTools(const TToolList& entries) {
    std::vector<TToolRecord> distinct;
    for (const TToolListEntry& e : entries) {
        bool known = false;
        for (const TToolRecord& t : distinct)
            if (ToolsEqual(t, e.tool)) {
                known = true;
                break;
            }
        if (!known) distinct.push_back(e.tool);
    }
    return distinct;
}

bool ApplyDistinctStations(TToolList& entries, const std::vector<TToolRecord>& distinct) {
    bool all = true;
    for (TToolListEntry& e : entries) {
        const auto it = std::find_if(distinct.begin(), distinct.end(),
                                     [&](const TToolRecord& t) { return ToolsEqual(t, e.tool); });
        if (it == distinct.end()) {
            all = false;
            continue;
        }
        e.tool.WSt = it->WSt;
    }
    return all;
}

bool PrepareStations(TToolList& entries, bool renumber, std::vector<TToolRecord>& distinct) {
    NumberToolList(entries);
    distinct = DistinctTools(entries);
    if (renumber) {
        for (std::size_t k = 0; k < distinct.size(); ++k) distinct[k].WSt = u16(k + 1);
    } else {
        std::vector<u8> claimed(kToolListMax, 0);
        for (TToolRecord& t : distinct) {
            if (t.WSt == 0) continue;
            if (t.WSt < kToolListMax && claimed[t.WSt]) {
                t.WSt = 0;
            } else if (t.WSt < kToolListMax) {
                claimed[t.WSt] = 1;
            }
        }
        int candidate = 1;
        for (TToolRecord& t : distinct) {
            if (t.WSt != 0) continue;
            int s = candidate;
            while (s < kToolListMax - 1 && claimed[std::size_t(s)]) ++s;
            if (claimed[std::size_t(s)]) break;
            t.WSt = u16(s);
            claimed[std::size_t(s)] = 1;
            candidate = s + 1;
        }
    }
    const bool all = ApplyDistinctStations(entries, distinct);
    // The table text lists the tools by station, rising.
    std::stable_sort(distinct.begin(), distinct.end(),
                     [](const TToolRecord& a, const TToolRecord& b) { return a.WSt < b.WSt; });
    return all;
}

bool StationsConsistent(const TToolList& entries) {
    if (entries.empty()) return true;
    TToolList list = entries;
    NumberToolList(list);
    std::vector<TToolRecord> seen;
    for (const TToolListEntry& e : list) {
        if (e.tool.WSt == 0) return false;
        const auto it =
            std::find_if(seen.begin(), seen.end(), [&](const TToolRecord& t) { return ToolsEqual(t, e.tool); });
        if (it != seen.end()) {
            if (it->WSt != e.tool.WSt) return false;
        } else {
            seen.push_back(e.tool);
        }
    }
    for (std::size_t a = 0; a < seen.size(); ++a)
        for (std::size_t b = a + 1; b < seen.size(); ++b)
            if (seen[a].WSt == seen[b].WSt) return false;
    return true;
}

std::string ToolListLine(const TToolListEntry& e, u32 columns) {
    std::string line;
    if (columns & 0x1) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%3d", e.sequence);
        line += buf;
    }
    for (int k = 0; k < int(std::size(kTlColumns)); ++k) {
        const TTlColumn& c = kTlColumns[k];
        if (!(columns & c.bit)) continue;
        const f32 v = TlColumnGet(e, k);
        std::string s = StrReal(v, c.width, c.decimals);
        if (c.width == 8 && s.size() > 8) s.resize(8);
        line += std::string(" ") + c.key + s;
    }
    if (columns & 0x1000) line += " Ptr=" + TlZeroPadded(e.headerIndex);
    if (columns & 0x2000) line += " Dle=" + TlZeroPadded(e.blockLength);
    if (columns & 0x4000) line += " Nam=" + TlPadded(e.tool.Nam.Str(), 20);
    return line;
}

bool WriteToolListText(const std::string& file, const TToolList& entries, u32 columns) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const TToolListEntry& e : entries) lines.push_back(ToolListLine(e, columns));
    return WriteCamSortText(file, lines);
}

TToolListTextRead ReadToolListText(const std::string& file, TToolList& entries) {
    TToolListTextRead result;
    std::vector<std::string> lines;
    if (!ReadCamSortText(file, lines)) return result;
    const int count = int(entries.size());
    if (int(lines.size()) > count) lines.resize(std::size_t(count));
    // Which old entry goes to each place: the line's number, else its own.
    std::vector<int> from(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) from[std::size_t(i)] = i;
    std::vector<int> claimedBy(std::size_t(count), -1);
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string& l = lines[std::size_t(i)];
        if (int(l.size()) > kToolListTextWidthMax) {
            result.refused.push_back(i + 1);
            from[std::size_t(i)] = -1;
            continue;
        }
        f64 v = 0;
        if (l.size() >= 3 && TlParseNumber(l.substr(0, 3), v) && v == std::floor(v)) {
            if (v < 1 || v > count) {
                result.refused.push_back(i + 1);
                from[std::size_t(i)] = -1;
                continue;
            }
            from[std::size_t(i)] = int(v) - 1;
        }
    }
    // A reordering takes every entry once: a number given twice (or the
    // place of an unnumbered line taken by another) is refused.
    for (int i = 0; i < count; ++i) {
        const int b = from[std::size_t(i)];
        if (b < 0) continue;
        if (claimedBy[std::size_t(b)] >= 0) {
            const int other = claimedBy[std::size_t(b)];
            for (int line : {other + 1, i + 1})
                if (line <= int(lines.size()) &&
                    std::find(result.refused.begin(), result.refused.end(), line) == result.refused.end())
                    result.refused.push_back(line);
        } else {
            claimedBy[std::size_t(b)] = i;
        }
    }
    if (!result.refused.empty()) {
        std::sort(result.refused.begin(), result.refused.end());
        return result;
    }
    TToolList next(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) next[std::size_t(i)] = entries[std::size_t(from[std::size_t(i)])];
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string& l = lines[std::size_t(i)];
        TToolListEntry& e = next[std::size_t(i)];
        for (int k = 0; k < int(std::size(kTlColumns)); ++k) {
            const TTlColumn& c = kTlColumns[k];
            const std::size_t at = l.find(c.key);
            if (at == std::string::npos) continue;
            f64 v = 0;
            if (!TlParseNumber(l.substr(at + 4, std::size_t(c.width)), v)) continue;
            if (k == 8 && !(v >= 0 && v < kToolListMax && v == std::floor(v))) continue;
            TlColumnSet(e, k, f32(v));
        }
        const std::size_t at = l.find("Nam=");
        if (at != std::string::npos) {
            std::string name = l.substr(at + 4, 20);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            e.tool.Nam = name;
        }
    }
    for (int i = 0; i < count; ++i) next[std::size_t(i)].sequence = i + 1;
    entries.swap(next);
    result.taken = true;
    return result;
}

bool WriteToolTableText(const std::string& file, const std::vector<TToolRecord>& distinct) {
    std::vector<std::string> lines;
    lines.push_back(MessageText(kMsgToolTableTitle, -39));
    for (const TToolRecord& t : distinct) {
        lines.push_back("WSt=" + StrReal(f32(t.WSt), 4, 0) + " Nam=" + TlPadded(t.Nam.Str(), 20) +
                        " FEt=" + StrReal(t.FEt, 6, 3) + " FrS=" + StrReal(t.FrS, 6, 3) + " Fwi=" +
                        StrReal(t.FWi, 6, 3) + " Frk=" + StrReal(t.FrK, 6, 3));
    }
    return WriteCamSortText(file, lines);
}

bool BuildCamSortJob(const std::string& camSortFile, const std::string& jobFile, TJobBlockDrawer draw) {
    TToolList entries;
    if (!ReadToolList(camSortFile, entries)) return false;
    NumberToolList(entries);
    std::vector<TVectorRecord> recs;
    if (!ReadCamSortRecords(camSortFile, recs)) return false;
    std::vector<TVectorRecord> job;
    for (const TToolListEntry& e : entries) {
        if (e.objectNumber < 0) continue;
        const i64 first = e.headerIndex;
        const i64 n = std::clamp<i64>(e.blockLength, 0, i64(recs.size()) - first);
        std::vector<TVectorRecord> block(recs.begin() + first, recs.begin() + first + n);
        if (draw && !block.empty()) draw(block.data(), i32(block.size()));
        if (e.passDepth > 0.0f || e.plungeAngle > 0.0f) {
            TParamRecord0 params = ReadRecord0();
            InitDepthPassParams(params, DepthPassFields(params).mirrorDepth, e.passDepth, e.plungeAngle);
            TToolRecord tool = e.tool;
            bool cancelled = false;
            f32 deepest = 0.0f;
            std::vector<TVectorRecord> passes;
            const i32 before = CamError;
            CamError = 0;
            SplitRecordsIntoPasses(block, passes, tool, DepthPassFields(params), cancelled, deepest);
            if (cancelled || CamError != 0 || passes.empty()) {
                // A job that silently misses a block is worse than none.
                const bool escaped = CamError == 1;
                CamError = escaped ? 1 : kCamErrorJobDepthPasses;
                if (!escaped)
                    ShowInfo(MessageText(kMsgJobDepthPassesFailed, -39) + "\r\n" + e.objectName + " / " +
                             std::to_string(e.sequence));
                WriteCamSortRecords(jobFile, {});
                return false;
            }
            CamError = before;
            block.swap(passes);
        }
        job.insert(job.end(), block.begin(), block.end());
    }
    return WriteCamSortRecords(jobFile, job);
}

i32 LongestLineOf(const std::string& file) {
    std::vector<std::string> lines;
    if (!ReadCamSortText(file, lines)) return 0;
    std::size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    return i32(std::min<std::size_t>(longest, 100000));
}

}  // namespace quor
