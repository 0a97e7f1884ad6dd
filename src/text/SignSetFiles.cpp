/*
 * Turns sign sets into file bytes and back, and takes decoded ones into the program's state. A
 * file is a magic, then a fixed block, then its cells; a plate puts its sign kind before the block
 * and the plate values after the cells. Decoding fills a separate record and touches no shared
 * state, so a caller can refuse a file before applying it. Applying fills the table first, then
 * stores the parameters, and only then lays out lines, which need both.
 */
#include "text/SignSetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr const char* kSignMagicTexts[3] = {"TEKVOL_S", "TEKVOL_K", "TEKVOL_M"};

// The blocks as they stand in a file.
#pragma pack(push, 1)
struct TSignFileBlockS {
    // These six values have the same order as the first six fields of TSignSetParams and are
    // copied as one run of 24 bytes; reordering either side breaks the files.
    f32 sizes[6];  // width, height, left, bottom, right, top margin
    i32 lineCount;
    f32 textShare;
    char alignment;
    ShortString<40> font;
};
struct TSignFileBlockK {
    f32 sizes[6];
    i32 columns, rows;
    f32 headerHeight, headerGap, footerGap, footerHeight;
    f32 lineHeight, lineGap;
    ShortString<40> font;
};
struct TSignFilePlate {
    // Mirrors the parameter record from plateWidth to signCount, offsets 106 to 146, so the 40
    // bytes are copied in one piece both ways.
    f32 values[8];  // plate width, height, four margins, the two distances
    i16 borderKind, borderLayer;
    i32 signCount;
};
#pragma pack(pop)
// The blocks are written as they lie in memory, so their packed sizes are part of the file format:
// 24 + 4 + 4 + 1 + 41 = 74 for a single sign.
static_assert(sizeof(TSignFileBlockS) == kSignBlockSizeS);
static_assert(sizeof(TSignFileBlockK) == kSignBlockSizeK);
static_assert(sizeof(TSignFilePlate) == kSignPlateBlockSize);

class SignBytesOut {
public:
    std::vector<u8> bytes;
    void Raw(const void* p, std::size_t n) {
        const u8* b = static_cast<const u8*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // Copies the bytes of v as they are, so T must be a plain packed value without pointers.
    template <class T>
    void Put(const T v) { Raw(&v, sizeof v); }
    // Writes the length byte and 8 characters, the 9 bytes that decoding reads back as a
    // ShortString<8>.
    void Magic(int k) {
        Put(u8(8));
        Raw(kSignMagicTexts[k], 8);
    }
};

// Reads whole blocks in order; once past the end every read fails.
class SignBytesIn {
public:
    // Keeps a reference, so the vector must outlive the reader and stay unchanged.
    explicit SignBytesIn(const std::vector<u8>& b) : bytes_(b) {}
    bool Raw(void* v, std::size_t n) {
        // A failed read copies nothing and leaves the position alone, so pos_ never passes the end
        // and Left() cannot wrap.
        if (pos_ + n > bytes_.size()) return false;
        std::memcpy(v, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::size_t Left() const { return bytes_.size() - pos_; }

private:
    const std::vector<u8>& bytes_;
    std::size_t pos_ = 0;
};

void PutSignBlockS(SignBytesOut& o, const TSignSetParams& p) {
    TSignFileBlockS b{};
    std::memcpy(b.sizes, &p, sizeof b.sizes);
    b.lineCount = p.lineCount;
    b.textShare = p.textShare;
    b.alignment = p.alignment;
    std::memcpy(&b.font, &p.font, sizeof b.font);
    o.Put(b);
}

// Line height and gap are not in the parameter record, so they come in separately.
void PutSignBlockK(SignBytesOut& o, const TSignSetParams& p, f32 h, f32 g) {
    TSignFileBlockK b{};
    std::memcpy(b.sizes, &p, sizeof b.sizes);
    b.columns = p.columns;
    b.rows = p.rows;
    b.headerHeight = p.headerHeight;
    b.headerGap = p.headerGap;
    b.footerGap = p.footerGap;
    b.footerHeight = p.footerHeight;
    b.lineHeight = h;
    b.lineGap = g;
    std::memcpy(&b.font, &p.font, sizeof b.font);
    o.Put(b);
}

// Each cell takes 14 bytes, so a single sign of three lines makes a file of 9 + 74 + 42 = 125
// bytes.
void PutSignCellsS(SignBytesOut& o, const TSignSetParams& p, const TSignLineTable& lines) {
    const int n = std::clamp(i32(p.lineCount), 0, kSignLineCells);
    o.Raw(lines.data(), std::size_t(n) * sizeof(TSignLineCell));
}

void PutSignCellsK(SignBytesOut& o, const TSignSetParams& p, const TSignColumnTable& columns) {
    o.Raw(columns.data(), std::size_t(SignColumnEntries(p)) * sizeof(TSignColumnCell));
}

bool SignFinite(std::initializer_list<f32> values) {
    for (f32 v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool SignSizesSound(const f32 (&sizes)[6]) {
    for (f32 v : sizes)
        if (!std::isfinite(v)) return false;
    // Margins need only be finite and may be zero; width and height must be positive.
    return sizes[0] > 0 && sizes[1] > 0;
}

bool GetSignS(SignBytesIn& in, TSignSetParams& p, TSignSetFile& out) {
    TSignFileBlockS b{};
    if (!in.Raw(&b, sizeof b)) return false;
    if (!SignSizesSound(b.sizes) || !std::isfinite(b.textShare) || b.font.len > 40) return false;
    // Bounds the count before it sizes the vector, so a damaged number cannot ask for a huge
    // allocation.
    if (b.lineCount < 1 || b.lineCount > kSignMaxLines) return false;
    std::memcpy(reinterpret_cast<u8*>(&p), b.sizes, sizeof b.sizes);
    p.lineCount = b.lineCount;
    p.textShare = b.textShare;
    p.alignment = b.alignment;
    std::memcpy(&p.font, &b.font, sizeof b.font);
    out.lines.resize(std::size_t(b.lineCount));
    for (TSignLineCell& c : out.lines)
        if (!in.Raw(&c, sizeof c) || !SignFinite({c.weight, c.height, c.gap})) return false;
    return true;
}

// The entries are what is left before the trailing bytes (the plate block).
bool GetSignK(SignBytesIn& in, TSignSetParams& p, TSignSetFile& out, std::size_t trailing) {
    TSignFileBlockK b{};
    if (!in.Raw(&b, sizeof b)) return false;
    if (!SignSizesSound(b.sizes) || b.font.len > 40) return false;
    if (!SignFinite({b.headerHeight, b.headerGap, b.footerGap, b.footerHeight, b.lineHeight, b.lineGap}))
        return false;
    // The fields go into p before the counts are checked, because the line count, entry count and
    // equal columns below are worked out from p.
    std::memcpy(reinterpret_cast<u8*>(&p), b.sizes, sizeof b.sizes);
    p.columns = b.columns;
    p.rows = b.rows;
    p.headerHeight = b.headerHeight;
    p.headerGap = b.headerGap;
    p.footerGap = b.footerGap;
    p.footerHeight = b.footerHeight;
    std::memcpy(&p.font, &b.font, sizeof b.font);
    out.lineHeight = b.lineHeight;
    out.lineGap = b.lineGap;
    const i32 columns = b.columns, rows = b.rows;
    if (columns < 1 || columns > kSignMaxColumns || rows < 1) return false;
    // Multiplies in 64 bits, since rows has no upper bound yet and the product could overflow 32.
    if (i64(columns) * rows > kSignMaxLines || SignTableLineCount(p) > kMaxTextLines) return false;
    // The first test keeps the unsigned subtraction from wrapping. What remains must be whole
    // cells of 11 bytes.
    if (in.Left() < trailing || (in.Left() - trailing) % sizeof(TSignColumnCell) != 0) return false;
    const int entries = int((in.Left() - trailing) / sizeof(TSignColumnCell));
    // The file holds no entry count, so it follows from the length. Two counts are accepted: one
    // entry for each row, or the larger of rows and columns, both held to the table size. With 5
    // columns and 3 rows, 3 or 5 entries pass and 4 are refused.
    if (entries != std::min(rows, kSignColumnCells) && entries != SignColumnEntries(p)) return false;
    // Makes room for each column even when fewer entries are stored. With 5 columns and 3 entries,
    // the cells at index 3 and 4 are taken from the equal division.
    out.columns.resize(std::size_t(std::max(entries, columns)));
    TSignColumnTable equal{};
    InitColumnCells(equal, p, kSignColumnShare);
    for (int k = 0; k < int(out.columns.size()); ++k) {
        TSignColumnCell& c = out.columns[std::size_t(k)];
        if (k >= entries) {
            c = equal[std::size_t(k)];
            continue;
        }
        if (!in.Raw(&c, sizeof c) || !SignFinite({c.width, c.gap})) return false;
    }
    return true;
}

bool GetSignPlate(SignBytesIn& in, TSignSetParams& p) {
    TSignFilePlate b{};
    if (!in.Raw(&b, sizeof b)) return false;
    for (f32 v : b.values)
        if (!std::isfinite(v)) return false;
    // The layer must be below kTextLayers and the border kind from 0 to 4; the sign count may be
    // zero.
    if (b.borderKind < 0 || b.borderKind > 4 || b.borderLayer < 0 || b.borderLayer >= kTextLayers || b.signCount < 0)
        return false;
    std::memcpy(reinterpret_cast<u8*>(&p) + offsetof(TSignSetParams, plateWidth), &b, sizeof b);
    return true;
}

}  // namespace

int SignColumnEntries(const TSignSetParams& p) {
    // Taking the larger of the two gives each column an entry: 2 columns and 6 rows store 6
    // entries, 5 columns and 3 rows store 5.
    return std::clamp(std::max(i32(p.rows), i32(p.columns)), 0, kSignColumnCells);
}

std::vector<u8> EncodeSignSetS(const TSignSetParams& p, const TSignLineTable& lines) {
    SignBytesOut o;
    o.Magic(0);
    PutSignBlockS(o, p);
    PutSignCellsS(o, p, lines);
    return o.bytes;
}

std::vector<u8> EncodeSignSetK(const TSignSetParams& p, const TSignColumnTable& columns, f32 h, f32 g) {
    SignBytesOut o;
    o.Magic(1);
    PutSignBlockK(o, p, h, g);
    PutSignCellsK(o, p, columns);
    return o.bytes;
}

std::vector<u8> EncodeSignSetM(const TSignSetParams& p, i16 plateSignKind, const TSignLineTable* lines,
                               const TSignColumnTable* columns, f32 h, f32 g) {
    SignBytesOut o;
    o.Magic(2);
    o.Put(plateSignKind);
    if (plateSignKind == kPlateSingleSigns) {
        PutSignBlockS(o, p);
        // Without a table no cells are written, and decoding refuses such a file, so callers check
        // for the table first.
        if (lines) PutSignCellsS(o, p, *lines);
    } else {
        PutSignBlockK(o, p, h, g);
        if (columns) PutSignCellsK(o, p, *columns);
    }
    o.Raw(reinterpret_cast<const u8*>(&p) + offsetof(TSignSetParams, plateWidth), kSignPlateBlockSize);
    return o.bytes;
}

// Starts from base and overwrites only what the file holds. Each kind must also use up its bytes
// exactly; one byte left over refuses the file.
bool DecodeSignSetFile(const std::vector<u8>& bytes, const TSignSetParams& base, TSignSetFile& out) {
    out = TSignSetFile{};
    out.params = base;
    SignBytesIn in(bytes);
    ShortString<8> magic;
    if (!in.Raw(&magic, sizeof magic) || magic.len != 8) return false;
    TSignSetParams& p = out.params;
    if (magic == kSignMagicTexts[0]) {
        out.kind = 'S';
        return GetSignS(in, p, out) && in.Left() == 0;
    }
    if (magic == kSignMagicTexts[1]) {
        out.kind = 'K';
        return GetSignK(in, p, out, 0) && in.Left() == 0;
    }
    if (!(magic == kSignMagicTexts[2])) return false;
    out.kind = 'M';
    i16 kind = 0;
    if (!in.Raw(&kind, sizeof kind)) return false;
    // Any stored kind other than the single one is read as a table sign, and plateSignKind is set
    // to match.
    if (kind == kPlateSingleSigns) {
        out.plateSignKind = kPlateSingleSigns;
        if (!GetSignS(in, p, out)) return false;
    } else {
        out.plateSignKind = kPlateTableSigns;
        // Tells the table reader to leave the 40 bytes of the plate block out of its entry count.
        if (!GetSignK(in, p, out, kSignPlateBlockSize)) return false;
    }
    return GetSignPlate(in, p) && in.Left() == 0;
}

TSignLayoutFlags ApplySignSetFile(const TSignSetFile& data) {
    CreateAutoSignState();
    TAutoSignState& s = *AutoSignState;
    TSignSetParams p = data.params;
    const bool single = data.kind == 'S' || (data.kind == 'M' && data.plateSignKind == kPlateSingleSigns);
    if (single) {
        TSignLineTable& t = EnsureSignLineTable();
        // The copy checks no bounds: the decoded cells must not outnumber those of the table.
        // Cells beyond the copied ones keep their old contents.
        std::copy(data.lines.begin(), data.lines.end(), t.begin());
        s.linesOutdated = 0;
    } else {
        TSignColumnTable& t = EnsureSignColumnTable();
        std::copy(data.columns.begin(), data.columns.end(), t.begin());
        s.columnsOutdated = 0;
        s.lineHeight = data.lineHeight;
        s.lineGap = data.lineGap;
    }
    WriteSignSetParams(p);
    switch (data.kind) {
    case 'S': LayOutLinesS(p, *s.lines); return kSignLaidOutS;
    case 'K':
        // The stored line height and gap give way to those of the share.
        LineFromShare(p, s.lineHeight, s.lineGap);
        LayOutLinesK(p, *s.columns, s.lineHeight, s.lineGap);
        return kSignLaidOutK;
    default:
        s.plateSignKind = data.plateSignKind;
        // A plate lays out no lines here; the pending flag goes back with the plate flag and that
        // of its sign kind: 0x85 for single signs, 0x86 for table signs.
        return kSignLaidOutPlate | kSignPlatePending | (single ? kSignLaidOutS : kSignLaidOutK);
    }
}

bool ReadSignSetBytes(const std::string& name, std::vector<u8>& bytes) {
    bytes.clear();
    TFile f;
    Assign(f, name);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return false;
    const i32 size = FileSize(f);
    bool ok = size >= 0;
    // A sign-set file is never near this size; a larger one is refused unread.
    constexpr i32 kSignFileMaxBytes = 1 << 20;
    // An empty file skips the read and still returns true with no bytes, so it is decoding that
    // refuses it.
    if (ok && size > 0 && size <= kSignFileMaxBytes) {
        bytes.resize(std::size_t(size));
        i32 done = 0;
        BlockRdL(f, bytes.data(), size, done);
        ok = done == size;
    } else if (size > kSignFileMaxBytes) {
        // One byte is too short for the 9-byte magic. Returning true with it lets the caller show
        // its refusal message, where false would end the read silently.
        bytes.assign(1, 0);  // decodes as no known kind
    }
    Close(f);
    return ok;
}

bool WriteSignSetBytes(const std::string& name, const std::vector<u8>& bytes) {
    return WriteBeside(name, [&](TFile& f) {
        i32 done = 0;
        BlockWrL(f, bytes.data(), i32(bytes.size()), done);
        // A short write returns false, which tells WriteBeside that the side file is incomplete.
        return done == i32(bytes.size());
    });
}

}  // namespace quor
