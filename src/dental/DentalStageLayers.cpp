/*
 * Runs a finishing pass set on a relief and moves the finished stage file into its layer, turning
 * heights relative to a level into absolute ones. The append loads the whole stage, checks it,
 * then feeds its records in file order to a writer. Order matters, because control and feed
 * records set the offsets applied to the points after them. Output goes through a buffer to the
 * end of the layer file, and a block's header is patched once its extent is known.
 */
#include "dental/DentalStageLayers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dental/DentalStagePaths.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathParams.h"

namespace quor {

void FinishingPassAtAngle(const TDentalJobParams& job, std::string_view reliefFile, std::string_view limitFile,
                          const TToolRecord& tool, f32 stepover, u8 upperMode, u8 zeroAngle,
                          const TToolHeights* exact) {
    TPathParams settings{};
    ReadParamRecord(7, &settings, i32(sizeof settings));
    // In degrees; FinishingPassesOnRelief converts it to radians for the hatch.
    const f32 angle = zeroAngle ? 0.0f : 90.0f;
    const char letter = upperMode ? 'A' : 'a';
    FinishingPassesOnRelief(job, reliefFile, tool, 0.001f, settings, angle, 5.0f, 0.01745f, letter, stepover,
                            limitFile, exact);
}

namespace {

// The conversion of one append: the layer file open for reading and
// writing at its end, the output buffer, and the state of the records.
class TStageLayerWriter {
public:
    explicit TStageLayerWriter(const std::string& name) {
        if (!FileExistsStr(name)) CreateEmptyFile(name);
        Assign(file_, name);
        Reset(file_, 13, 2);
        if (!file_.IsOpen()) return;
        // Counting starts at the records the layer already holds, so new blocks land behind those
        // of earlier stages.
        records_ = FileSize(file_);
        Seek(file_, records_);
        buffer_.reserve(std::size_t(kStageLayerBuffer));
    }
    ~TStageLayerWriter() { Close(); }
    TStageLayerWriter(const TStageLayerWriter&) = delete;
    TStageLayerWriter& operator=(const TStageLayerWriter&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    // Counts buffered records too: 200 in the file and 30 waiting make 230, the index the next
    // record will get.
    i64 Records() const { return records_ + i64(buffer_.size()); }

    void Convert(TVectorRecord r) {
        switch (r.kind) {
            case kKindExtentMin:
                // The previous block must be closed first, since its end record shifts the index
                // that start_ takes below.
                if (inBlock_) FinishBlock();
                inBlock_ = true;
                start_ = Records();
                extent_ = EmptyPathExtent();
                Put(r);
                break;
            case 10:
                r.kind = 12;
                r.value = baseDepth_ + levelOffset_;
                PutPoint(r);
                break;
            case 11:
                // The tool leaves the last point before travelling: with that point at (10, 5),
                // lowest_ -3 and lift_ 2, a kind-27 record at (10, 5, -1) comes first, then the
                // new start at the same height.
                if (pending_.kind != 0) {
                    TVectorRecord again = pending_;
                    again.kind = kStageLiftKind;
                    again.value = lowest_ + lift_;
                    Put(again);
                }
                r.kind = kStageLiftKind;
                r.value = lowest_ + lift_;
                PutPoint(r);
                break;
            case 12:
                r.value += levelOffset_;
                PutPoint(r);
                break;
            case kStageLiftKind:
                r.value += lowest_;
                PutPoint(r);
                break;
            case kStageControlKind:
                // A normal level record can only pull lowest_ further down: levels -1, -3, -2
                // leave it at -3 while levelOffset_ ends at -2. Below -998 the value replaces
                // lowest_ outright, even upwards, and levelOffset_ stays.
                if (r.x >= -998.0f) {
                    const f32 level = r.value;
                    levelOffset_ = level;
                    lowest_ = std::min(lowest_, level);
                    r.value = 0;
                    Put(r);
                } else {
                    lowest_ = r.value;
                }
                break;
            case kStageFeedKind:
                // Both values hold until the next feed record. With y 0.2 here and a level offset
                // of -3, a kind-10 point comes out at -2.8.
                baseDepth_ = r.y;
                lift_ = r.value;
                Put(r);
                break;
            default:
                Put(r);
                break;
        }
    }

    void Finish() {
        if (pending_.kind != 0) {
            TVectorRecord last = pending_;
            last.kind = kStageLiftKind;
            last.value = lowest_ - lift_;
            Put(last);
        }
        if (inBlock_) FinishBlock();
        Flush();
    }

    void Close() {
        if (!file_.IsOpen()) return;
        Flush();
        quor::Close(file_);
    }

private:
    void Put(const TVectorRecord& r) {
        // Flushing before the push keeps the buffer within its reserved capacity.
        if (i32(buffer_.size()) >= kStageLayerBuffer) Flush();
        buffer_.push_back(r);
        Draw(r);
    }
    // Every point written is drawn: a line from the last one, a move after
    // a kind-27 or kind-11 record (the lifts).
    void Draw(const TVectorRecord& r) {
        const f32 x = r.x, y = r.y;
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        if (r.kind == 10 || r.kind == 12) {
            if (penDown_) ReliefLineTo(x, y);
            else ReliefMoveTo(x, y);
            penDown_ = true;
        } else if (r.kind == 11 || r.kind == kStageLiftKind) {
            ReliefMoveTo(x, y);
            penDown_ = true;
        } else if (r.kind == kKindExtentMin) {
            // Keeps the first point of a new block from being joined on screen to the last point
            // of the previous one.
            penDown_ = false;
        }
    }
    // Path points go through here rather than Put, so that they count in the block's extent and
    // become the point a later lift starts from.
    void PutPoint(const TVectorRecord& r) {
        Put(r);
        WidenExtent(extent_, r.x, r.y);
        pending_ = r;
    }
    void Flush() {
        if (buffer_.empty() || !file_.IsOpen()) return;
        i32 done = 0;
        // FinishBlock moves the file position back to a header, so each write seeks to the end of
        // the records again.
        Seek(file_, records_);
        BlockWrL(file_, buffer_.data(), i32(buffer_.size()), done);
        // The buffer is emptied even after a short write; failed_ is never reset, so the caller
        // still learns of it at the end.
        if (done != i32(buffer_.size())) failed_ = true;
        records_ += done;
        buffer_.clear();
    }
    // The block's header gets its count (records from its first header
    // record to the end record) and its extent; the end record follows.
    void FinishBlock() {
        // The header may still be in the buffer; it has to be in the file before it can be read
        // back and patched.
        Flush();
        if (records_ >= start_ + 4) {
            TPathHeader h{};
            i32 got = 0;
            Seek(file_, start_);
            BlockRdL(file_, &h[0], 4, got);
            if (got == 4) {
                // The end record is not written yet, so records_ is the index it will take: a
                // block starting at 200 with 50 records passes 200 and 250.
                CompletePathHeader(h, extent_, i32(start_), i32(records_));
                i32 done = 0;
                Seek(file_, start_);
                BlockWrL(file_, &h[0], 4, done);
                if (done != 4) failed_ = true;
            }
        }
        Put(MakeRecord(kKindBlockEnd, 0.0f, 0.0f, 0.0f));
        Flush();
        extent_ = EmptyPathExtent();
        inBlock_ = false;
    }

    TFile file_;
    std::vector<TVectorRecord> buffer_;
    i64 records_ = 0;
    i64 start_ = 0;
    bool inBlock_ = false;
    bool failed_ = false;
    bool penDown_ = false;
    // lift_ has a starting value because a lift may come before the first feed record.
    f32 levelOffset_ = 0, lowest_ = 0, baseDepth_ = 0, lift_ = kStageStartLift;
    TVectorRecord pending_{};
    TExtent2D extent_ = EmptyPathExtent();
};

}  // namespace

TStageAppendResult AppendStageToLayer(i16 layerNumber) {
    if (layerNumber < 0 || layerNumber >= kMaxLayers) return TStageAppendResult::WriteFailed;
    TRecordBuffer stage;
    LoadVectorFile(kDentalStageFile, stage);
    if (stage.records == nullptr || stage.count <= 0) {
        FreeRecordBuffer(stage);
        return TStageAppendResult::NoStage;
    }
    // Both checks come before the writer exists, as its constructor creates a missing layer file.
    if (stage.records[0].kind != kKindExtentMin || !RecordsHaveToolHeader(stage.records, stage.count)) {
        FreeRecordBuffer(stage);
        return TStageAppendResult::NoHeader;
    }
    const std::string name = LayerTmpName(layerNumber);
    TStageAppendResult result = TStageAppendResult::Appended;
    {
        TStageLayerWriter w(name);
        // Must precede the conversion, which draws each record as it is put.
        ReliefSetDrawMode(kDrawModeCopy, LayerColor(layerNumber));
        if (!w.IsOpen()) {
            result = TStageAppendResult::WriteFailed;
        } else {
            for (i32 k = 0; k < stage.count; ++k) w.Convert(stage.records[k]);
            w.Finish();
            if (w.Failed()) result = TStageAppendResult::WriteFailed;
        }
    }
    FreeRecordBuffer(stage);
    // The writer's scope has ended, so the layer file is flushed and closed before its size is
    // taken. The count is refreshed after a failed write as well.
    LayerRecordCounts[layerNumber] = FileSizeOf(name) / i64(sizeof(TVectorRecord));
    return result;
}

}  // namespace quor
