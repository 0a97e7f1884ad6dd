#include "dental/DentalConnectorCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "commands/GeometryInputCommands.h"
#include "dental/DentalMeshDisplay.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "drawing/NearestSearch.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/ViewDraw.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr const char* kCcAxisFile = "VekAR2.TMP";
constexpr i16 kCcLineCode = 106;
constexpr i16 kCcPrismColour = 13, kCcMarkColour = 12;

// The smallest distance in x and y from p to any record of the mesh.
f64 CcNearestXY(const TRecordBuffer& mesh, const TVectorRecord& p) {
    f64 best = std::numeric_limits<f64>::max();
    for (i32 k = 0; k < mesh.count; ++k) {
        const TVectorRecord r = mesh.records[k];
        best = std::min(best, std::hypot(f64(r.x) - f64(p.x), f64(r.y) - f64(p.y)));
    }
    return best;
}

void CcAppend(TRecordBuffer& target, const TVectorRecord* records, i32 n) {
    if (n <= 0) return;
    TRecordBuffer grown;
    AllocRecordBufferN(grown, target.count + n);
    std::copy(target.records, target.records + std::max(target.count, 0), grown.records);
    std::copy(records, records + n, grown.records + std::max(target.count, 0));
    grown.count = std::max(target.count, 0) + n;
    FreeRecordBuffer(target);
    target = grown;
}

// The triangles drawn at the object's place in a colour.
void CcDrawPlaced(const TDentalObject& object, const std::vector<TVectorRecord>& records, i16 colour) {
    DrawPlacedMesh(RecordBufferOver(records), object.orientation, object.position, colour);
}

bool CcSelected(i32& index) {
    if (!ProjectPresent() || index < 0 || index >= DentalProjectTable->Count()) {
        ShowErrorNumber(u16(kMsgNoProject));
        return false;
    }
    return true;
}

}  // namespace

bool BuildConnectorFromAxis(const TDentalJobParams& job, const TDentalObject& object, TRecordBuffer& connectors,
                            TVectorRecord first, TVectorRecord second, bool draw) {
    if (!(std::hypot(f64(first.x) - f64(second.x), f64(first.y) - f64(second.y)) >= kConnectorShortestAxis)) {
        ShowError(MessageText(kMsgConnectorAxisShort, -39));
        return false;
    }
    TRecordBuffer crown;
    ReadObjectCrown(object, crown);
    TExtent3D extent;
    const TVectorRecord position = object.position, orientation = object.orientation;
    PlaceMesh(crown, extent, orientation.x, orientation.y, orientation.value, position.x, position.y);
    if (CcNearestXY(crown, first) < CcNearestXY(crown, second)) std::swap(first, second);
    if (draw) {
        TVectorRecord axis[2] = {first, second};
        axis[0].kind = 11;
        axis[1].kind = 10;
        DrawContourDotted(axis, 2);
        DrawArrowHead(first, second);
        RestoreToolBar();
    }
    std::vector<TVectorRecord> buffer(std::size_t(kConnectorTriangles) * 3);
    i32 count = 0;
    const bool built = ConnectorPrism(job, object, buffer.data(), count, crown, job.CONNDIAM / 2,
                                      ConnectorSegments(job), second, first);
    FreeRecordBuffer(crown);
    if (!built || count == 0) return false;
    buffer.resize(std::size_t(3 * count));
    if (draw) CcDrawPlaced(object, buffer, kCcPrismColour);
    CcAppend(connectors, buffer.data(), 3 * count);
    return true;
}

bool BuildConnector(const TDentalJobParams& job, const TDentalObject& object, i32 segments,
                    TRecordBuffer& connectors, f32 diameter) {
    TDentalJobParams j = job;
    j.CONNSEGS = segments;
    j.CONNDIAM = diameter;
    EraseIfExists(kCcAxisFile);
    CreateFileIfMissing(kCcAxisFile);
    GeometryInput(kCcAxisFile, kCcLineCode);
    TRecordBuffer axis;
    LoadVectorFile(kCcAxisFile, axis);
    TVectorRecord first{}, second{};
    if (axis.count >= 1) first = axis.records[0];
    // A line input that ended without its second point (a second click on
    // the first) is an axis of one point: refused below like an empty one.
    second = axis.count >= 2 ? axis.records[1] : first;
    FreeRecordBuffer(axis);
    return BuildConnectorFromAxis(j, object, connectors, first, second, true);
}

void AddConnector(const TDentalJobParams& job, i32 selectedIndex) {
    if (!CcSelected(selectedIndex)) return;
    const TDentalObject object = DentalProjectTable->objects[std::size_t(selectedIndex)];
    TRecordBuffer connectors;
    ReadObjectConnectors(object, connectors);
    const i32 before = connectors.count;
    BuildConnector(job, object, ConnectorSegments(job), connectors, job.CONNDIAM);
    if (connectors.count > before && ReplaceObjectConnectors(selectedIndex, connectors))
        DeleteRenderCache(object.number);
    FreeRecordBuffer(connectors);
}

void DeleteConnectorPiece(const TDentalJobParams& job, i32 selectedIndex) {
    (void)job;
    if (!CcSelected(selectedIndex)) return;
    const TDentalObject object = DentalProjectTable->objects[std::size_t(selectedIndex)];
    TRecordBuffer connectors;
    ReadObjectConnectors(object, connectors);
    const i32 before = connectors.count;
    TPointInput point{};
    InputPoint(MessageText(kMsgDcPickConnector, -39), point);
    if (point.kind == 0 || point.kind == 255 || connectors.count < 3) {
        FreeRecordBuffer(connectors);
        return;
    }
    f32 x = point.x, y = point.y;
    ObjectPointOf(object, x, y);
    TQ2RRecord probe{10, x, y};
    i32 found = -1;
    FindNearestInVectors(connectors.records, connectors.count, probe, 1, found);
    if (probe.kind == 0 || found < 0) {
        FreeRecordBuffer(connectors);
        return;
    }
    MarkConnectedPiece(connectors, found);
    std::vector<TVectorRecord> marked;
    for (i32 k = 0; k < connectors.count; ++k)
        if (connectors.records[k].kind != kConnectorPointKind) marked.push_back(connectors.records[k]);
    if (!marked.empty()) CcDrawPlaced(object, marked, kCcMarkColour);
    if (AskQuestion(MessageText(kMsgDcDeleteConnector, -39))) {
        i32 kept = 0;
        for (i32 k = 0; k < connectors.count; ++k)
            if (connectors.records[k].kind == kConnectorPointKind) connectors.records[kept++] = connectors.records[k];
        connectors.count = kept;
    } else {
        for (i32 k = 0; k < connectors.count; ++k) connectors.records[k].kind = kConnectorPointKind;
    }
    if (connectors.count < before && ReplaceObjectConnectors(selectedIndex, connectors))
        DeleteRenderCache(object.number);
    FreeRecordBuffer(connectors);
}

void AddConnectorCommand() {
    if (DentalLoop.selected < 0) {
        SelectObjectCommand();
        WaitButtonsReleased();
    }
    AddConnector(DentalLoop.job, DentalLoop.selected);
    DentalRedraw(false);
}

void DeleteConnectorCommand() {
    if (DentalLoop.selected < 0) SelectObjectCommand();
    DeleteConnectorPiece(DentalLoop.job, DentalLoop.selected);
    DentalRedraw(false);
}

}  // namespace quor
