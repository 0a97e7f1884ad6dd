// Curve records (arcs, elliptic arcs, Bezier spans, splines, glyph curves)
// flattened into line records while contours that meet are joined, and the
// distribution of a file that carries layer markers into the layer files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/files/VectorRecords.h"

#include "platform/Pascal.h"

namespace quor {

constexpr f32 kFlattenTolerance = 0.001f;
// An arc ending closer than this to its contour's start closes onto it.
constexpr f32 kArcClosingDistance = 0.02f;

// FlattenCurves flags.
constexpr u8 kFlattenAs3D = 1;      // generated points as kind 12 at the current z
constexpr u8 kFlattenCloseArcs = 2; // arcs ending near the contour start end on it
constexpr u8 kFlattenKeepPoints = 4; // every point goes out, also one on the last
// Arcs and ellipse arcs within kFlattenTolerance of the curve, Bezier spans
// within kFlattenCurveTolerance (pieces from the curvature); a finer arc
// setting still gives more pieces.
constexpr u8 kFlattenByTolerance = 8;
constexpr f32 kFlattenCurveTolerance = 0.01f;

class TCurveFlattenerImpl;

// The record-by-record form of the flattening: curve records become line
// records (kind 10, or 12 with kFlattenAs3D) handed to the sink, path-frame
// records and layer markers (1, 5, 6, 7, 9, 22, 128, 150-157) pass, a
// move-to goes out when something is drawn from it, unknown kinds are
// dropped.
class TCurveFlattener {
public:
    using TSink = std::function<void(const TVectorRecord&)>;
    TCurveFlattener(u8 flags, TSink sink);
    ~TCurveFlattener();
    TCurveFlattener(const TCurveFlattener&) = delete;
    TCurveFlattener& operator=(const TCurveFlattener&) = delete;
    void Take(const TVectorRecord& r);

private:
    std::unique_ptr<TCurveFlattenerImpl> impl_;
};

// Rewrites source into destination (created anew) with every curve record
// replaced by line records, drawn in the colour while it works. Path-frame
// records and layer markers pass unchanged, unknown kinds are dropped.
// False when a file failed (CamError set) or Esc was confirmed.
bool FlattenCurves(const std::string& source, const std::string& destination, i16 colour, u8 flags);

// Appends the points of a file (kinds 10, 11, 12) to the layer files,
// starting with the current layer and switching at each layer marker (kind
// 128, layer number in x: below 0 means layer 0, 50 or more layer 49; a
// layer past LayerCount is created). Tool names of path headers (kinds 152
// and 153) become the tool names of their layers when the user agrees.
// False when a file failed.
bool DistributeToLayers(const std::string& file);

// The layer a marker names, kept within 0..49 (a value that is no number
// gives 0).
int MarkerLayer(f32 x);

}  // namespace quor
