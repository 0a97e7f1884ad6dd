/*
 * Keeps the dental project as a table in memory and as two work files, one with the header and
 * object records, the other with the mesh records of the objects. An object finds its records by
 * firstRecord, and they lie there as crown, connectors, margin and outline. A new object is
 * appended to the mesh file, while deleting one or changing its connectors rewrites that file and
 * moves the later objects. Bytes read from a table or project file pass CheckDentalProjectBytes
 * before they replace anything in memory. A project file is the table followed directly by the
 * meshes.
 */
#include "dental/DentalProject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dental/DentalJobFile.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {

// The one table shared by the dental commands. InitDentalProject replaces it and
// CloseDentalProject drops it, so a reference into it must not be kept across either.
std::unique_ptr<TDentalProjectTable> DentalProjectTable;

namespace {

constexpr i32 kRecordBytes = i32(sizeof(TVectorRecord));
constexpr i32 kQprReadBlock = 65000;
constexpr i32 kObjectNumberLimit = std::numeric_limits<i32>::max();  // |number| must stay below it
// The mask of CheckToolWithMessage for the roughing tool of the outline.
constexpr u8 kAllowanceToolMask = 30;
constexpr f32 kAllowanceToolDepth = 4.0f;

// Makes an empty table when there is none, so the functions here can use the result without a null
// test.
TDentalProjectTable& Table() {
    if (!DentalProjectTable) DentalProjectTable = std::make_unique<TDentalProjectTable>();
    return *DentalProjectTable;
}

bool Finite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

// The file written beside its name and put in its place when whole (place
// false: left beside it for PlaceBeside); the failure's code stays in
// CamError.
bool WriteBytesInPlace(const std::string& name, const u8* bytes, i64 size, bool place = true) {
    return WriteBeside(
        name,
        [&](TFile& out) {
            i32 done = 0;
            if (size > 0) BlockWrL(out, bytes, i32(size), done);
            // Success needs the error code, the count written and the final file size to agree, so
            // a file cut short by a full disk does not take the place of the good one.
            return CamError <= 0 && done == i32(size) && FileSize(out) == size;
        },
        place);
}

bool WriteBytesInPlace(const std::string& name, const std::vector<u8>& bytes) {
    return WriteBytesInPlace(name, bytes.data(), i64(bytes.size()));
}

// The count is taken from the list and set in a copy of the header, so the bytes agree with the
// objects that follow even if the caller's header is behind.
std::vector<u8> TableBytes(const TDentalProjectHeader& header, const std::vector<TDentalObject>& objects) {
    TDentalProjectHeader h = header;
    h.count = i32(objects.size());
    std::vector<u8> out(std::size_t(kDentalHeaderSize) + objects.size() * std::size_t(kDentalObjectSize));
    std::memcpy(out.data(), &h, sizeof h);
    if (!objects.empty()) std::memcpy(out.data() + kDentalHeaderSize, objects.data(), objects.size() * sizeof(TDentalObject));
    return out;
}

std::vector<TVectorRecord> MeshRecords() {
    return ReadWholeFile(kProjectMeshFile);
}

// The part of an object that starts skip records after its first one.
void ReadObjectPart(const TDentalObject& object, i32 skip, i32 count, TRecordBuffer& out) {
    // Freed before the count is looked at, so a part without records leaves an empty buffer and
    // not the records of an object read earlier.
    FreeRecordBuffer(out);
    if (count <= 0) return;
    i32 read = 0;
    LoadVectorRange(kProjectMeshFile, object.firstRecord + skip, count, out, read);
}

// Appends the records of object o of meshes to out, with first set to
// where they start there.
void CopyObject(const std::vector<TVectorRecord>& meshes, TDentalObject o, std::vector<TVectorRecord>& out,
                std::vector<TDentalObject>& table) {
    // The object's range has to lie inside meshes, which the callers check with ObjectsInside.
    // With 200 records already in out, an object of 120 records that started at 300 now starts at
    // 200 and out grows to 320; the caller's own object is unchanged, as o is a copy.
    const auto from = meshes.begin() + o.firstRecord;
    o.firstRecord = i32(out.size());
    out.insert(out.end(), from, from + o.recordCount);
    table.push_back(o);
}

// Whether the objects lie in the mesh file as their records say.
bool ObjectsInside(const std::vector<TDentalObject>& objects, std::size_t meshRecords) {
    // The end is added up in 64 bits, because two large 32-bit values could overflow and pass as a
    // small sum.
    for (const TDentalObject& o : objects)
        if (o.firstRecord < 0 || o.recordCount < 0 || std::size_t(i64(o.firstRecord) + o.recordCount) > meshRecords)
            return false;
    return true;
}

// The mesh file rewritten (through the backup name) with the table: both
// change only when the rewritten file is whole.
bool SwapMeshesAndTable(const std::vector<TVectorRecord>& meshes, std::vector<TDentalObject> objects) {
    // The meshes go first: if they cannot be written, the list in memory and the table file still
    // describe the old mesh file.
    if (!WriteBytesInPlace(kProjectMeshFile, reinterpret_cast<const u8*>(meshes.data()),
                           i64(meshes.size()) * kRecordBytes))
        return false;
    Table().objects = std::move(objects);
    SaveProjectTable();
    return true;
}

}  // namespace

const char* DentalProjectResultName(TDentalProjectResult r) {
    switch (r) {
    case TDentalProjectResult::Taken: return "taken";
    case TDentalProjectResult::TooShort: return "too short";
    case TDentalProjectResult::BadCount: return "bad object count";
    case TDentalProjectResult::BadObject: return "bad object record";
    case TDentalProjectResult::Unreadable: return "unreadable";
    case TDentalProjectResult::NotWritten: return "work files not written";
    }
    return "?";
}

// ---- Checks and the file image --------------------------------------------------------------

TDentalProjectResult CheckDentalProjectBytes(const std::vector<u8>& bytes, i64 meshRecords) {
    // Tests the bytes without changing anything and stops at the first fault. meshRecords is the
    // number of records the objects may point into, taken from the mesh file or from the rest of a
    // project file.
    if (bytes.size() <= std::size_t(kDentalHeaderSize - 1)) return TDentalProjectResult::TooShort;
    TDentalProjectHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    const i32 count = h.count;
    // Only too few bytes are refused; more are allowed, because in a project file the mesh records
    // follow the table. The product is formed in 64 bits so that a huge count cannot wrap round.
    if (count < 0 || i64(kDentalHeaderSize) + i64(kDentalObjectSize) * count > i64(bytes.size()))
        return TDentalProjectResult::BadCount;
    for (i32 k = 0; k < count; ++k) {
        TDentalObject o;
        std::memcpy(&o, bytes.data() + kDentalHeaderSize + std::size_t(k) * kDentalObjectSize, sizeof o);
        const i32 first = o.firstRecord, records = o.recordCount, number = o.number;
        const i32 parts[4] = {o.crownCount, o.connectorCount, o.marginCount, o.outlineCount};
        i64 sum = 0;
        bool ok = first >= 0 && records >= 0 && i64(first) + records <= meshRecords;
        for (i32 p : parts) {
            ok = ok && p >= 0;
            sum += p;
        }
        // The four parts must fill the object's records exactly, and crown and connectors must be
        // whole triangles of three records. Parts of 300, 60, 25 and 40 need a recordCount of 425;
        // a crown of 301 is refused even if the sum is right.
        ok = ok && sum == records && parts[0] % 3 == 0 && parts[1] % 3 == 0;
        // Keeps the number clear of both ends of the 32-bit range, so NextObjectNumber can take
        // its absolute value and add 1 without overflow.
        ok = ok && number > -kObjectNumberLimit && number < kObjectNumberLimit;
        const TVectorRecord points[4] = {o.position, o.orientation, o.extent.min, o.extent.max};
        for (const TVectorRecord& r : points) ok = ok && Finite(r);
        // A length beyond the name's capacity would make later reads of the string run past its
        // characters.
        ok = ok && o.crownName.len <= kDentalNameLength && o.connectorName.len <= kDentalNameLength &&
             o.marginName.len <= kDentalNameLength;
        if (!ok) return TDentalProjectResult::BadObject;
    }
    return TDentalProjectResult::Taken;
}

TDentalProjectResult ParseDentalProject(const std::vector<u8>& bytes, TDentalProject& project) {
    if (bytes.size() <= std::size_t(kDentalHeaderSize - 1)) return TDentalProjectResult::TooShort;
    TDentalProjectHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    const i32 count = h.count;
    // A negative count is taken as zero here only to keep the sum sensible; the check below still
    // refuses it.
    const i64 tableEnd = i64(kDentalHeaderSize) + i64(kDentalObjectSize) * i64(count > 0 ? count : 0);
    // What lies behind the table counts as mesh records, and a last piece shorter than one record
    // is dropped. A table that does not fit gives 0, and the check then reports the bad count.
    const i64 meshRecords = tableEnd <= i64(bytes.size()) ? (i64(bytes.size()) - tableEnd) / kRecordBytes : 0;
    const TDentalProjectResult r = CheckDentalProjectBytes(bytes, meshRecords);
    if (r != TDentalProjectResult::Taken) return r;
    // The project is filled only from here on, so a refused file leaves the caller's one as it
    // was.
    project.header = h;
    project.objects.resize(std::size_t(count));
    if (count > 0) std::memcpy(project.objects.data(), bytes.data() + kDentalHeaderSize, std::size_t(count) * kDentalObjectSize);
    project.meshes.resize(std::size_t(meshRecords));
    if (meshRecords > 0) std::memcpy(project.meshes.data(), bytes.data() + tableEnd, std::size_t(meshRecords) * kRecordBytes);
    return TDentalProjectResult::Taken;
}

std::vector<u8> DentalProjectBytes(const TDentalProjectHeader& header, const std::vector<TDentalObject>& objects,
                                   const std::vector<TVectorRecord>& meshes) {
    TDentalProjectHeader h = header;
    h.reserved0 = 0;
    // The meshes start right behind the last object record, which is where ParseDentalProject
    // looks for them.
    std::vector<u8> out = TableBytes(h, objects);
    const std::size_t at = out.size();
    out.resize(at + meshes.size() * sizeof(TVectorRecord));
    if (!meshes.empty()) std::memcpy(out.data() + at, meshes.data(), meshes.size() * sizeof(TVectorRecord));
    return out;
}

// ---- The table --------------------------------------------------------------------------------

void InitDentalProject(const TDentalJobParams& job) {
    // The job's values are put in the new header first. If a table file from an earlier run is
    // then taken, its header replaces them; otherwise they stay for the empty project.
    DentalProjectTable = std::make_unique<TDentalProjectTable>();
    TDentalProjectTable& t = Table();
    t.turnStep = job.TURNSTEP;
    t.sizeClass = kProjectSizeClass;
    t.previewCell = job.PREVCELL;
    t.header.outlineAllowance = 0;
    t.header.count = 0;
    StoreJobInProjectHeader(job);
    ProjectOutlineAllowance(job);
    // A project left by an earlier run is kept when its table passes the
    // checks; one that does not is kept aside and an empty one started.
    if (FileSizeOf(kProjectMeshFile) > 39 || FileSizeOf(kProjectTableFile) > kDentalHeaderSize - 1) {
        if (LoadProjectTable() == TDentalProjectResult::Taken) return;
        if (KeepProjectFiles()) ShowInfo(MessageText(kMsgProjectKept, -39));
    }
    ClearProject();
}

void CloseDentalProject() {
    // Saved before the table is dropped, since the object list in memory is what gets written.
    if (DentalProjectTable) SaveProjectTable();
    DentalProjectTable.reset();
}

// The pointer is tested before Table() is called, so that asking the question does not create a
// table.
bool ProjectPresent() { return FileSizeOf(kProjectMeshFile) > 39 && DentalProjectTable && Table().Count() > 0; }

bool SaveProjectTable() {
    TDentalProjectTable& t = Table();
    // The list decides the count; code that adds or removes objects need not keep the header in
    // step before saving.
    t.header.count = t.Count();
    return WriteBytesInPlace(kProjectTableFile, TableBytes(t.header, t.objects));
}

TDentalProjectResult LoadProjectTable() {
    TDentalProjectTable& t = Table();
    const i64 size = FileSizeOf(kProjectTableFile);
    // A table file that is missing or shorter than a header is an empty project and not an error.
    if (size <= kDentalHeaderSize - 1) {
        t.objects.clear();
        return TDentalProjectResult::Taken;
    }
    const std::vector<u8> bytes = ReadWholeBytes(kProjectTableFile);
    // Fewer bytes than the file's size mean that reading broke off, which is told apart from a
    // file with bad contents.
    if (i64(bytes.size()) != size) return TDentalProjectResult::Unreadable;
    // The objects are held against the mesh file's present size, so a table left with a shorter
    // mesh file is refused. Header and list in memory change only after this check.
    const TDentalProjectResult r = CheckDentalProjectBytes(bytes, std::max<i64>(FileSizeOf(kProjectMeshFile), 0) / kRecordBytes);
    if (r != TDentalProjectResult::Taken) return r;
    std::memcpy(&t.header, bytes.data(), sizeof t.header);
    const i32 count = t.header.count;
    t.objects.resize(std::size_t(count));
    if (count > 0) std::memcpy(t.objects.data(), bytes.data() + kDentalHeaderSize, std::size_t(count) * kDentalObjectSize);
    return r;
}

// Empties both files and the list together, since object records without their meshes would point
// at nothing. The job's values in the header stay.
void ClearProject() {
    CreateEmptyFile(kProjectMeshFile);
    CreateEmptyFile(kProjectTableFile);
    Table().objects.clear();
    Table().header.count = 0;
}

// Files without contents are passed over, so they do not replace a copy kept earlier. The result
// is true as soon as one file was put aside.
bool KeepProjectFiles() {
    bool kept = false;
    const std::pair<const char*, const char*> files[] = {{kProjectMeshFile, kProjectMeshKept},
                                                         {kProjectTableFile, kProjectTableKept}};
    for (const auto& [from, to] : files) {
        if (FileSizeOf(from) <= 0) continue;
        ReplaceFile(from, to);
        kept = kept || CamError <= 0;
    }
    return kept;
}

void StoreJobInProjectHeader(const TDentalJobParams& job) {
    TDentalProjectHeader& h = Table().header;
    h.version = kDentalHeaderVersion;
    h.BLANKNR = job.BLANKNR;
    h.MATSKAR = job.MATSKAR;
    h.MATSKAX = job.MATSKAX;
    h.MATSKAY = job.MATSKAY;
    h.MATSKAZ = job.MATSKAZ;
    h.MATZ = job.MATZ;
    h.variant = kDentalHeaderVariant;
    h.BLFORM1 = job.BLFORM[0];
    h.MATX = job.MATX;
    h.MATY = job.MATY;
    // The height is stored twice because TakeJobFromProjectHeader reads MATZ from version 1 on and
    // MATZ2 from version 2 on.
    h.MATZ2 = job.MATZ;
}

void TakeJobFromProjectHeader(TDentalJobParams& job) {
    // The job as it was, needed at the end as the source for values that turn out to be out of
    // range.
    const TDentalJobParams before = job;
    const TDentalProjectHeader h = Table().header;
    job.BLANKNR = h.BLANKNR;
    if (h.version >= 1) {
        job.MATSKAR = h.MATSKAR;
        job.MATSKAX = h.MATSKAX;
        job.MATSKAY = h.MATSKAY;
        job.MATSKAZ = h.MATSKAZ;
        // A version 1 header names only a blank number, and the size comes from the job's own
        // list: number 3 takes entry 2 of MBLANX and MBLANY. Outside 1 to 6 there is no entry and
        // the job keeps its size.
        if (h.BLANKNR >= 1 && h.BLANKNR <= 6) {
            job.MATX = job.MBLANX[h.BLANKNR - 1];
            job.MATY = job.MBLANY[h.BLANKNR - 1];
        }
        job.MATZ = h.MATZ;
    }
    if (h.version < 2) {
        job.BLFORM[0] = 1;
    } else {
        // Another variant only brings a message; the values are still taken.
        if (h.variant != kDentalHeaderVariant) ShowInfo(MessageText(kMsgProgramVersion, -39));
        job.BLFORM[0] = h.BLFORM1;
        job.MATX = h.MATX;
        job.MATY = h.MATY;
        job.MATZ = h.MATZ2;
        job.MBLANX[0] = job.MATX;
        job.MBLANY[0] = job.MATY;
        job.MSTAER[0] = job.MATZ;
        // The five other entries get the same form and size as the first, so a later choice of
        // another blank number still gives the project's measures.
        for (int k = 1; k < 6; ++k) {
            job.BLFORM[k] = job.BLFORM[0];
            job.MBLANX[k] = job.MBLANX[0];
            job.MBLANY[k] = job.MBLANY[0];
        }
        job.BLANKNR = 1;
    }
    // A header from outside may carry values the milling cannot work
    // with: those keep what the job had.
    CheckDentalJobRanges(job, before);
}

// Works on a local copy of the tool, so the changed depth and radii do not reach the tool table.
// The result goes into the header.
void ProjectOutlineAllowance(const TDentalJobParams& job) {
    TDentalProjectHeader& h = Table().header;
    TToolRecord tool;
    GetTool(tool, job.VFRWZNR);
    tool.FEt = kAllowanceToolDepth;
    if (!CheckToolWithMessage(tool, kAllowanceToolMask)) {
        // Nothing is returned, so a caller learns of an incomplete tool from CamError; the
        // allowance is then 0 and not a value left from before.
        CamError = kDentalToolIncomplete;
        h.outlineAllowance = 0;
        return;
    }
    tool.FrK += 0.1f;
    // SnR follows only when the enlarged FrK has passed it: 3.0 and 3.05 become 3.1 and 3.15,
    // while 3.0 and 4.0 become 3.1 and 4.0.
    if (tool.FrK > tool.SnR) tool.SnR += 0.1f;
    // With a tool width of 2, VRANDKO 1 and RELVAUF 0.5 the allowance is 4 + 1 + 1 = 6.
    h.outlineAllowance = 2.0f * ToolWidthAtDepth(tool) + job.VRANDKO + 2.0f * job.RELVAUF;
}

// Numbers can be negative, so the largest absolute value counts: 1, -7 and 3 give 8, and an empty
// list gives 1. Gaps are not filled, but the highest number is given out again once its object has
// been deleted.
i32 NextObjectNumber() {
    i32 largest = 0;
    for (const TDentalObject& o : Table().objects) largest = std::max(largest, std::abs(i32(o.number)));
    return largest + 1;
}

// ---- Objects and their meshes ----------------------------------------------------------------

bool AddProjectObject(const TRecordBuffer& crown, const TRecordBuffer& connectors, const TRecordBuffer& margin,
                      const TRecordBuffer& outline, std::string_view crownName, std::string_view connectorName,
                      std::string_view marginName, const TVectorRecord& position, const TVectorRecord& orientation) {
    // Changes the mesh file and the list in memory only; the caller has to call SaveProjectTable
    // afterwards, or the table file will not know the object.
    CreateFileIfMissing(kProjectMeshFile);
    TDentalObject o{};
    // The new records go to the end of the file, so its present length in records is where the
    // object starts. This has to be read before the append.
    o.firstRecord = i32(std::max<i64>(FileSizeOf(kProjectMeshFile), 0) / kRecordBytes);
    o.crownCount = crown.count;
    o.connectorCount = connectors.count;
    o.marginCount = margin.count;
    o.outlineCount = outline.count;
    o.recordCount = o.crownCount + o.connectorCount + o.marginCount + o.outlineCount;
    o.number = NextObjectNumber();
    o.position = position;
    o.orientation = orientation;
    // The extent is that of the outline alone, as it was handed in and without position or
    // orientation.
    RecordBufferExtent(outline, o.extent);
    o.crownName = crownName.substr(0, kDentalNameLength);
    o.connectorName = connectorName.substr(0, kDentalNameLength);
    o.marginName = marginName.substr(0, kDentalNameLength);

    TRecordBuffer all;
    AllocRecordBufferN(all, o.recordCount);
    i32 at = 0;
    // This order is the layout that the read functions count their offsets from; changing it here
    // would make them return the wrong parts.
    for (const TRecordBuffer* part : {&crown, &connectors, &margin, &outline}) {
        if (part->count > 0) std::memcpy(all.records + at, part->records, std::size_t(part->count) * sizeof(TVectorRecord));
        at += part->count;
    }
    i32 written = 0;
    AppendRecordBuffer(kProjectMeshFile, all, written);
    FreeRecordBuffer(all);
    // After an incomplete append the object is not listed, so the table does not point at records
    // that are missing.
    if (written != o.recordCount) return false;
    Table().objects.push_back(o);
    return true;
}

void ReadObjectParts(const TDentalObject& object, TRecordBuffer& crown, TRecordBuffer& connectors,
                     TRecordBuffer& margin, TRecordBuffer& outline) {
    ReadObjectCrownConnectorsOutline(object, crown, connectors, outline);
    // The margin starts behind crown and connectors. With parts of 300, 60 and 25 records the
    // connectors start at 300, the margin at 360 and the outline at 385, each counted from
    // firstRecord.
    ReadObjectPart(object, object.crownCount + object.connectorCount, object.marginCount, margin);
}

void ReadObjectCrownConnectorsOutline(const TDentalObject& object, TRecordBuffer& crown, TRecordBuffer& connectors,
                                      TRecordBuffer& outline) {
    ReadObjectCrown(object, crown);
    ReadObjectConnectors(object, connectors);
    ReadObjectOutline(object, outline);
}

void ReadObjectCrown(const TDentalObject& object, TRecordBuffer& crown) {
    ReadObjectPart(object, 0, object.crownCount, crown);
}

void ReadObjectOutline(const TDentalObject& object, TRecordBuffer& outline) {
    ReadObjectPart(object, object.crownCount + object.connectorCount + object.marginCount, object.outlineCount, outline);
}

void ReadObjectConnectors(const TDentalObject& object, TRecordBuffer& connectors) {
    ReadObjectPart(object, object.crownCount, object.connectorCount, connectors);
}

bool DeleteProjectObject(i32 index) {
    TDentalProjectTable& t = Table();
    if (index < 0 || index >= t.Count()) return false;
    // With the last object gone nothing remains to be copied, so both files are simply emptied.
    if (t.Count() == 1) {
        ClearProject();
        return true;
    }
    const std::vector<TVectorRecord> meshes = MeshRecords();
    // CopyObject forms iterators from the object records without a test of its own, so a mesh file
    // that has become too short has to stop the work here.
    if (!ObjectsInside(t.objects, meshes.size())) return false;
    std::vector<TVectorRecord> out;
    std::vector<TDentalObject> kept;
    // The remaining objects are copied close together in their old order. Of three with 100, 50
    // and 80 records, deleting the second moves the third from 150 to 100; list indices behind the
    // deleted one drop by one.
    for (i32 k = 0; k < t.Count(); ++k)
        if (k != index) CopyObject(meshes, t.objects[std::size_t(k)], out, kept);
    return SwapMeshesAndTable(out, std::move(kept));
}

// Rebuilds the mesh file with other connectors for one object; the order of the list stays, so
// indices remain valid. The new records must be whole triangles, because CheckDentalProjectBytes
// refuses the table at the next load otherwise.
bool ReplaceObjectConnectors(i32 index, const TRecordBuffer& connectors) {
    TDentalProjectTable& t = Table();
    if (index < 0 || index >= t.Count()) return false;
    const std::vector<TVectorRecord> meshes = MeshRecords();
    if (!ObjectsInside(t.objects, meshes.size())) return false;
    std::vector<TVectorRecord> out;
    std::vector<TDentalObject> table;
    for (i32 k = 0; k < t.Count(); ++k) {
        const TDentalObject& o = t.objects[std::size_t(k)];
        if (k != index) {
            CopyObject(meshes, o, out, table);
            continue;
        }
        TDentalObject n = o;
        n.firstRecord = i32(out.size());
        const auto from = meshes.begin() + o.firstRecord;
        out.insert(out.end(), from, from + o.crownCount);
        // An empty buffer is allowed and takes the connectors away, leaving a connectorCount of 0.
        if (connectors.count > 0) out.insert(out.end(), connectors.records, connectors.records + connectors.count);
        // Steps over the old connectors by their old count, which is why o is read here and not
        // the changed copy n.
        const auto rest = from + o.crownCount + o.connectorCount;
        out.insert(out.end(), rest, rest + o.marginCount + o.outlineCount);
        n.connectorCount = connectors.count;
        // The total has to follow the new part: going from 60 to 90 connector records makes it 30
        // larger, and the objects behind start 30 records later.
        n.recordCount = n.crownCount + n.connectorCount + n.marginCount + n.outlineCount;
        table.push_back(n);
    }
    return SwapMeshesAndTable(out, std::move(table));
}

// ---- The .QPR file ----------------------------------------------------------------------------

bool WriteDentalProjectFile(const std::string& fileName) {
    if (!ProjectPresent()) return false;
    TDentalProjectTable& t = Table();
    const std::vector<TVectorRecord> meshes = MeshRecords();
    // The failure is reported by the message and the return value, so the error code goes back to
    // what it was and does not disturb later steps.
    const i32 before = CamError;
    if (!WriteBytesInPlace(fileName, DentalProjectBytes(t.header, t.objects, meshes))) {
        CamError = before;
        ShowErrorNumber(kMsgWriteError);
        return false;
    }
    return true;
}

TDentalProjectResult ReadDentalProjectFile(const std::string& fileName) {
    const i64 size = FileSizeOf(fileName);
    if (size <= kDentalHeaderSize - 1) return TDentalProjectResult::TooShort;
    // Read in blocks under the progress bar: a project of many crowns is
    // tens of megabytes.
    const std::vector<u8> bytes = ReadWholeBytes(fileName, kQprReadBlock);
    if (i64(bytes.size()) != size) return TDentalProjectResult::Unreadable;
    TDentalProject project;
    const TDentalProjectResult r = ParseDentalProject(bytes, project);
    if (r != TDentalProjectResult::Taken) return r;
    // Replaces the open project by the file's, but leaves the job alone; its values change only
    // when TakeJobFromProjectHeader is called.
    project.header.count = i32(project.objects.size());
    const i32 before = CamError;
    // Both work files beside their names first: a failure leaves the open
    // project as it was.
    const std::vector<u8> table = TableBytes(project.header, project.objects);
    if (!WriteBytesInPlace(kProjectMeshFile, reinterpret_cast<const u8*>(project.meshes.data()),
                           i64(project.meshes.size()) * kRecordBytes, false) ||
        !WriteBytesInPlace(kProjectTableFile, table.data(), i64(table.size()), false)) {
        // The mesh file may already be waiting beside its name when the table fails; it is given
        // up here so that it is not put in place later without its table.
        sys::PlaceBeside(kProjectMeshFile, false);
        CamError = before;
        return TDentalProjectResult::NotWritten;
    }
    PlaceBeside(kProjectMeshFile, true);
    PlaceBeside(kProjectTableFile, true);
    // Compared with the code from before, so an error that was already standing is not taken for a
    // failure of the placing.
    if (CamError > 0 && CamError != before) return TDentalProjectResult::NotWritten;
    TDentalProjectTable& t = Table();
    // Memory follows last, once both files are in place, so the list does not describe meshes that
    // never arrived.
    t.header = project.header;
    t.objects = std::move(project.objects);
    return TDentalProjectResult::Taken;
}

}  // namespace quor
