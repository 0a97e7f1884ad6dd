#include "drawing/PathHeaderStrip.h"

#include <cstring>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

bool IsHeaderKind(u8 k) {
    return k == kKindExtentMin || k == kKindExtentMax || k == kKindHeader6 || k == kKindHeader7 ||
           k == kKindBlockEnd || (k >= kKindToolShape && k <= kKindToolLast);
}

}  // namespace

bool StripPathHeader(const std::string& file, TStrippedHeader& kept, i32& headers) {
    headers = 0;
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return false;
    for (const TVectorRecord& r : recs) headers += r.kind == kKindToolLast;
    if (headers != 1) return true;
    // The first header's records in their order: 1, 5, 6, 7, 150-157.
    const u8 order[kPathHeaderRecords] = {kKindExtentMin,  kKindExtentMax,   kKindHeader6,     kKindHeader7,
                                          kKindToolShape,  kKindToolColour,  kKindToolName1,   kKindToolName2,
                                          kKindToolSpare,  kKindToolFeedKind, kKindToolFeed,   kKindToolLast};
    kept = TStrippedHeader{};
    bool seen[kPathHeaderRecords] = {};
    bool endSeen = false;
    std::vector<TVectorRecord> body;
    body.reserve(recs.size());
    for (const TVectorRecord& r : recs) {
        if (!IsHeaderKind(r.kind)) {
            body.push_back(r);
            continue;
        }
        if (r.kind == kKindBlockEnd) {
            if (!endSeen) kept.header[kPathHeaderRecords] = r;
            endSeen = true;
            continue;
        }
        for (int k = 0; k < kPathHeaderRecords; ++k)
            if (order[k] == r.kind && !seen[k]) {
                kept.header[k] = r;
                seen[k] = true;
                break;
            }
    }
    if (!endSeen) kept.header[kPathHeaderRecords] = MakeRecord(kKindBlockEnd, 0, 0);
    TVectorRecord buffer[kPathBlockRecords] = {};
    std::memcpy(buffer, &kept.header[0], sizeof(TVectorRecord) * kPathHeaderRecords);
    ToolFromHeaderRecords(buffer, kept.tool);
    return WriteRecordsAside(file, i32(sizeof(TVectorRecord)), body.data(), i64(body.size()), false);
}

bool RestorePathHeader(const std::string& file, const TStrippedHeader& kept) {
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(file, recs)) return false;
    TExtent2D extent = EmptyPathExtent();
    for (const TVectorRecord& r : recs)
        if (r.kind >= 10 && r.kind <= 12) WidenExtent(extent, r.x, r.y);
    TPathHeader h = kept.header;
    const i32 endPos = kPathHeaderRecords + i32(recs.size());
    CompletePathHeader(h, extent, 0, endPos);
    std::vector<TVectorRecord> out;
    out.reserve(recs.size() + kPathBlockRecords);
    out.insert(out.end(), &h[0], &h[0] + kPathHeaderRecords);
    out.insert(out.end(), recs.begin(), recs.end());
    out.push_back(h[kPathHeaderRecords]);
    return WriteRecordsAside(file, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
}

}  // namespace quor
