/*
 * Turns a job's record list into tables of contours and blocks, keeps a start position consistent
 * with them and produces shortened copies of the job. BuildJobStatistics has to run first:
 * SyncJobPosition and JobCutAt index the job through its tables, which hold only for the job they
 * were built from. SyncJobPosition then settles a position for JobCutAt, and ReplaceJobFile can
 * store the result. JobToolBlock needs no tables, just a record position.
 */
#include "drawing/JobStart.h"

#include <algorithm>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/PathBlocks.h"

namespace quor {

namespace {

bool JobStartIsMove(u8 kind) { return kind == 11 || kind == 13 || kind == 27; }
bool JobStartIsDraw(u8 kind) { return kind == 10 || kind == 12; }

// Creates blocks on first use, so a job without header or end records still gets block 0 once a
// contour closes. A new block provisionally ends at the last record, so s.records must be set
// before the first call.
TJobBlock& BlockAt(TJobStatistics& s, i32 b) {
    if (i32(s.blocks.size()) <= b) s.blocks.resize(std::size_t(b) + 1, TJobBlock{0, s.records - 1, 0.0f});
    return s.blocks[std::size_t(b)];
}

// The first block whose end is not before r (the last block when none).
i32 BlockOfRecord(const TJobStatistics& s, i32 r) {
    for (std::size_t b = 0; b < s.blocks.size(); ++b)
        if (s.blocks[b].end >= r) return i32(b);
    return std::max(i32(s.blocks.size()) - 1, 0);
}

// Contours lie in file order, so the first whose last draw reaches r is taken. With contours over
// records 4..7 and 12..15, record 6 gives 0, record 9 gives 1 and record 20 falls back to the
// last, 1.
i32 ContourOfRecord(const TJobStatistics& s, i32 r) {
    for (std::size_t c = 0; c < s.contours.size(); ++c)
        if (s.contours[c].lastDraw >= r) return i32(c);
    return std::max(i32(s.contours.size()) - 1, 0);
}

f32 ContoursBefore(const TJobStatistics& s, i32 c) {
    f32 l = 0.0f;
    for (i32 k = 0; k < c && k < i32(s.contours.size()); ++k) l += s.contours[std::size_t(k)].length;
    return l;
}

}  // namespace

void BuildJobStatistics(const std::vector<TVectorRecord>& job, TJobStatistics& s) {
    s = TJobStatistics{};
    s.records = i32(job.size());
    i32 block = 0;
    bool open = false;
    TVectorRecord last{};
    bool havePoint = false;
    // Books the open contour's length to the job and the current block. A second call does
    // nothing, so no contour counts twice.
    auto close = [&] {
        if (!open) return;
        TJobContour& c = s.contours.back();
        s.totalLength += c.length;
        BlockAt(s, block).length += c.length;
        open = false;
    };
    for (i32 i = 0; i < i32(job.size()); ++i) {
        const TVectorRecord& r = job[std::size_t(i)];
        if (r.kind == kKindExtentMin) {
            BlockAt(s, block).headerStart = i;
        } else if (r.kind == kKindBlockEnd) {
            // Closed before the block number advances, so the contour counts for the block it was
            // drawn in.
            close();
            BlockAt(s, block).end = i;
            ++block;
            ++s.blockEnds;
        } else if (r.kind == kKindToolLast) {
            ++s.toolHeaders;
        } else if (JobStartIsMove(r.kind)) {
            close();
            // Two moves in a row leave the first as a contour of length 0 whose lastDraw is its
            // start.
            s.contours.push_back({i, i, 0.0f});
            open = true;
            last = r;
            havePoint = true;
        } else if (JobStartIsDraw(r.kind)) {
            if (open) {
                TJobContour& c = s.contours.back();
                if (havePoint) c.length += RecordDistance(last, r);
                c.lastDraw = i;
            }
            last = r;
            havePoint = true;
        }
    }
    close();
}

void SyncJobPosition(const std::vector<TVectorRecord>& job, const TJobStatistics& s, TJobItem changed,
                     TJobPosition& p) {
    switch (changed) {
        case TJobItem::Block: {
            if (s.blocks.empty()) return;
            p.block = std::clamp(p.block, 0, i32(s.blocks.size()) - 1);
            p.record = s.blocks[std::size_t(p.block)].headerStart;
            p.contour = ContourOfRecord(s, p.record);
            p.length = 0.0f;
            for (i32 b = 0; b < p.block; ++b) p.length += s.blocks[std::size_t(b)].length;
            return;
        }
        case TJobItem::Contour:
            if (s.contours.empty()) return;
            p.contour = std::clamp(p.contour, 0, i32(s.contours.size()) - 1);
            p.record = s.contours[std::size_t(p.contour)].start;
            p.block = BlockOfRecord(s, p.record);
            p.length = ContoursBefore(s, p.contour);
            return;
        case TJobItem::Record: {
            p.record = std::clamp(p.record, 0, std::max(s.records - 1, 0));
            p.block = BlockOfRecord(s, p.record);
            p.contour = ContourOfRecord(s, p.record);
            p.length = ContoursBefore(s, p.contour);
            if (s.contours.empty()) return;
            const TJobContour& c = s.contours[std::size_t(p.contour)];
            // Adds the segments travelled inside the contour. A record before the contour's start,
            // as in a header, adds nothing.
            for (i32 i = c.start + 1; i <= p.record && i <= c.lastDraw; ++i)
                if (JobStartIsDraw(job[std::size_t(i)].kind))
                    p.length += RecordDistance(job[std::size_t(i - 1)], job[std::size_t(i)]);
            return;
        }
        case TJobItem::Length: {
            p.length = std::clamp(p.length, 0.0f, s.totalLength);
            f32 sum = 0.0f;
            // Preset to the last block in case rounding leaves the running sum just below the
            // length.
            p.block = std::max(i32(s.blocks.size()) - 1, 0);
            for (std::size_t b = 0; b < s.blocks.size(); ++b) {
                sum += s.blocks[b].length;
                if (sum >= p.length) {
                    p.block = i32(b);
                    break;
                }
            }
            if (s.contours.empty()) return;
            sum = 0.0f;
            p.contour = i32(s.contours.size()) - 1;
            // Here sum stays the length before the chosen contour. With contours of 10 and 20 and
            // a length of 15, contour 1 is chosen with sum 10; its segments of 4 and 6 give 14,
            // which fits, and 20, which does not, so the record is the first segment's end.
            for (std::size_t c = 0; c < s.contours.size(); ++c) {
                if (sum + s.contours[c].length >= p.length) {
                    p.contour = i32(c);
                    break;
                }
                sum += s.contours[c].length;
            }
            const TJobContour& c = s.contours[std::size_t(p.contour)];
            p.record = c.start;
            for (i32 i = c.start + 1; i <= c.lastDraw; ++i) {
                const f32 seg = JobStartIsDraw(job[std::size_t(i)].kind)
                                    ? RecordDistance(job[std::size_t(i - 1)], job[std::size_t(i)])
                                    : 0.0f;
                if (sum + seg > p.length) break;
                sum += seg;
                p.record = i;
            }
            return;
        }
    }
}

std::vector<TVectorRecord> JobCutAt(const std::vector<TVectorRecord>& job, const TJobStatistics& s,
                                    const TJobPosition& p) {
    std::vector<TVectorRecord> out;
    i32 r = std::clamp(p.record, 0, std::max(s.records - 1, 0));
    const bool header = s.toolHeaders > 0 && !s.blocks.empty();
    if (header) {
        const i32 h = s.blocks[std::size_t(std::clamp(p.block, 0, i32(s.blocks.size()) - 1))].headerStart;
        for (i32 i = h; i < h + kPathHeaderRecords && i < s.records; ++i) out.push_back(job[std::size_t(i)]);
        // The start may not lie in the copied header, or part of it would appear twice.
        r = std::max(r, h + kPathHeaderRecords);
    }
    if (r >= s.records) return out;
    TVectorRecord start = job[std::size_t(r)];
    if (start.kind == 10) {
        start.kind = 11;
        out.push_back(start);
    } else if (JobStartIsMove(start.kind)) {
        out.push_back(start);
    } else if (start.kind == 12) {
        TVectorRecord move = start;
        move.kind = 11;
        out.push_back(move);
        out.push_back(start);
    }
    out.insert(out.end(), job.begin() + r + 1, job.end());
    if (header) {
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].kind == kKindBlockEnd) {
                // The count includes the end record: one at index 25 stores 26. Later blocks keep
                // their own headers unchanged.
                SetRecordInt(out[0], i32(i + 1));
                break;
            }
    }
    return out;
}

std::vector<TVectorRecord> JobToolBlock(const std::vector<TVectorRecord>& job, i32 kind150Position) {
    std::vector<TVectorRecord> out;
    // The header starts four records before its kind-150 record, so a position below 4 gives an
    // empty result.
    const i32 from = kind150Position - 4;
    if (from < 0 || from >= i32(job.size())) return out;
    for (std::size_t i = std::size_t(from); i < job.size(); ++i) {
        out.push_back(job[i]);
        if (job[i].kind == kKindBlockEnd) break;
    }
    return out;
}

bool ReplaceJobFile(const std::string& jobFile, const std::vector<TVectorRecord>& recs) {
    const i32 bytes = i32(recs.size() * sizeof(TVectorRecord));
    return WriteBeside(jobFile, [&](TFile& f) {
        i32 done = 0;
        if (bytes > 0) BlockWrL(f, recs.data(), bytes, done);
        // A short write reports failure here; an empty list writes nothing and still counts as
        // complete.
        return done == bytes;
    });
}

}  // namespace quor
