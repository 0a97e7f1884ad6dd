// The engraved line (objects "LINGRA", op -983): a line drawn over the
// relief point by point, freehand or as a spline, each point with its own
// depth, swept with a height profile into the working relief. This is the
// line's records, their writing, the spline through the nodes, the store
// back into the object contours and the rebuild entry;
// EngravedLineFormMenu.h is the tool with the input, EngravedLineEditor.h the
// editor of a stored line.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kEngravedLineCommand = 1743;
// The records the input collects before it writes them out.
constexpr i32 kLineRecordBuffer = 200;
constexpr f32 kLinePenUpLink = -10000.0f;
// The editor's rebuild of a spline samples each span 20..80 times.
constexpr i32 kLineRebuildSamplesLow = 20, kLineRebuildSamplesHigh = 80;

// The writer of the entered line: records collected in loads of 200 and
// appended to the file when a load is full and at the end; a move is held
// back until the next record comes, so the line never ends on a move.
class TLineRecordWriter {
public:
    explicit TLineRecordWriter(std::string file);
    // Starts the file empty. False when it cannot be written.
    bool Start();
    void Add(const TVectorRecord& r);
    // Writes what is left; a held move is dropped. False when a write failed.
    bool Finish();
    // The sizes of the loads written so far.
    const std::vector<i32>& Loads() const { return loads_; }
    bool Failed() const { return failed_; }
    // The last record added (the held move included); kind 0 before any.
    const TVectorRecord& Last() const { return last_; }

private:
    void Flush();
    std::string file_;
    std::vector<TVectorRecord> buffer_;
    std::vector<i32> loads_;
    TVectorRecord held_{}, last_{};
    bool holding_ = false, failed_ = false;
};

// The records of a spline line through the nodes (x, y, depth), count
// samples a span: the move (z 0) at the first node, the first node as a
// point and a node record, then every span's samples (kind 12) and its end
// node (kind 10); the ends take nodes mirrored from the last three nodes
// (two nodes: each mirrored through the other). Fewer than minNodes nodes
// keep only the move and the first node.
std::vector<TVectorRecord> SplineLineRecords(const std::vector<TVectorRecord>& nodes, i32 count,
                                             std::size_t minNodes);
// The samples of a span of the input: CurveSegments, at least 1.
i32 LineInputSamples();
// The editor's: CurveSegments limited to 20..80.
i32 LineRebuildSamples();

// The kind-10 and kind-11 records of the records (a spline line's nodes).
std::vector<TVectorRecord> LineNodesOf(const std::vector<TVectorRecord>& records);
// The records without kind-10 records.
std::vector<TVectorRecord> LineWithoutNodes(const std::vector<TVectorRecord>& records);
// The same on VekAR1.TMP.
bool KeepLineNodes();
bool DropLineNodes();
// Replaces the samples of a spline line in VekAR1.TMP from its start move
// and nodes (LineRebuildSamples a span).
bool RebuildLineSpline();

// The records a line is swept with, by its input mode: a spline line's
// samples rebuilt from its nodes and its nodes removed; the records of the
// other modes as they are (a freehand line's pen-up links kept).
std::vector<TVectorRecord> LineSweptRecords(const std::vector<TVectorRecord>& records, u8 inputMode);

// Appends a freehand stroke (a move, then line-tos or points with depth):
// its points as kind-12 records; its move as the line's start when first
// (z 0), else as a pen-up link (kind 10, z -10000).
void AppendFreehandStroke(const std::vector<TVectorRecord>& stroke, bool first, TLineRecordWriter& writer);

// The stored contours with the object of the tag taken out and the line
// appended: the records before the first move with the tag, those from the
// next move with another tag on, then the line.
std::vector<TVectorRecord> LineStoredBack(const std::vector<TVectorRecord>& stored,
                                          const std::vector<TVectorRecord>& line);
// That on the object layer with VekAR1.TMP, the layer replaced only when the
// new one is written whole. False when a file failed.
bool StoreLineBack();

// The record of kind 10 or 12 nearest to (x, y) (the first of equal
// distances; a start distance of 10000); its index, -1 for none.
i32 FindNearestLinePoint(const std::vector<TVectorRecord>& records, f32 x, f32 y, TVectorRecord& found);

// A name beginning with "#" resolved as a standard profile at CurveSegments
// samples, any other in the project folder.
void ResolveLineProfile(std::string& name, i32 maximumLength);
// The rebuild entry: object n (its contours in VekAR1.TMP) from its stored
// layer or swept anew at its base height.
void ReapplyEngravedLineObject(i32 n);

}  // namespace quor
