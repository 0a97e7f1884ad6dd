// The CAM-sort data file "CAMSortDat.TM1": object blocks of seven header
// records (frame corners, record count and frame angle, 36-character name,
// reference point) followed by the object's records. Reading, labelling,
// the record-array helpers the CAM-sort workspace shares, and the view's
// redraw and zoom variants.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kCamSortFile = "CAMSortDat.TM1";
constexpr int kCamSortHeaderRecords = 7;
constexpr int kCamSortNameLength = 36;
constexpr u8 kCamSortCorner1 = 97, kCamSortCorner2 = 96, kCamSortCount = 98;
constexpr u8 kCamSortName1 = 95, kCamSortName2 = 94, kCamSortName3 = 93;
constexpr i16 kCamSortMarkerColour = 10, kCamSortLabelColour = 13;

// The CAM-sort workspace's settings; the workspace owns and persists them.
struct TCamSortState {
    u32 ListColumns = 0;       // columns of the tool list (the dialog edits 0x2..0x800, 0x4000)
    i16 ReferenceMode = 0;     // marker: 0 none, 1 first corner, 2 frame centre, 3 reference point
    u16 ShownRecords = 0;      // dragged along while placing: 0 nothing, 1 all, 2 widest tool's path
    u16 DisplayStyle = 1;      // 1 lines (view kind 21), 2 milling tracks (view kind 22)
    i32 MaxShownRecords = 100; // 100..200000
    f32 RotationStep = 1.0f;   // degrees, 1..90
};
extern TCamSortState CamSortState;

// The option bits of the options dialog, in the order of its fields.
constexpr std::array<u32, 12> kCamSortOptionBits = {0x2, 0x4, 0x8, 0x10, 0x20, 0x40,
                                                    0x80, 0x100, 0x200, 0x400, 0x800, 0x4000};

struct TCamSortObject {
    i32 start = 0;             // record number of the block's first record
    i32 count = 0;             // records of the block, the 7 header records included
    TVectorRecord corner1{};   // kind 97
    TVectorRecord corner2{};   // kind 96
    TVectorRecord third{};     // kind 98: count and frame angle
    std::string name;          // up to 36 characters
    TVectorRecord reference{}; // the object's reference point
};

void InitCamSortData();

// A name longer than 36 characters keeps its last 36; a shorter one ends
// with a zero byte and is padded with blanks.
void EncodeCamSortName(const std::string& name, std::array<TVectorRecord, 3>& records);
// The 36 characters up to the first zero byte; empty when the kinds are not
// 95, 94, 93.
std::string DecodeCamSortName(const std::array<TVectorRecord, 3>& records);

// The objects of a CAM-sort file in file order. A block whose record 1 is
// not of kind 97 is passed by 8 records; reading stops at an incomplete
// header and at a block whose count is negative or reaches past the end of
// the file. The table grows as needed.
void ReadCamSortObjects(const std::string& file, std::vector<TCamSortObject>& table);

// The 32-bit integer of bytes 1-4 of a record.
i32 RecordIntValue(const TVectorRecord& r);
// Appends a record of kind at (x, y) with value 0.
void AppendRecordToArray(std::vector<TVectorRecord>& array, u8 kind, f32 x, f32 y);
// Rotates the points of kinds 10-13 and 27 about the centre of the corners.
void RotateRecordsAbout(std::vector<TVectorRecord>& array, const TVectorRecord& corner1,
                        const TVectorRecord& corner2, double angle);
// The object's frame rotated about its centre: a closed 5-point polyline.
std::array<TVectorRecord, 5> CamSortFrame(const TCamSortObject& entry);
// The minimum x and maximum y of the rotated frame: where the label goes.
void CamSortFrameCorner(const TCamSortObject& entry, f32& x, f32& y);
// The label: the name for label kind 1, else the number (index + 1) as
// three digits.
std::string CamSortLabelText(const std::vector<TCamSortObject>& table, int index, i16 labelKind);

void DrawCamSortMarker(const TCamSortObject& entry, i16 labelMode);
void DrawCamSortLabel(const std::vector<TCamSortObject>& table, int index, i16 labelKind);
void DrawCamSortLabelTable(const std::vector<TCamSortObject>& table, int n, i16 labelKind);
void DrawCamSortLabels(const std::string& file, i16 labelKind);
// Draws the records of a CAM-sort file.
void DrawCamSortFile(const std::string& file, i16 mode, i16 colour, i16 value);

// The CAM-sort view: redraw by the view mode, then the labels.
void RedrawCamSortLayers();
void RedrawCamSortView();  // the layout limits
void ZoomOutCamSort();
void PreviousViewCamSort();
void ZoomExtentsCamSort();
void ZoomMenuCamSort();

}  // namespace quor
