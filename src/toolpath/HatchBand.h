// The working parts of one hatch band (used by the hatcher only): the band's
// contour records with an index of their edges by height, the scan of the
// band's lines into runs, and the linking of the runs into paths. Points are
// in the scan frame (the contours rotated by minus the hatch angle); the
// writer turns them back.
#pragma once

#include <cmath>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Hatching.h"

namespace quor::hatch {

// Turns a point about the origin by the angle whose cosine and sine are
// given (minus the sine turns it back).
inline void TurnPoint(f32& x, f32& y, f64 cosA, f64 sinA) {
    const f64 px = x, py = y;
    x = f32(px * cosA - py * sinA);
    y = f32(px * sinA + py * cosA);
}

// A crossing of a scan line with an edge: x and the index of the edge's end
// record in the band (order among equal x).
struct Crossing {
    f64 x;
    i32 entry;
};

// The records of one band and their edges, sorted into horizontal cells so
// that a scan line or a link asks only the edges near its height.
class BandEdges {
public:
    // lo..hi: the heights the band's lines and links use.
    void Build(std::vector<TQ2RRecord> records, f64 lo, f64 hi);
    const std::vector<TQ2RRecord>& Records() const { return recs_; }

    // True when a record lies exactly on the line at y.
    bool RecordOnLine(f64 y) const;
    // The crossings of the line at y with the edges into line-to and point
    // records (strictly inside the edge), in no particular order.
    void Crossings(f64 y, std::vector<Crossing>& out) const;
    // Whether the straight link a-b crosses an edge between any two
    // consecutive records (parameters of both within -0.0001 .. 0.9999).
    bool LinkCrosses(f64 ax, f64 ay, f64 bx, f64 by) const;

private:
    i32 Cell(f64 y) const;
    std::vector<TQ2RRecord> recs_;
    std::vector<f64> heights_;   // sorted, unique
    std::vector<i32> start_;     // per cell: first entry in members_
    std::vector<i32> members_;   // edge end indices per cell
    f64 lo_ = 0.0, cell_ = 1.0;
    i32 cells_ = 0;
};

// Output of points: buffered in 1000 records, turned back by the angle
// (when asked) before they are written, and drawn turned back.
class HatchWriter {
public:
    HatchWriter(WorkFile& file, f64 angle, bool turnFile, bool draw);
    ~HatchWriter() { Flush(); }
    void Put(u8 kind, f32 x, f32 y);
    void Flush();

private:
    WorkFile& file_;
    f64 cos_, sin_;
    bool turn_, turnFile_, draw_;
    std::vector<TQ2RRecord> buf_;
};

// What the scan keeps from line to line and band to band.
struct ScanState {
    f64 y = 0.0;               // the next line's position
    bool lineScanned = false;  // a retry moves down before the first line, up after
    bool edgeLineSet = false;  // the one more line near the bottom was placed
    bool linkEdgeSet = false;  // the linking stage's line near the bottom was placed
};

// Scans the lines of one band from state.y down to bottom; runs go to the
// writer. lastBand: the band reaches the area's bottom y0.
void ScanBand(const BandEdges& band, const THatchParams& p, f64 bottom, bool lastBand, ScanState& state,
              HatchWriter& out, u8& error);

// Links the runs of the band read back from the runs file (pairs of a
// move-to and a line-to) into paths written to out.
void LinkBandRuns(const BandEdges& band, const std::vector<TQ2RRecord>& runRecords, f32 spacing, i32 maxRuns,
                  HatchWriter& out, u8& error);

}  // namespace quor::hatch
