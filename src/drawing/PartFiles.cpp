#include "drawing/PartFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/ClearWorkData.h"
#include "drawing/DrawingDocument.h"
#include "drawing/LayerCount.h"
#include "drawing/RecordBlocks.h"
#include "drawing/RecordScans.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "platform/Cp1252.h"
#include "platform/FileReplace.h"
#include "toolpath/PathBlocks.h"

namespace quor {

namespace {

constexpr i32 kLoaderBuffer = 2000;
constexpr int kArcModeRecord = 3, kArcModeByte = 106;
constexpr int kTopLayer = 49;
constexpr int kPartFilesStripColour = 261, kPartFilesStripText = 274;

std::string PartFilesUpperExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return Cp1252UpperStr(name.substr(dot));
}

// Reads a file of 13-byte or 9-byte records in blocks, widening the 9-byte
// form (value 0).
class TAnyRecordReader {
public:
    ~TAnyRecordReader() { Close(); }
    bool Open(const std::string& name, i32 recordSize) {
        size_ = recordSize;
        if (!FileExistsStr(name)) return false;
        const i32 before = CamError;
        CamError = 0;
        Assign(f_, name);
        Reset(f_, recordSize, 0);
        const bool ok = CamError == 0 && f_.IsOpen();
        CamError = before;
        if (ok) count_ = FileSize(f_);
        return ok;
    }
    i32 Count() const { return count_; }
    void SeekTo(i32 record) { Seek(f_, record); }
    // Up to n records into out; the number read.
    i32 Read(TVectorRecord* out, i32 n) {
        raw_.resize(std::size_t(n) * std::size_t(size_));
        const i32 before = CamError;
        i32 done = 0;
        BlockRdL(f_, raw_.data(), n, done);
        CamError = before;
        done = std::clamp(done, 0, n);
        for (i32 i = 0; i < done; ++i) {
            const u8* p = raw_.data() + std::size_t(i) * std::size_t(size_);
            if (size_ == 13) {
                std::memcpy(&out[i], p, 13);
            } else {
                TQ2RRecord r;
                std::memcpy(&r, p, 9);
                WidenPointRecord(out[i], r);
            }
        }
        return done;
    }
    void Close() {
        if (f_.IsOpen()) Close(f_);
    }

private:
    static void Close(TFile& f) { quor::Close(f); }
    TFile f_;
    i32 size_ = 13, count_ = 0;
    std::vector<u8> raw_;
};

std::vector<TVectorRecord> ReadAllRecords(const std::string& file) {
    std::vector<TVectorRecord> out;
    ReadRecordBlocks(file, kRecordBlock, 0, [&](const TVectorRecord* r, i32 n) {
        out.insert(out.end(), r, r + n);
        return true;
    });
    return out;
}

// Puts the complete copy written beside target (sys::BesideName) in its
// place; a failed copy (ok false) or replace removes it and leaves target as
// it was. CamError stays as it was.
bool PutInPlace(bool ok, const std::string& target) {
    const i32 before = CamError;
    ok = PlaceBeside(target, ok);
    CamError = before;
    return ok;
}

// Writes records into a new file beside target and puts it in target's
// place only when every record was written.
bool WriteReplacing(const std::string& target, const std::vector<TVectorRecord>& records) {
    bool ok;
    {
        TRecordWriter w;
        ok = w.Open(sys::BesideName(target), false, kRecordBlock);
        for (std::size_t i = 0; ok && i < records.size(); ++i) ok = w.Put(records[i]);
        ok = w.Close() && ok;
    }
    return PutInPlace(ok, target);
}

// ------------------------------------------------------------- the loader

class TPartLoader {
public:
    TPartLoader(const std::string& layerFile, TPartLoad& result) : result_(result) {
        u8 record[kArcModeByte + 1] = {};
        ReadParamRecord(kArcModeRecord, record, i32(sizeof record));
        arcsAsPoints_ = record[kArcModeByte] == 1;
        OpenLayer(layerFile);
    }

    void GrowExtent(f32 x, f32 y) {
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= kOutsideCoordinateLimit ||
            std::fabs(y) >= kOutsideCoordinateLimit)
            return;
        TExtent2D& e = result_.extent;
        if (!result_.extentSeen) {
            e.min = {1, x, y};
            e.max = {5, x, y};
            result_.extentSeen = true;
            return;
        }
        // Packed fields: compared by value, never bound to a reference.
        if (x < e.min.x) e.min.x = x;
        if (y < e.min.y) e.min.y = y;
        if (x > e.max.x) e.max.x = x;
        if (y > e.max.y) e.max.y = y;
    }

    void WritePartRecord(TVectorRecord r) {
        const u8 kind = r.kind;
        const bool drawing = (kind >= 10 && kind <= 14) || kind == 17 || kind == 18;
        if (drawing && !result_.drawingSeen && !markerSeen_) {
            KernelInfoLine(-1, MessageText(kMsgLoadingDrawing, -39), kPartFilesStripColour, kPartFilesStripText);
        }
        if (drawing) result_.drawingSeen = true;
        switch (kind) {
        case 1:
        case 5:
            GrowExtent(r.x, r.y);
            Store(r);
            break;
        case 6: case 7: case 150: case 151: case 154: case 156: case 157: case 158:
            Store(r);
            break;
        case 9:
            if (previousKind_ != 9) Store(r);
            break;
        case 10: case 12: case 17: case 18:
            Store(r);
            GrowExtent(r.x, r.y);
            break;
        case 11:
            Store(r);
            GrowExtent(r.x, r.y);
            moveSeen_ = true;
            break;
        case 13:
            if (arcsAsPoints_ || !moveSeen_) {
                r.kind = 27;
                Store(r);
                GrowExtent(r.x, r.y);
            } else {
                StoreArc(r);
            }
            break;
        case 14:
            r.kind = 10;
            Store(r);
            GrowExtent(r.x, r.y);
            break;
        case 128:
            SwitchLayer(r.x);
            break;
        case 152:
        case 153: {
            u8* bytes = reinterpret_cast<u8*>(&r) + 1;
            const u8 len = std::min<u8>(bytes[0], 11);
            for (u8 i = 0; i < len; ++i)
                if (bytes[1 + i] == 0) {
                    bytes[0] = i;
                    break;
                }
            Store(r);
            break;
        }
        case 155:
            if (r.value == 0.0f) {
                r.value = 0.5f;
                plungeCorrected_ = true;
            }
            Store(r);
            break;
        default: break;
        }
        previousKind_ = kind == 14 ? 10 : kind;
    }

    // Flushes and closes the layer file; false after a write error.
    bool Finish() {
        if (!writer_.Close()) writeError_ = true;
        return !writeError_;
    }
    bool WriteError() const { return writeError_; }
    bool PlungeCorrected() const { return plungeCorrected_; }

private:
    void OpenLayer(const std::string& file) {
        if (!writer_.Open(file, true, kLoaderBuffer)) writeError_ = true;
    }
    void Store(const TVectorRecord& r) {
        if (writeError_) return;
        if (!writer_.Put(r)) writeError_ = true;
        last_ = r;
    }
    void StoreArc(const TVectorRecord& arc) {
        std::array<TVectorRecord, kCurveRecordsMax + 1> out{};
        i16 count = 0;
        const bool deep = last_.kind == 12;
        ArcToRecords(out.data(), count, last_.x, last_.y, deep ? last_.value : 0.0f, arc.x, arc.x, arc.y, arc.value);
        count = std::clamp<i16>(count, 0, kCurveRecordsMax);
        for (int i = 0; i < count; ++i) {
            TVectorRecord p = out[std::size_t(i)];
            p.kind = deep ? 12 : 10;
            Store(p);
            GrowExtent(p.x, p.y);
        }
    }
    void SwitchLayer(f32 x) {
        markerSeen_ = true;
        int n = std::isfinite(x) && std::fabs(x) < 1e6f ? int(Round(x)) : kTopLayer;
        if (n >= 50 || n < 0) n = kTopLayer;
        if (n > LayerCount) {
            ExtendLayerCount(n + 1);
            if (!layersAddedShown_) {
                layersAddedShown_ = true;
                ShowInfo(MessageText(kMsgLayersAdded1, -39) + "\r\n" + MessageText(kMsgLayersAdded2, -39));
            }
        }
        if (n == layer_) return;
        if (!writer_.Close()) writeError_ = true;
        layer_ = n;
        if (!writeError_) OpenLayer(LayerTmpName(n));
    }

    TPartLoad& result_;
    TRecordWriter writer_;
    TVectorRecord last_{};
    int layer_ = -1;
    u8 previousKind_ = 0;
    bool arcsAsPoints_ = false, moveSeen_ = false, markerSeen_ = false, plungeCorrected_ = false,
         layersAddedShown_ = false, writeError_ = false;
};

}  // namespace

// ---------------------------------------------------------------- loading

TPartLoad LoadPartFile(const std::string& name, u8 flags) {
    TPartLoad result;
    const std::string source = ConvertOldPartFile(name);
    const bool replace = (flags & kPartReplace) != 0;
    const TChannelMode mode = FileModeOfName(source == name ? name : std::string(kOldLayoutResult));
    if (mode != 1 && mode != 3) return result;
    const i32 recordSize = mode == 3 ? 9 : 13;

    TAnyRecordReader in;
    if (!in.Open(source, recordSize)) return result;
    if (replace) {
        in.Close();
        ClearWorkFiles(kClearEverything);
        CurrentLayer = 0;
        if (!in.Open(source, recordSize)) return result;
    }
    const int target = replace ? 0 : CurrentLayer;
    result.toolHeader = recordSize == 13 && HasToolHeader(source);
    if (result.toolHeader)
        KernelInfoLine(0, MessageText(kMsgLoadingPaths, -39), kPartFilesStripColour, kPartFilesStripText);

    TPartLoader loader(LayerTmpName(target), result);
    // Where the records begin.
    std::array<TVectorRecord, 5> head{};
    const i32 headCount = in.Read(head.data(), 5);
    auto kinds = [&](std::initializer_list<u8> list) {
        if (i32(list.size()) > headCount) return false;
        std::size_t i = 0;
        for (u8 k : list)
            if (head[i++].kind != k) return false;
        return true;
    };
    i32 skip = 0;
    bool headerSkipped = false;
    if (result.toolHeader) {
        if (kinds({1, 5, 6, 7, 1})) {
            skip = 4;
            headerSkipped = true;
        } else if (kinds({1, 5, 128, 1, 5})) {
            skip = 2;
        }
    } else if (kinds({1, 5}) && !(recordSize == 13 && headCount >= 3 && head[2].kind == 6)) {
        loader.GrowExtent(head[0].x, head[0].y);
        loader.GrowExtent(head[1].x, head[1].y);
        skip = 2;
    }
    in.SeekTo(skip);

    std::vector<TVectorRecord> block(kRecordBlock);
    TOutsideRecordFilter filter;
    for (;;) {
        const i32 n = in.Read(block.data(), kRecordBlock);
        for (i32 i = 0; i < n && !loader.WriteError(); ++i)
            if (filter.Keep(block[std::size_t(i)])) loader.WritePartRecord(block[std::size_t(i)]);
        if (n < kRecordBlock || loader.WriteError() || KernelEscPressed()) break;
    }
    in.Close();
    filter.Log(name);
    // A file cut inside a record, or records that had to be dropped: the
    // drawing holds only part of the file.
    const i64 bytes = FileSizeOf(source);
    result.damaged = filter.dropped > 0 || bytes < 0 || bytes % recordSize != 0;
    const bool written = loader.Finish();
    CountAllLayerRecords();
    result.writeError = !written;
    if (!written) {
        ShowErrorNumber(kMsgWriteError);
    } else {
        result.loaded = true;
        if (result.damaged && !(flags & kPartQuiet))
            ShowDocumentDamage(kDocumentLostRecords, name, replace);
        if (loader.PlungeCorrected()) {
            std::string text = MessageText(kMsgPlungeFeedCorrected, -39);
            if (headerSkipped) text = MessageText(kMsgHeaderSkipped, -39) + "\r\n" + text;
            ShowInfo(text);
        }
        // A part without a point keeps the layout limits it has.
        if (replace && result.extentSeen) {
            LayoutLimits.min = {0, result.extent.min.x, result.extent.min.y};
            LayoutLimits.max = {5, result.extent.max.x, result.extent.max.y};
            StoreLayoutParams();
        }
    }
    return result;
}

std::string ConvertOldPartFile(const std::string& name) {
    if (PartFilesUpperExtension(name) != ".TM1") return name;
    const std::vector<TVectorRecord> in = ReadAllRecords(name);
    if (in.size() < 2 || in[0].kind != 1 || in[1].kind != 5) return name;
    bool old = false;
    for (std::size_t i = 0; i < in.size() && !old; ++i)
        old = in[i].kind == 150 && (i == 0 || in[i - 1].kind != 7);
    if (!old) return name;

    std::vector<TVectorRecord> out;
    out.reserve(in.size() + in.size() / 4);
    std::array<TVectorRecord, 4> header{};  // the last kinds 1, 5, 6, 7
    for (std::size_t i = 0; i < in.size(); ++i) {
        const TVectorRecord& r = in[i];
        if (r.kind == 150 && (i == 0 || in[i - 1].kind != 7)) {
            out.push_back(TVectorRecord{9, 0, 0, 0});
            out.insert(out.end(), header.begin(), header.end());
        }
        switch (r.kind) {
        case 1: header[0] = r; break;
        case 5: header[1] = r; break;
        case 6: header[2] = r; break;
        case 7: header[3] = r; break;
        default: break;
        }
        out.push_back(r);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].kind != 1) continue;
        std::size_t j = i;
        while (j < out.size() && out[j].kind != 9) ++j;
        SetRecordInt(out[i], i32(std::min(j, out.size() - 1) - i + 1));
    }
    TRecordWriter w;
    bool ok = w.Open(kOldLayoutResult, false, kRecordBlock);
    for (const TVectorRecord& r : out)
        if (ok) ok = w.Put(r);
    if (!w.Close() || !ok) return name;
    return kOldLayoutResult;
}

void NormalisePathBlocks(TRecordBuffer& buffer) {
    const i32 n = buffer.count;
    TVectorRecord* r = buffer.records;
    auto precededBy = [&](i32 i, std::initializer_list<u8> kinds) {
        i32 at = i - i32(kinds.size());
        if (at < 0) return false;
        for (u8 k : kinds)
            if (r[at++].kind != k) return false;
        return true;
    };
    bool needed = false;
    for (i32 i = 0; i < n && !needed; ++i)
        needed = r[i].kind == 150 && !precededBy(i, {1, 5, 6, 7}) && !precededBy(i, {1, 5, 128});
    if (!needed) return;

    auto ends = [](u8 k) { return k == 1 || k == 5 || k == 6 || k == 7 || k == 9 || k == 150; };
    auto belongs = [](u8 k) {
        return (k >= 10 && k <= 14) || k == 17 || k == 18 || k == 128 || (k >= 151 && k <= 158) ||
               (k >= 160 && k <= 179);
    };
    std::vector<TVectorRecord> out;
    i32 planned = 0;
    for (i32 i = 0; i < n;) {
        if (r[i].kind != 150) {
            ++i;
            continue;
        }
        std::vector<TVectorRecord> segment{r[i]};
        i32 j = i + 1;
        for (; j < n && !ends(r[j].kind); ++j)
            if (belongs(r[j].kind)) segment.push_back(r[j]);
        bool any = false;
        f32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (const TVectorRecord& s : segment) {
            if (s.kind < 10 || s.kind > 13) continue;
            if (!any) {
                x0 = x1 = s.x;
                y0 = y1 = s.y;
                any = true;
            }
            const f32 sx = s.x, sy = s.y;
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
        if (!any) {
            x0 = y0 = kEmptyExtentMin;
            x1 = y1 = kEmptyExtentMax;
        }
        const i32 length = i32(segment.size());
        planned += length + 5;
        TVectorRecord first = MakeRecord(1, x0, y0);
        SetRecordInt(first, length + 5);
        out.push_back(first);
        out.push_back(MakeRecord(5, x1, y1, x0));
        out.push_back(MakeRecord(6, 1.0f, y0, 0.0f));
        TVectorRecord seventh = MakeRecord(7, 1.0f, 0.0f);
        const f32 one = 1.0f;
        std::memcpy(&seventh.value, &one, 4);
        out.push_back(seventh);
        out.insert(out.end(), segment.begin(), segment.end());
        out.push_back(TVectorRecord{9, 0, 0, 0});
        i = j;
    }
    if (i32(out.size()) != planned) {
        CamError = 1;
        return;
    }
    if (i32(out.size()) > buffer.capacity) {
        // The records stay where they are until the larger buffer is there.
        TRecordBuffer larger{};
        AllocRecordBufferN(larger, i32(out.size()));
        if (!larger.records) {
            CamError = 1;
            return;
        }
        FreeRecordBuffer(buffer);
        buffer = larger;
    }
    std::copy(out.begin(), out.end(), buffer.records);
    buffer.count = i32(out.size());
}

// ------------------------------------------------------- export preparation

bool PatchPartHeaders(const std::string& file, bool clearPlunge) {
    i32 base = 0;
    i32 firstAt = -1;
    TVectorRecord first{};
    std::vector<std::pair<i32, TVectorRecord>> late;  // kind-1 records of earlier blocks
    const bool ok = RewriteRecordBlocks(file, kRecordBlock, [&](TVectorRecord* r, i32 n) {
        for (i32 i = 0; i < n; ++i) {
            TVectorRecord& x = r[i];
            switch (x.kind) {
            case 1:
                x.x = LayoutLimits.min.x;
                x.y = LayoutLimits.min.y;
                firstAt = base + i;
                first = x;
                break;
            case 5:
                x.x = LayoutLimits.max.x;
                x.y = LayoutLimits.max.y;
                break;
            case 9:
                if (firstAt >= 0) {
                    SetRecordInt(first, base + i - firstAt + 1);
                    if (firstAt >= base) r[firstAt - base] = first;
                    else late.emplace_back(firstAt, first);
                }
                break;
            case 151: x.y = 0.0f; break;
            case 155:
                x.x = 0.0f;
                x.y = 0.0f;
                if (clearPlunge) x.value = 0.0f;
                break;
            default: break;
            }
        }
        base += n;
        return TBlockEdit::Changed;
    });
    if (!ok) return false;
    for (const auto& [at, record] : late) {
        TRecordBuffer one{};
        AllocRecordBufferN(one, 1);
        one.records[0] = record;
        one.count = 1;
        i32 written = 0;
        WriteRecordBufferAt(file, at, one, written);
        FreeRecordBuffer(one);
        if (written != 1) return false;
    }
    return true;
}

TPartForm RewriteInPartForm(const std::string& file, bool optionA, f32 optionB) {
    const u8 kinds = PathAndPointKinds(file);
    if (kinds == 0) return TPartForm::NoPaths;
    if (kinds == 2) return TPartForm::PathsOnly;
    f32 z0 = 0.0f;
    LowestPointZ(file, z0, optionB);

    std::vector<TVectorRecord> out;
    f32 depth = -1.0f;
    bool pending = false, pendingIsMove = false;
    TVectorRecord pendingRecord{};
    int moves = 0;
    u8 previous = 0;
    auto emitPending = [&](TVectorRecord r, bool isMove) {
        out.push_back(r);
        pending = true;
        pendingIsMove = isMove;
        pendingRecord = r;
    };
    ReadRecordBlocks(file, kRecordBlock, 0, [&](const TVectorRecord* rs, i32 n) {
        for (i32 i = 0; i < n; ++i) {
            TVectorRecord r = rs[i];
            switch (r.kind) {
            case 10:
                if (depth >= 0.0f) {
                    if (pending && pendingIsMove) {
                        TVectorRecord plunge = pendingRecord;
                        plunge.kind = 12;
                        plunge.value = depth;
                        out.push_back(plunge);
                    }
                    r.kind = 12;
                    r.value = depth;
                }
                emitPending(r, false);
                break;
            case 11:
                if (optionA) {
                    if (++moves >= 2 && pending) {
                        TVectorRecord lift = pendingRecord;
                        lift.kind = 13;
                        lift.value = z0;
                        out.push_back(lift);
                    }
                    r.kind = 13;
                    r.value = z0;
                }
                emitPending(r, true);
                break;
            case 12: emitPending(r, false); break;
            case 27:
                if (optionA) {
                    r.kind = 13;
                    r.value = z0;
                    out.push_back(r);
                    pending = false;
                } else {
                    r.kind = 11;
                    r.value = 0.0f;
                    emitPending(r, true);
                }
                break;
            case 128:
            case 158: break;
            case 151:
                r.y = 0.0f;
                out.push_back(r);
                break;
            case 156:
                if (previous == 155) {
                    depth = r.y;
                    out.push_back(r);
                }
                break;
            default: out.push_back(r); break;
            }
            previous = rs[i].kind;
        }
        return true;
    });
    return WriteReplacing(file, out) ? TPartForm::Converted : TPartForm::Failed;
}

bool RemoveLayerMarkers(const std::string& file) {
    std::vector<TVectorRecord> records = ReadAllRecords(file);
    std::erase_if(records, [](const TVectorRecord& r) { return r.kind == 128; });
    return WriteReplacing(file, records);
}

bool CopyWithSpaceCheck(const std::string& source, const std::string& destination) {
    const i32 count = FileRecordCount(source);
    const i64 size = i64(count) * 13;
    // The space the copy needs beside a file of the same name that it replaces.
    const i64 room = DiskFreeBytes(0);
    if (room >= 0 && room < size) {
        ShowInfo(MessageText(kMsgNeedsSpace, -39) + " " + std::to_string(size / 1024) + " kByte\r\n" +
                 MessageText(kMsgSpaceMissing, -39));
        return false;
    }
    bool ok = true;
    {
        TRecordReader in;
        TRecordWriter out;
        ok = in.Open(source) && out.Open(sys::BesideName(destination), false, kRecordBlock);
        KernelProgressBeginPart(count);
        TVectorRecord r;
        i32 done = 0;
        while (ok && in.Next(r)) {
            ok = out.Put(r);
            if (++done % kRecordBlock == 0) KernelProgressShow(done);
        }
        if (in.Failed()) ok = false;
        ok = out.Close() && ok;
    }
    ok = PutInPlace(ok, destination);
    if (!ok) ShowErrorNumber(kMsgWriteError);
    return ok;
}

}  // namespace quor
