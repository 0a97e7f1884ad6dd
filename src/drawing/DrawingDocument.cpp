// Sections: the shared helpers; writing; the font substitution; reading (the
// section offsets by version, the text lines, the vector section, tools,
// frame and the parameter records).
#include "drawing/DrawingDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drawing/ClearWorkData.h"
#include "drawing/DrawingServices.h"
#include "drawing/FontCatalogue.h"
#include "drawing/LayerCount.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/FileReplace.h"
#include "toolpath/PropertyDocuments.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// The file holds raw memory images of the records, so the size of the struct is part of the
// document format.
constexpr i32 kDrawingDocumentRecordSize = i32(sizeof(TVectorRecord));
constexpr i32 kWriteBufferRecords = 5000;
constexpr i32 kLayerReadRecords = 1000;
constexpr i32 kReadBlockBytes = 65000;
constexpr i32 kLayerFlushRecords = 1000;
constexpr i32 kDrawingDocumentCopyBlockBytes = 65535;
constexpr i32 kMinFrameBytes = 40;
constexpr i32 kMaxDocumentTools = 51;
constexpr i32 kMaxLayerMarker = 50;
constexpr i64 kMinFontFileSize = kQzeHeaderSize;

// The font substitutions and the catalogue's file names of the read in
// progress.
struct TSubstitution {
    std::string missing;
    std::string replacement;
};
// Both lists serve a single read: ReadDrawingDocument fills the names and empties both lists when
// it ends.
std::vector<TSubstitution> gSubstitutions;
std::vector<std::string> gCatalogueNames;

// LayoutOptions holds its four values where an extent holds its points.
constexpr int kDrawingDocumentOptionValueAt[4] = {1, 5, 10, 14};

// k runs from 1 to 4. The values lie at odd places in the byte array, with the option bits in byte
// 0, so they are copied bytewise instead of being read through a float pointer.
f32 OptionValue(int k) {
    f32 v;
    std::memcpy(&v, LayoutOptions + kDrawingDocumentOptionValueAt[k - 1], 4);
    return v;
}

void SetOptionValue(int k, f32 v) { std::memcpy(LayoutOptions + kDrawingDocumentOptionValueAt[k - 1], &v, 4); }

// Reads the record only as far as the wanted byte; offset must stay below 256, the size of the
// buffer.
u8 DrawingDocumentParamByte(TParamRecord record, int offset) {
    std::array<u8, 256> head{};
    ReadParamRecord(record, head.data(), offset + 1);
    return head[std::size_t(offset)];
}

// Section offsets are addressed by their byte position in the header, which need not be aligned.
i32 HeaderWord(const TTextBlockHeader& h, int offset) {
    i32 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(&h) + offset, 4);
    return v;
}

void SetHeaderWord(TTextBlockHeader& h, int offset, i32 v) { std::memcpy(reinterpret_cast<u8*>(&h) + offset, &v, 4); }

// An untyped file of record size 1 that notes its first failure.
struct ByteStream {
    TFile f;
    bool failed = false;

    // how: 0 read, 1 create, 2 read and write.
    bool Open(const std::string& name, int how) {
        // CamError is shared by the whole program. It is cleared so that only this open can set
        // it, and the earlier value returns on success; after a failure the new error stays.
        const i32 before = CamError;
        CamError = 0;
        Assign(f, name);
        if (how == 1) Rewrite(f, 1);
        else Reset(f, 1, u8(how));
        failed = CamError != 0 || !f.IsOpen();
        if (!failed) CamError = before;
        return !failed;
    }
    i32 Size() { return FileSize(f); }
    i32 Pos() { return FilePos(f); }
    void SeekTo(i32 at) { Seek(f, at); }
    void Write(const void* p, i32 n) {
        // Once a write has failed, later ones do nothing, so callers can write a series and test
        // failed at the end.
        if (failed || n <= 0) return;
        i32 done = 0;
        BlockWrL(f, p, n, done);
        if (done != n) failed = true;
    }
    // The bytes read (a short count at the end is no failure).
    i32 Read(void* p, i32 n) {
        if (n <= 0) return 0;
        // The error state is put back because callers judge by the returned count and often read
        // up to the end of the file.
        const i32 before = CamError;
        i32 done = 0;
        BlockRdL(f, p, n, done);
        CamError = before;
        return std::max(done, 0);
    }
    void CloseIt() {
        // May be called again after the file is closed; WriteDrawingDocument relies on that.
        if (f.IsOpen()) Close(f);
    }
};

// ---------------------------------------------------------------- writing

// Copies the stored kinds of the layers, each behind its marker; registers
// the property blocks of the move-to records.
void WriteLayers(ByteStream& doc) {
    CountAllLayerRecords();
    KernelProgressBeginPart(TotalLayerRecords());
    std::vector<TVectorRecord> in(kLayerReadRecords), out;
    out.reserve(kWriteBufferRecords);
    i32 progress = 0;
    for (int n = 0; n <= LayerCount && n < kMaxLayers && !doc.failed; ++n) {
        ByteStream layer;
        // A layer without a whole record gets no marker either, so the document does not mention
        // it.
        if (FileSizeOf(LayerTmpName(n)) < kDrawingDocumentRecordSize || !layer.Open(LayerTmpName(n), 0)) continue;
        // The marker is a kind-128 record with the layer number in x: layer 3 is written as 128
        // with x = 3. ReadVectorSection switches layers on it.
        out.push_back(TVectorRecord{128, f32(n), 0.0f, 0.0f});
        for (;;) {
            const i32 got =
                layer.Read(in.data(), kLayerReadRecords * kDrawingDocumentRecordSize) / kDrawingDocumentRecordSize;
            for (i32 i = 0; i < got; ++i) {
                const TVectorRecord& r = in[std::size_t(i)];
                if (!StoredDocumentKind(r.kind)) continue;
                // The numbers collected here decide which blocks SaveCollectedPropertyBlocks
                // writes, so the layers must be written before the property section.
                if (r.kind == 11 && r.value <= -1000.0f) CollectPropertyNumber(r.value);
                out.push_back(r);
                if (i32(out.size()) == kWriteBufferRecords) {
                    doc.Write(out.data(), i32(out.size()) * kDrawingDocumentRecordSize);
                    out.clear();
                }
            }
            progress += got;
            KernelProgressShow(progress);
            // A block that is not full was the last one of the layer.
            if (got < kLayerReadRecords || doc.failed) break;
        }
        layer.CloseIt();
        // Writes out what is left before the next layer adds its marker to the empty buffer.
        doc.Write(out.data(), i32(out.size()) * kDrawingDocumentRecordSize);
        out.clear();
    }
}

// A source that cannot be opened or ends before its size makes the whole document fail, so no
// shortened copy takes the place of the target.
void CopyFileInto(ByteStream& doc, std::string_view source) {
    ByteStream in;
    if (!in.Open(std::string(source), 0)) {
        doc.failed = true;
        return;
    }
    const i32 size = in.Size();
    KernelProgressBeginPart(size);
    std::vector<u8> block(kDrawingDocumentCopyBlockBytes);
    for (i32 at = 0; at < size && !doc.failed;) {
        const i32 got = in.Read(block.data(), std::min(kDrawingDocumentCopyBlockBytes, size - at));
        if (got <= 0) {
            doc.failed = true;
            break;
        }
        doc.Write(block.data(), got);
        at += got;
        KernelProgressShow(at);
    }
    in.CloseIt();
}

void WriteFrame(ByteStream& doc, TTextBlockHeader& h) {
    const i64 size = FileSizeOf("RAHMEN.TMP");
    // Too short a file means no frame: nothing is written, the section stays empty and the limits
    // are marked unused in the header.
    if (size < kMinFrameBytes) {
        h.limitMin.kind = 0;
        return;
    }
    CopyFileInto(doc, "RAHMEN.TMP");
}

// The store keeps each line followed by an extra block; the document takes only the line.
// h.lineCount becomes the number really written, which is why the header has to be written again
// at the end.
void WriteTextLines(ByteStream& doc, TTextBlockHeader& h, u8 mode) {
    const int count = TextBlockHeader.lineCount;
    h.lineCount = 0;
    // Modes up to 2 carry no text and leave the count at 0.
    if (count <= 0 || mode <= 2) return;
    ByteStream store;
    if (!store.Open(kTextStoreName, 0)) return;
    store.SeekTo(kTextHeaderSize);
    int written = 0;
    for (int n = 1; n <= count && n <= kMaxTextLines && !doc.failed; ++n) {
        TTextLine line;
        u8 extra[kTextExtraSize];
        if (store.Read(&line, kTextLineSize) < kTextLineSize) break;
        // The extra block is read only to bring the file to the next line.
        if (store.Read(extra, kTextExtraSize) < kTextExtraSize) break;
        ShortString<100> text = line.text;
        // The length is checked on a copy; a line that does not pass is left out and not counted.
        if (!ClampTextLength(text)) continue;
        line.text.len = text.len;
        doc.Write(&line, kTextLineSize);
        ++written;
    }
    store.CloseIt();
    h.lineCount = i16(written);
}

}  // namespace

// Writer and reader share this list, so a kind added here is both saved and loaded. The layer
// marker 128 is missing on purpose: WriteLayers makes it itself and ReadVectorSection handles it
// before asking here.
bool StoredDocumentKind(u8 kind) {
    switch (kind) {
        case 1: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 17: case 18: case 27: case 131:
        case 132:
            return true;
        default:
            return kind >= 150 && kind <= 158;
    }
}

void StoreLayoutParams() {
    u8 record[126] = {};
    // Read first because only bytes 14 to 49 are replaced, 18 for the limits and 18 for the
    // options; the rest of the record must survive.
    ReadParamRecord(3, record, i32(sizeof record));
    std::memcpy(record + 14, &LayoutLimits, 18);
    std::memcpy(record + 32, LayoutOptions, 18);
    WriteParamRecord(3, record, i32(sizeof record));
}

// Builds the document in a temporary file beside the target. The header goes out first to hold its
// place, the sections follow while their start positions are noted in h, and the finished header
// is then written over the first one. Only after a close without error is the file put in the
// target's place, so a failed write leaves the former document as it was.
bool WriteDrawingDocument(std::string_view vectorFile, std::string_view documentName, u8 mode) {
    AllocPropertyRenumberTable();
    const std::string target(documentName);
    const std::string temp = sys::BesideName(target);
    ByteStream doc;
    TTextBlockHeader h = TextBlockHeader;
    if (doc.Open(temp, 1)) {
        std::memcpy(&h.limitMin, &LayoutLimits, 18);
        // Capped in the shared options as well, not only in the header.
        if (LayoutOptions[0] > 7) LayoutOptions[0] = 7;
        h.settingA = OptionValue(1);
        h.settingD = OptionValue(4);
        h.settingC = OptionValue(3);
        h.settingB = OptionValue(2);
        h.optionBits = LayoutOptions[0];
        h.formatVersion = kDocumentVersion;
        doc.Write(&h, kTextHeaderSize);
        WriteTextLines(doc, h, mode);

        // The vectors begin wherever the text lines ended; the reader works out from this offset
        // how many lines can be there.
        SetHeaderWord(h, kHdrVectors, doc.Pos());
        if (mode == kDocumentAll) WriteLayers(doc);
        else CopyFileInto(doc, vectorFile);
        SetHeaderWord(h, kHdrRecord1, doc.Pos());
        if (mode > 1 && !doc.failed) {
            // One buffer serves both parameter records, so kRecord1Size must not exceed
            // kRecord80Size.
            std::vector<u8> record(kRecord80Size);
            ReadParamRecord(1, record.data(), kRecord1Size);
            doc.Write(record.data(), kRecord1Size);
            SetHeaderWord(h, kHdrTools, doc.Pos());
            // LayerCount is the highest index, so the loop includes it and writes LayerCount + 1
            // tools.
            for (int n = 0; n <= LayerCount; ++n) {
                TToolRecord tool;
                GetTool(tool, n);
                // Only the first kDocumentToolSize bytes of a tool belong to the format.
                doc.Write(&tool, kDocumentToolSize);
            }
            SetHeaderWord(h, kHdrFrame, doc.Pos());
            if (!doc.failed) WriteFrame(doc, h);
            SetHeaderWord(h, kHdrProperties, doc.Pos());
            if (!doc.failed && !SaveCollectedPropertyBlocks(doc.f)) doc.failed = true;
            SetHeaderWord(h, kHdrRecord80, doc.Pos());
            ReadParamRecord(80, record.data(), kRecord80Size);
            doc.Write(record.data(), kRecord80Size);
        } else {
            // Without settings every later section starts at the same place and so has length 0.
            for (int at : {kHdrTools, kHdrFrame, kHdrProperties, kHdrRecord80}) SetHeaderWord(h, at, doc.Pos());
        }
        SetHeaderWord(h, kHdrEnd, doc.Pos());
        h.Nr = TextBlockHeader.Nr;
        // The property offset is repeated in 15 consecutive words of the header.
        for (int k = 0; k < 15; ++k) SetHeaderWord(h, kHdrPropertyCopies + 4 * k, HeaderWord(h, kHdrProperties));
        // The size is the same as at the first write, so the sections behind it stay in place.
        doc.SeekTo(0);
        doc.Write(&h, kTextHeaderSize);
        const i32 before = CamError;
        // Cleared so that an error raised by the close itself is seen and counts as a failed
        // write.
        CamError = 0;
        doc.CloseIt();
        if (CamError != 0) doc.failed = true;
        if (!doc.failed) {
            IOResult();
            if (!sys::PlaceBeside(target, true)) doc.failed = true;
            IOResult();
        }
        if (!doc.failed) CamError = before;
    }
    // Does nothing after the normal path; the file may still be open otherwise.
    doc.CloseIt();
    if (doc.failed) sys::PlaceBeside(target, false);
    FreePropertyRenumberTable();
    if (doc.failed) ShowErrorNumber(kMsgWriteError);
    return !doc.failed;
}

// ------------------------------------------------------ font substitution

namespace {

// A font must stand in the catalogue read for this document, spelt exactly the same, and its file
// must hold more than a header. While the catalogue list is empty no font passes.
bool FontAccepted(std::string_view font) {
    if (font == " ") return false;
    if (std::find(gCatalogueNames.begin(), gCatalogueNames.end(), font) == gCatalogueNames.end()) return false;
    return FileSizeOf(ProgramDir + std::string(font)) > kMinFontFileSize;
}

}  // namespace

// Goes round until the font is usable or the user gives up; false means only that the user chose
// to abort. If A is missing and B is chosen, the pair is kept, the next pass tests B, and later
// lines with A get B without a question. An unusable choice is tested like any other name and
// leads to a new question.
bool SubstituteMissingFont(ShortString<12>& font, int maxLength, std::string_view lineText) {
    for (;;) {
        // Only the first maxLength characters count as the name.
        const std::string name(font.View().substr(0, std::size_t(std::max(maxLength, 0))));
        if (FontAccepted(name)) return true;
        auto known = std::find_if(gSubstitutions.begin(), gSubstitutions.end(),
                                  [&](const TSubstitution& s) { return s.missing == name; });
        if (known != gSubstitutions.end()) {
            font = known->replacement;
            if (FontAccepted(font.View())) return true;
            gSubstitutions.erase(known);  // its font has gone since: ask again
            continue;
        }
        const std::string chosen = DrawingServices.chooseMissingFont(std::string(lineText), name);
        if (chosen.empty()) {
            // Neither a font nor an abort: the line keeps its font (drawn
            // without glyphs until the font is there).
            bool abort = false;
            return !AskMessage(kMsgAbortQuestion, abort);
        }
        // When the list is full the choice still holds for this line, but the next line with the
        // same font asks again.
        if (int(gSubstitutions.size()) < kMaxSubstitutions) gSubstitutions.push_back({name, chosen});
        font = chosen;
    }
}

// ---------------------------------------------------------------- reading

namespace {

// What a read had to clamp or skip, by section, and the records it
// dropped.
u8 gDocumentLost = 0;
i32 gDocumentDropped = 0;

// The section starts of a document, each clamped into [its predecessor,
// the file size].
struct TSections {
    // A section runs from its own start to the start of the next one, so equal starts mean an
    // empty section.
    i32 size = 0;
    i32 vectors = 0, record1 = 0, tools = 0, frame = 0, properties = 0, record80 = 0, end = 0;
};

// Turns the header's offsets into sections that can be read whatever the file claims. Versions 4
// to 10 carry offsets; any other version is read as vectors up to the end of the file, and 11 to
// 20 also set newerBox. The header is changed on the way: missing values get defaults, and a
// version outside 4 to 10 becomes 3, which TakeLayoutFromHeader later acts on.
TSections SectionsOf(TTextBlockHeader& h, i32 size, bool& newerBox) {
    TSections s;
    s.size = size;
    // Kept apart because h.formatVersion may be overwritten below.
    const int version = h.formatVersion;
    // A section the version does not have starts at the file size and is therefore empty.
    i32 record1 = size, tools = size, frame = size, properties = HeaderWord(h, kHdrProperties);
    newerBox = false;
    if (version >= 4 && version <= 10) {
        record1 = HeaderWord(h, kHdrRecord1);
        tools = HeaderWord(h, kHdrTools);
        if (version >= 5) frame = HeaderWord(h, kHdrFrame);
        if (version >= 5 && version <= 7) h.value169 = 3.0f;
        if (version == 4) {
            properties = size;
            h.Wa = 1.0f;
            h.value169 = 3.0f;
        }
    } else {
        newerBox = version >= 11 && version <= 20;
        properties = size;
        h.Wa = 1.0f;
        h.formatVersion = 3;
    }
    // The lower bound is held to the size because std::clamp needs its low limit not to exceed the
    // high one.
    auto clamp = [size](i32 v, i32 low) { return std::clamp(v, std::min(low, size), size); };
    // An offset that had to be clamped loses (part of) its section; the
    // older layouts that carry no offset for a section are not damaged.
    const bool sectioned = version >= 4 && version <= 10;
    auto lost = [](i32 raw, i32 used, int what) {
        if (raw != used) gDocumentLost = u8(gDocumentLost | what);
        return used;
    };
    // The order matters, since each start is bounded by the one already clamped before it. In a
    // file of 4000 bytes with the vectors at 700, a record 1 offset of 600 becomes 700 and one of
    // 5000 becomes 4000, and both are noted as lost records.
    s.vectors = lost(HeaderWord(h, kHdrVectors), clamp(HeaderWord(h, kHdrVectors), kTextHeaderSize),
                     kDocumentLostRecords);
    s.record1 = lost(record1, clamp(record1, s.vectors), sectioned ? kDocumentLostRecords : 0);
    s.tools = lost(tools, clamp(tools, s.record1), sectioned ? kDocumentLostSettings : 0);
    s.frame = lost(frame, clamp(frame, s.tools), version >= 5 && sectioned ? kDocumentLostSettings : 0);
    s.properties =
        lost(properties, clamp(properties, s.frame), version >= 5 && sectioned ? kDocumentLostProperties : 0);
    s.record80 = lost(HeaderWord(h, kHdrRecord80), clamp(HeaderWord(h, kHdrRecord80), s.properties),
                      sectioned ? kDocumentLostSettings : 0);
    s.end = lost(HeaderWord(h, kHdrEnd), clamp(HeaderWord(h, kHdrEnd), s.record80),
                 sectioned ? kDocumentLostSettings : 0);
    // A length that is no multiple of the record size means that a record was cut or an offset is
    // wrong.
    if ((s.record1 - s.vectors) % kDrawingDocumentRecordSize != 0) gDocumentLost |= kDocumentLostRecords;
    return s;
}

// Appends records to one layer file at a time.
struct LayerWriter {
    // -1 means that no layer has been chosen; Flush then writes nothing and keeps the buffer.
    int layer = -1;
    std::vector<TVectorRecord> buffer;

    void Flush() {
        if (buffer.empty() || layer < 0) return;
        ByteStream f;
        const std::string name = LayerTmpName(layer);
        // Opening for reading and writing needs an existing file, so a missing layer file is
        // created first.
        if (!FileExistsStr(name)) CreateEmptyFile(name);
        if (f.Open(name, 2)) {
            f.SeekTo(f.Size());
            f.Write(buffer.data(), i32(buffer.size()) * kDrawingDocumentRecordSize);
            f.CloseIt();
        }
        buffer.clear();
    }
    void Switch(int n) {
        // The buffered records still belong to the old layer and must be written before the number
        // changes.
        Flush();
        layer = n;
    }
    void Add(const TVectorRecord& r) {
        buffer.push_back(r);
        if (i32(buffer.size()) >= kLayerFlushRecords) Flush();
    }
};

bool DrawingDocumentFinite(f32 v) { return std::isfinite(v); }

// Reads the vector section [from, to) into the layer files; a confirmed Esc
// ends it after a full block.
void ReadVectorSection(ByteStream& doc, i32 from, i32 to, bool insert) {
    LayerWriter out;
    out.buffer.reserve(kLayerFlushRecords);
    // Records ahead of the first marker go to layer 0, or to the current layer when inserting.
    out.Switch(insert ? CurrentLayer : 0);
    bool boxShown = false;
    // The division rounds down, so a block holds whole records only.
    std::vector<TVectorRecord> block(std::size_t(kReadBlockBytes / kDrawingDocumentRecordSize));
    doc.SeekTo(from);
    const i32 total = (to - from) / kDrawingDocumentRecordSize;
    TOutsideRecordFilter filter;
    for (i32 done = 0; done < total;) {
        const i32 want = std::min<i32>(i32(block.size()), total - done);
        const i32 got = doc.Read(block.data(), want * kDrawingDocumentRecordSize) / kDrawingDocumentRecordSize;
        if (got <= 0) break;
        for (i32 i = 0; i < got; ++i) {
            TVectorRecord r = block[std::size_t(i)];
            if (r.kind == 128) {
                // A marker without a usable number is dropped, and the records after it stay in
                // the layer now open.
                if (!DrawingDocumentFinite(r.x)) {
                    ++gDocumentDropped;
                    continue;
                }
                // The number is capped while still a float, because converting one too large for
                // an integer is undefined. Negative numbers go to layer 0, and 2.9996 becomes 3.
                const i32 n = r.x < 0 ? 0 : i32(std::min(std::nearbyint(r.x), 1e6f));
                if (n == out.layer) continue;
                if (n > kMaxLayerMarker) {
                    ++gDocumentDropped;
                    continue;
                }
                // Marker 50 is still accepted but lands in layer 49, together with that layer's
                // own records; 51 and above were dropped above.
                const int target = std::min(n, kMaxLayerMarker - 1);
                if (target > LayerCount) {
                    // Buffered records reach their file before the set of layers changes.
                    out.Flush();
                    ExtendLayerCount(target + 1);
                    if (!boxShown)
                        ShowInfo(MessageText(kMsgLayersAdded1, -39) + "\r\n" + MessageText(kMsgLayersAdded2, -39));
                    boxShown = true;
                }
                out.Switch(target);
                continue;
            }
            if (!StoredDocumentKind(r.kind)) {
                ++gDocumentDropped;
                continue;
            }
            if (!filter.Keep(r)) continue;
            // Inserted records are relinked before they are stored, which needs the document's
            // properties to be loaded already.
            if (insert) RelinkInsertedRecord(r);
            out.Add(r);
        }
        done += got;
        // Fewer records than asked for means that the file ended inside the section.
        if (got < want) gDocumentLost |= kDocumentLostRecords;
        if (got == want && done < total && KernelEscPressed()) break;
    }
    out.Flush();
    filter.Log(doc.f.name);
    // The filter counts its own rejects; they are added so that both kinds of loss mark the
    // document as damaged.
    gDocumentDropped += filter.dropped;
    if (gDocumentDropped > 0) gDocumentLost |= kDocumentLostRecords;
}

bool ToolBlank(const TToolRecord& t) {
    return t.Nam.len == 0 && t.FEt == 0 && t.FrS == 0 && t.FWi == 0 && t.FrK == 0 && t.WSt == 0;
}

// Slot n of the section becomes tool n. Unless the setting asks for all tools, a blank one leaves
// the existing tool alone; the slot number still moves on, so later tools keep their places. A
// tool that would reach beyond the section is not read.
void ReadTools(ByteStream& doc, i32 from, i32 to) {
    const bool takeAll = DrawingDocumentParamByte(0, kToolResetSettingByte) == 1;
    doc.SeekTo(from);
    int slot = 0;
    for (i32 at = from; at + kDocumentToolSize <= to && slot < kMaxDocumentTools; at += kDocumentToolSize, ++slot) {
        TToolRecord t;
        if (doc.Read(&t, kDocumentToolSize) < kDocumentToolSize) {
            gDocumentLost |= kDocumentLostSettings;
            break;
        }
        if (!takeAll && ToolBlank(t)) continue;
        // The colour comes from the layer of that slot, not from the document.
        t.colour = LayerColor(i16(slot));
        UpgradeToolRecord(t);
        PutTool(t, slot);
    }
}

// The counterpart of WriteFrame: a section under 4 bytes clears the limits in both the layout and
// the stored header, anything longer becomes the work file RAHMEN.TMP.
void ReadFrame(ByteStream& doc, i32 from, i32 to) {
    if (to - from < 4) {
        LayoutLimits.min.kind = 0;
        TextBlockHeader.limitMin.kind = 0;
        WriteTextBlockHeader(TextBlockHeader, 0);
        return;
    }
    ByteStream frame;
    if (!frame.Open("RAHMEN.TMP", 1)) return;
    doc.SeekTo(from);
    std::vector<u8> block(kReadBlockBytes);
    for (i32 at = from; at < to;) {
        const i32 got = doc.Read(block.data(), std::min(kReadBlockBytes, to - at));
        if (got <= 0) break;
        frame.Write(block.data(), got);
        at += got;
    }
    frame.CloseIt();
}

void DrawingDocumentReadRecords(ByteStream& doc, const TSections& s) {
    std::vector<u8> record(kRecord80Size);
    doc.SeekTo(s.record1);
    // A section that is too short leaves the present record 1 unchanged.
    if (s.tools - s.record1 >= kRecord1Size && doc.Read(record.data(), kRecord1Size) == kRecord1Size)
        WriteParamRecord(1, record.data(), kRecord1Size);
    ReadTools(doc, s.tools, s.frame);
    ReadFrame(doc, s.frame, s.properties);
    if (s.end - s.record80 < 4) {
        DefaultLayerCamSettings();
        return;
    }
    // The present record is loaded first because the stored one may be shorter: if 100 bytes are
    // read, they replace the first 100 and the rest keeps its values.
    ReadParamRecord(80, record.data(), kRecord80Size);
    doc.SeekTo(s.record80);
    const i32 got = doc.Read(record.data(), std::min(kRecord80Size, s.end - s.record80));
    if (got > 0) WriteParamRecord(80, record.data(), kRecord80Size);
}

// The reverse of what WriteDrawingDocument puts into the header, so the pairs of numbers and
// settings must match there. Versions below 5 bring no limits and those below 7 no option bits,
// which then become 7. Documents that SectionsOf set to version 3 get both defaults.
void TakeLayoutFromHeader(TTextBlockHeader& h) {
    const int version = h.formatVersion;
    if (version < 5) h.limitMin.kind = 0;
    std::memcpy(&LayoutLimits, &h.limitMin, 18);
    SetOptionValue(1, h.settingA);
    SetOptionValue(4, h.settingD);
    SetOptionValue(3, h.settingC);
    SetOptionValue(2, h.settingB);
    if (version < 7) h.optionBits = 7;
    LayoutOptions[0] = h.optionBits;
    StoreLayoutParams();
}

// Appends the document's lines to the text store from line base + 1; the
// lines stored. aborted is set when the user left the font chooser.
int ReadTextLines(ByteStream& doc, ByteStream& store, int declared, int base, i32 vectorsAt, bool& aborted) {
    // The count in the header is not taken on trust: only lines that fit between the header and
    // the vectors are read. A count of 10 with space for 6 reads 6 and is noted as lost text.
    const int room = std::max(0, (vectorsAt - kTextHeaderSize) / kTextLineSize);
    const int count = std::min(std::max(declared, 0), room);
    doc.SeekTo(kTextHeaderSize);
    int stored = 0;
    if (declared > room) gDocumentLost |= kDocumentLostText;
    for (int n = 0; n < count; ++n) {
        TTextLine line;
        if (doc.Read(&line, kTextLineSize) < kTextLineSize) {
            gDocumentLost |= kDocumentLostText;
            break;
        }
        // A single empty line stands for a document without text.
        if (declared == 1 && TextLineIsEmpty(line)) break;
        const ShortString<100> text = line.text;
        // Asked before the line is stored, so an abort leaves the earlier lines in the store but
        // not this one.
        if (!SubstituteMissingFont(line.font, 12, text.View())) {
            aborted = true;
            break;
        }
        if (base + stored >= kMaxTextLines) {
            ShowError(MessageText(kMsgTextStoreFull, -39));
            break;
        }
        u8 extra[kTextExtraSize];
        // The document has no extra block, so the slot gets a cleared one.
        ClearTextLineExtra(extra);
        // The place follows from the lines stored so far, behind the base lines already there.
        store.SeekTo(kTextHeaderSize + (base + stored) * kTextSlotSize);
        store.Write(&line, kTextLineSize);
        store.Write(extra, kTextExtraSize);
        if (store.failed) break;
        ++stored;
    }
    return stored;
}

}  // namespace

// Reads the text lines first, then the properties, the vectors and, unless inserting, the tools,
// frame and parameter records. An insert appends to the text store and the layers and keeps the
// present header, layout and settings. True means that nothing was lost, the user did not abort
// and the version was fully known.
bool ReadDrawingDocument(std::string_view documentName, u8 flags) {
    const bool insert = (flags & kDocumentInsert) != 0;
    gDocumentLost = 0;
    gDocumentDropped = 0;
    // The file is opened and its header read before anything of the work
    // is cleared: a file that vanished, a folder or a read error leave the
    // drawing as it was. A file shorter than the header, or of a version no
    // program wrote, is no document.
    ByteStream doc;
    if (!doc.Open(std::string(documentName), 0)) return false;
    const i32 size = doc.Size();
    TTextBlockHeader h{};
    if (size < kTextHeaderSize || doc.Read(&h, kTextHeaderSize) < kTextHeaderSize ||
        h.formatVersion > kNewestReadableVersion) {
        doc.CloseIt();
        ShowInfo(MessageText(kMsgNotADocument, -39) + "\r\n" + std::string(documentName));
        gDocumentLost = kDocumentNotRead;
        return false;
    }
    // Needed before the first text line, because FontAccepted looks in this list.
    gCatalogueNames = ReadFontCatalogue(false).fileNames;
    gSubstitutions.clear();
    AllocPropertyRenumberTable();
    if (!insert) ClearWorkFiles(kClearEverything);

    TTextBlockHeader current{};
    int base = 0;
    if (insert) {
        ReadTextBlockHeader(current);
        base = std::clamp<int>(current.lineCount, 0, kMaxTextLines);
    } else {
        ByteStream fresh;
        // Creates the store empty, so that it can be opened for reading and writing below.
        if (fresh.Open(kTextStoreName, 1)) fresh.CloseIt();
    }
    ValidateTextBlockHeader(h);
    // Kept here because the header's count is set to 0 before the lines are read.
    const int declared = h.lineCount;
    // Notes of versions below 9 are in the DOS character set.
    if (h.formatVersion < 9)
        for (auto& note : h.FileNote) {
            std::string t(note.View());
            DosStrToAnsi(t);
            note = t;
        }
    bool newerBox = false;
    // Must follow the note conversion: it sets the version of a newer document to 3, and its note
    // would then be converted by mistake.
    const TSections s = SectionsOf(h, size, newerBox);
    if (newerBox) ShowInfo(MessageText(kMsgNewerVersion1, -39) + "\r\n" + MessageText(kMsgNewerVersion2, -39));
    TextBlockHeader = h;
    ClearTextLineExtra(CurrentTextFrame);

    ByteStream store;
    if (!insert) {
        h.lineCount = 0;
        TextBlockHeader.lineCount = 0;
        TakeLayoutFromHeader(TextBlockHeader);
        WriteTextBlockHeader(TextBlockHeader, 0);
    }
    bool aborted = false;
    int stored = 0;
    if (store.Open(kTextStoreName, 2)) {
        stored = ReadTextLines(doc, store, declared, base, s.vectors, aborted);
        store.CloseIt();
    }
    // During the read the shared header was the inserted document's; the drawing's own returns,
    // and only its line count grows.
    if (insert) TextBlockHeader = current;
    TextBlockHeader.lineCount = i16(base + stored);
    WriteTextBlockHeader(TextBlockHeader, 0);

    // An abort in the font chooser skips everything after the text; the lines stored until then
    // remain and are counted.
    if (!aborted) {
        // The properties come before the vectors, since the records refer to them by number and
        // inserted ones are relinked to them.
        LoadDocumentProperties(doc.f, s.properties, s.record80, insert);
        ReadVectorSection(doc, s.vectors, s.record1, insert);
        if (!insert) DrawingDocumentReadRecords(doc, s);
    }
    CountAllLayerRecords();
    doc.CloseIt();
    FreePropertyRenumberTable();
    gCatalogueNames.clear();
    gSubstitutions.clear();
    // A newer document read as vectors only has said so in its own box;
    // it, too, must not be saved over under its name.
    if (gDocumentLost != 0 && !newerBox) ShowDocumentDamage(gDocumentLost, documentName, !insert);
    return !aborted && gDocumentLost == 0 && !newerBox;
}

// Holds until the next read starts. If the read returned false and this is 0, the file could not
// be opened, the user aborted, or the document was of a newer version.
u8 LastDocumentReadLost() { return gDocumentLost; }

void ShowDocumentDamage(u8 lost, std::string_view fileName, bool untitled) {
    std::string text = MessageText(kMsgDocumentDamaged, -39) + "\r\n" + std::string(fileName);
    const std::pair<u8, int> parts[] = {{kDocumentLostText, kMsgLostTextLines},
                                        {kDocumentLostRecords, kMsgLostDrawingRecords},
                                        {kDocumentLostSettings, kMsgLostToolsAndSettings},
                                        {kDocumentLostProperties, kMsgLostProperties}};
    std::string what;
    // The names follow the order of the table, separated by commas; the same list goes into the
    // box and the log.
    for (const auto& [bit, msg] : parts)
        if (lost & bit) what += (what.empty() ? "" : ", ") + MessageText(msg, -39);
    text += "\r\n" + MessageText(kMsgNotReadWhole, -39) + " " + what;
    if (untitled) text += "\r\n" + MessageText(kMsgOpensUntitled, -39);
    LogTimestamped("Damaged file read in part (" + what + "): " + std::string(fileName));
    ShowInfo(text);
}

void InitDrawingDocument() {
    gSubstitutions.clear();
    gCatalogueNames.clear();
}

}  // namespace quor
