// Layer work files: their names, the layer bookkeeping, and whole-file
// operations on vector work files (copy with 13/9-byte conversion, move,
// mirror, scale, rotate) and the clearing of groups of work files.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kMaxLayers = 51;  // layers 0..50
// The W-layer and P-layer families have the 16 files 0..15.
constexpr int kWorkLayerFiles = 16;

// Number of the current layer, 0..LayerCount.
extern u8 CurrentLayer;
// Highest layer number in use, 15..50.
extern u8 LayerCount;
// Record count of each layer file as last measured.
// Records of each layer file, in 64 bits: a layer past 27.9 GB holds more
// than 2^31 records.
extern i64 LayerRecordCounts[kMaxLayers];

// The drawing layer that holds the relief objects (the contours of the
// relief tools), its work file ("VekArZw.TMP" until a layer is chosen) and
// whether it is shown. Parameter record 3 bytes 88..89 keep the layer.
extern u16 ReliefObjectLayer;
extern std::string ReliefObjectLayerFile;
extern u8 ReliefObjectLayerVisible;

// Work-file names: WorkDir followed by the family name, the decimal number
// and the extension.
std::string LayerTmpName(int n);    // "Layer" n ".TMP", a negative n gives 0
std::string WLayerTmpName(int n);   // "WLayer" n ".TMP"
std::string PLayerTmpName(int n);   // "PLayer" n ".TMP"
std::string RelLayTmrName(int n);   // "RelLay" n ".TMR", n within 0..LayerCount
std::string CurrentLayerFile();
i16 CurrentLayerColor();

// True when some file of the family (0 layer, 1 W-layer, 2 P-layer files)
// exists and holds at least one record.
bool AnyLayerFileUsed(int family);
void CountLayerRecordsOf(int n);
void CountAllLayerRecords();
i32 TotalLayerRecords();
void CountCurrentLayerRecords();

// TransferVectorFile flags.
constexpr u8 kTransferReplace = 1;
constexpr u8 kTransferDraw = 4;
constexpr u8 kTransferDropHeader = 8;
constexpr u8 kTransferDropLayerSwitch = 16;

// Copies the records of one vector file into another, converting between
// 13-byte and 9-byte records. True when every record of the source was read
// and every record kept was written; a failed open, read or write gives
// false (the guarded operations have set CamError).
bool TransferVectorFile(const std::string& source, const std::string& target, u8 flags,
                        i16 colour);
// Rewrites the file in place with every point transformed: 1 move by (px, py),
// 2 x := px - x, 3 y := py - y, 4 scale by (px, py) about the centre.
void TransformVectorFile(const std::string& name, const TVectorRecord& centre,
                         const TVectorRecord& param, int mode);
// Rewrites the file in place with every point rotated about the centre and
// renews a leading extent pair.
void RotateVectorFile(const std::string& name, const TVectorRecord& centre, f64 angle);
void RotatePointAbout(f32& x, f32& y, const TVectorRecord& centre, f64 angle);
void ApplyPointTransform(f32& x, f32& y, const TVectorRecord& centre,
                         const TVectorRecord& param, int mode);

// The conversion of one record for a copy into a file of 13-byte (target
// mode 1) or 9-byte records (mode 3); false when the record is dropped.
bool ConvertTransferRecord(TVectorRecord& r, int targetMode, u8 flags);
// True for the relief object backups: "ROSICH.TMR" and "RO" + the object
// number + ".TMR".
bool IsReliefObjectBackupName(const std::string& fileName);

// The relief the objects of the relief object layer are built on (a picture
// imported as the working relief; src/relief/ReliefBase).
constexpr const char* kReliefBaseFile = "RELBASE.TMR";
// Erases the relief object backups of the current directory and the base
// relief: both belong to a working relief that is now replaced or regridded.
void DeleteRoTmrFiles();
// Erases the relief object backups only (a rebuild without objects keeps
// its base).
void DeleteRoTmrFilesKeepBase();
// Erases every plain file of a directory (given with its trailing backslash).
void DeleteAllFiles(const std::string& dir);

// The view's part in a drawing copy: TransferVectorFile with flag 4 calls
// these when they are set (the view installs them).
struct TTransferViewHooks {
    void (*begin)() = nullptr;                       // hide the mouse cursor
    void (*blockStyle)(i16 colour) = nullptr;        // copy mode, hatched fill in colour
    void (*drawRecord)(const TVectorRecord&) = nullptr;
    void (*end)() = nullptr;                         // flush the buffered polygon
};
extern TTransferViewHooks TransferViewHooks;

void InitLayerFiles();

}  // namespace quor
