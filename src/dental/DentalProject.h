// The dental project: the crowns placed in one blank. Each object is four
// meshes (crown, connectors, margin, outline) kept one after the other in
// the mesh work file, and a 263-byte record in the table work file behind
// a 261-byte header that carries the blank and the scaling of the job. The
// exchange file (.QPR) is the header, the object records and the meshes.
//
// Files from outside (a .QPR, or table work files left by an earlier run)
// are checked whole before anything is taken: a refused file leaves the
// project as it was. Work files are written beside and put in place when
// whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kProjectMeshFile = "QDProjekt.TM1";
constexpr const char* kProjectTableFile = "QDProjObj.Dat";
// Where a project the workspace cannot use is kept instead of being lost.
constexpr const char* kProjectMeshKept = "QDProjekt.KEP";
constexpr const char* kProjectTableKept = "QDProjObj.KEP";
constexpr const char* kDentalProjectExtension = ".QPR";

constexpr int kDentalHeaderSize = 261;
constexpr int kDentalObjectSize = 263;
constexpr i16 kDentalHeaderVariant = 3;
constexpr u8 kDentalHeaderVersion = 2;
// The preview code of the project's model views.
constexpr i32 kProjectSizeClass = 513;
// Message texts: the header of another system's variant, and the project
// files kept aside.
constexpr i16 kMsgProgramVersion = 13406;
constexpr i16 kMsgProjectKept = 13408;
// Longest name a record holds.
constexpr int kDentalNameLength = 60;

#pragma pack(push, 1)
struct TDentalProjectHeader {
    i32 reserved0;          // 0
    f32 outlineAllowance;   // ProjectOutlineAllowance, mm
    i32 count;              // objects, written before the header is stored
    i16 BLANKNR;
    i16 MATSKAR;
    f32 MATSKAX, MATSKAY, MATSKAZ;
    f32 MATZ;
    i16 variant;            // 3 when this system wrote the header
    i16 BLFORM1;
    f32 MATX, MATY;
    f32 MATZ2;              // the thickness again (read from version 2 on)
    u8 reserved48[212];
    u8 version;             // 2; 0 and 1 in older files
};

struct TDentalObject {
    i32 firstRecord;        // in the mesh file (or the .QPR's mesh part)
    i32 recordCount;        // the four parts together
    i32 number;             // |number| names the object; negative once milled
    TVectorRecord position; // x, y: offset in the blank
    TVectorRecord orientation;  // angles in radians: x in XZ, y in YZ, z in XY
    TExtent3D extent;       // of the outline part
    i32 crownCount, connectorCount, marginCount, outlineCount;
    ShortString<60> crownName, connectorName, marginName;
};
#pragma pack(pop)

static_assert(sizeof(TDentalProjectHeader) == kDentalHeaderSize);
static_assert(offsetof(TDentalProjectHeader, outlineAllowance) == 4);
static_assert(offsetof(TDentalProjectHeader, count) == 8);
static_assert(offsetof(TDentalProjectHeader, BLANKNR) == 12);
static_assert(offsetof(TDentalProjectHeader, MATSKAR) == 14);
static_assert(offsetof(TDentalProjectHeader, MATSKAX) == 16);
static_assert(offsetof(TDentalProjectHeader, MATSKAY) == 20);
static_assert(offsetof(TDentalProjectHeader, MATSKAZ) == 24);
static_assert(offsetof(TDentalProjectHeader, MATZ) == 28);
static_assert(offsetof(TDentalProjectHeader, variant) == 32);
static_assert(offsetof(TDentalProjectHeader, BLFORM1) == 34);
static_assert(offsetof(TDentalProjectHeader, MATX) == 36);
static_assert(offsetof(TDentalProjectHeader, MATY) == 40);
static_assert(offsetof(TDentalProjectHeader, MATZ2) == 44);
static_assert(offsetof(TDentalProjectHeader, reserved48) == 48);
static_assert(offsetof(TDentalProjectHeader, version) == 260);
static_assert(sizeof(TDentalObject) == kDentalObjectSize);
static_assert(offsetof(TDentalObject, recordCount) == 4);
static_assert(offsetof(TDentalObject, number) == 8);
static_assert(offsetof(TDentalObject, position) == 12);
static_assert(offsetof(TDentalObject, orientation) == 25);
static_assert(offsetof(TDentalObject, extent) == 38);
static_assert(offsetof(TDentalObject, crownCount) == 64);
static_assert(offsetof(TDentalObject, connectorCount) == 68);
static_assert(offsetof(TDentalObject, marginCount) == 72);
static_assert(offsetof(TDentalObject, outlineCount) == 76);
static_assert(offsetof(TDentalObject, crownName) == 80);
static_assert(offsetof(TDentalObject, connectorName) == 141);
static_assert(offsetof(TDentalObject, marginName) == 202);

// The project in memory while the workspace runs. The table has no fixed
// limit: the file checks bound what a file can bring.
struct TDentalProjectTable {
    std::vector<TDentalObject> objects;
    TDentalProjectHeader header{};
    f32 turnStep = 0;        // TURNSTEP at workspace start
    i32 sizeClass = kProjectSizeClass;
    f32 previewCell = 0;     // PREVCELL at workspace start
    i32 Count() const { return i32(objects.size()); }
};
extern std::unique_ptr<TDentalProjectTable> DentalProjectTable;

// A .QPR file as read, checked and not yet taken.
struct TDentalProject {
    TDentalProjectHeader header{};
    std::vector<TDentalObject> objects;
    std::vector<TVectorRecord> meshes;
};

// What a reader made of a file. Only Taken changed anything.
enum class TDentalProjectResult : u8 {
    Taken,
    TooShort,       // 260 bytes or less: not a project
    BadCount,       // negative count, or more objects than the file holds
    BadObject,      // an object record that does not describe its meshes
    Unreadable,     // the file could not be read
    NotWritten,     // the work files could not be written
};
const char* DentalProjectResultName(TDentalProjectResult r);

// Checks a header and object records against the number of mesh records
// they must lie in; bytes holds the header and at least the records.
TDentalProjectResult CheckDentalProjectBytes(const std::vector<u8>& bytes, i64 meshRecords);
// Parses a whole .QPR image (header, records, meshes; a mesh part not ending
// on a whole record loses the incomplete one).
TDentalProjectResult ParseDentalProject(const std::vector<u8>& bytes, TDentalProject& project);
// The .QPR image of a project.
std::vector<u8> DentalProjectBytes(const TDentalProjectHeader& header, const std::vector<TDentalObject>& objects,
                                   const std::vector<TVectorRecord>& meshes);

// Lifecycle of the table.
void InitDentalProject(const TDentalJobParams& job);
void CloseDentalProject();
// The mesh file holds more than 39 bytes and the table has objects.
bool ProjectPresent();
// The table work file from the table; false when it could not be written.
bool SaveProjectTable();
// The table from its work file, checked against the mesh file; anything
// but Taken leaves the table as it was.
TDentalProjectResult LoadProjectTable();
// Both work files emptied, no objects.
void ClearProject();
// Both work files kept under their .KEP names (the old ones replaced);
// true when anything was kept.
bool KeepProjectFiles();

void StoreJobInProjectHeader(const TDentalJobParams& job);
void TakeJobFromProjectHeader(TDentalJobParams& job);
void ProjectOutlineAllowance(const TDentalJobParams& job);
i32 NextObjectNumber();

// Appends the four meshes and an object record; false (and nothing added
// to the table) when the meshes could not be written whole.
bool AddProjectObject(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                      const TRecordBuffer& outline, std::string_view crownName, std::string_view connectorName,
                      std::string_view marginName, const TVectorRecord& position, const TVectorRecord& orientation);

// The object's parts from the mesh file into newly allocated buffers (an
// empty buffer when a part has no records or cannot be read).
void ReadObjectParts(const TDentalObject& object, TRecordBuffer& crown, TRecordBuffer& connectors,
                     TRecordBuffer& margin, TRecordBuffer& outline);
void ReadObjectCrownConnectorsOutline(const TDentalObject& object, TRecordBuffer& crown, TRecordBuffer& connectors,
                                      TRecordBuffer& outline);
void ReadObjectCrown(const TDentalObject& object, TRecordBuffer& crown);
void ReadObjectOutline(const TDentalObject& object, TRecordBuffer& outline);
void ReadObjectConnectors(const TDentalObject& object, TRecordBuffer& connectors);

// Removes object index (0-based); the table and the mesh file change only
// once the rewritten mesh file is whole. False when nothing changed.
bool DeleteProjectObject(i32 index);
// The connector part of object index replaced by the given records.
bool ReplaceObjectConnectors(i32 index, const TRecordBuffer& connectors);

// The project as a .QPR file, written beside the name and put in its place
// when whole; a failure shows message 8 and keeps a file of that name.
bool WriteDentalProjectFile(const std::string& fileName);
// A .QPR file into the table and both work files, all or nothing.
TDentalProjectResult ReadDentalProjectFile(const std::string& fileName);

}  // namespace quor
