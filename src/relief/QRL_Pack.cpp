#include "relief/QRL_Pack.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefStreams.h"

namespace quor {

namespace {

constexpr u8 QrpByte(TQrpCode c) { return u8(c); }

template <typename T>
void QrpAppend(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void QrpPutI16(u8*& at, i16 v) {
    std::memcpy(at, &v, 2);
    at += 2;
}

// Reads a relief header and its rows from a plain stream.
bool QrpReadHeader(TReliefInStream& in, TReliefHeader& h) {
    if (!in.Ok() || in.Size() < kReliefHeaderSize) return false;
    return in.Bytes(&h, kReliefHeaderSize);
}

}  // namespace

std::string QrpHeaderBytes(const TReliefHeader& h) {
    std::string out;
    out.push_back(char(QrpByte(TQrpCode::Kind)));
    QrpAppend<u16>(out, kReliefKindI16);
    if (h.subKind != 0) {
        out.push_back(char(QrpByte(TQrpCode::SubKind)));
        QrpAppend<u16>(out, h.subKind);
    }
    out.push_back(char(QrpByte(TQrpCode::Rows)));
    QrpAppend<u16>(out, h.rows);
    out.push_back(char(QrpByte(TQrpCode::Columns)));
    QrpAppend<u16>(out, h.columns);
    if (h.zmin != 0) {
        out.push_back(char(QrpByte(TQrpCode::Zmin)));
        QrpAppend<i16>(out, h.zmin);
    }
    out.push_back(char(QrpByte(TQrpCode::Zmax)));
    QrpAppend<i16>(out, h.zmax);
    const struct {
        TQrpCode tag;
        f32 value;
        bool always;
    } reals[] = {{TQrpCode::Dx, h.dx, true},  {TQrpCode::Dy, h.dy, true},  {TQrpCode::Dz, h.dz, true},
                 {TQrpCode::X0, h.x0, false}, {TQrpCode::Y0, h.y0, false}, {TQrpCode::Z0, h.z0, false}};
    for (const auto& r : reals) {
        if (!r.always && r.value == 0.0f) continue;
        out.push_back(char(QrpByte(r.tag)));
        QrpAppend<f32>(out, r.value);
    }
    if (!h.label.Empty()) {
        out.push_back(char(QrpByte(TQrpCode::Label)));
        out.push_back(char(h.label.Length()));
        out.append(h.label.View());
    }
    if (!h.name.Empty()) {
        out.push_back(char(QrpByte(TQrpCode::Name)));
        out.push_back(char(h.name.Length()));
        out.append(h.name.View());
    }
    out.push_back(char(QrpByte(TQrpCode::HeaderEnd)));
    return out;
}

std::size_t QrpCodeRow(const i16* row, i32 columns, u8* out) {
    u8* at = out;
    *at++ = QrpByte(TQrpCode::RowStart);
    QrpPutI16(at, row[0]);
    i32 k = 1;
    while (k < columns) {
        // Repeat mode until a non-zero difference comes first; a difference
        // run ends before two zero differences in a row so that they start
        // a repeat run.
        bool differences = false;
        i32 len = 0, zeros = 0;
        i32 last = row[k - 1];
        const i32 end = std::min(columns, k + kQrpRunMax);
        for (i32 c = k; c < end; ++c) {
            const i32 v = row[c];
            const i32 d = v - last;
            last = v;
            if (d > 127 || d < -127) break;
            if (d == 0) {
                if (differences && zeros > 0) {
                    len -= zeros;
                    break;
                }
                ++zeros;
                ++len;
            } else {
                if (!differences && len > 0) break;
                differences = true;
                zeros = 0;
                ++len;
            }
        }
        if (len > 0 && !differences) {
            *at++ = u8(QrpByte(TQrpCode::Repeats) + (len - 1));
        } else if (len > 0) {
            *at++ = u8(QrpByte(TQrpCode::Differences) + (len - 1));
            for (i32 c = k; c < k + len; ++c) *at++ = u8(i8(row[c] - row[c - 1]));
        } else {
            *at++ = QrpByte(TQrpCode::Literal);
            QrpPutI16(at, row[k]);
            len = 1;
        }
        k += len;
    }
    return std::size_t(at - out);
}

bool PackReliefFile(std::string_view reliefFile, std::string_view packedFile) {
    TReliefInStream in(reliefFile);
    TReliefHeader h{};
    if (!QrpReadHeader(in, h)) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    ValidateReliefHeader(h);
    const i32 rows = h.rows, columns = h.columns;
    if (rows < 1 || columns < 1 || columns > kReliefMaxColumns) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    TReliefOutStream out(packedFile);
    if (!out.Ok()) {
        ReliefIoState = kReliefIoRefused;
        return false;
    }
    out.PutText(QrpHeaderBytes(h));
    std::vector<i16> current(static_cast<std::size_t>(columns)), previous(static_cast<std::size_t>(columns));
    std::vector<u8> coded(QrpCodedRowCapacity(columns));
    const std::size_t rowBytes = 2 * std::size_t(columns);
    ReliefProgressBegin(rows);
    bool whole = true, aborted = false;
    for (i32 j = 0; j < rows && whole; ++j) {
        if (!in.Bytes(current.data(), i64(rowBytes))) {
            whole = false;
            break;
        }
        if (j > 0 && std::memcmp(current.data(), previous.data(), rowBytes) == 0) {
            out.PutByte(QrpByte(TQrpCode::SameRow));
        } else {
            const std::size_t n = QrpCodeRow(current.data(), columns, coded.data());
            if (n > rowBytes) {
                out.PutByte(QrpByte(TQrpCode::RawRow));
                out.Put(current.data(), i64(rowBytes));
            } else {
                out.Put(coded.data(), i64(n));
            }
        }
        current.swap(previous);
        ReliefProgressShow(j + 1);
        if (!out.Ok()) whole = false;
        if (whole && ReliefEscPressed()) aborted = true, whole = false;
    }
    if (whole && out.Commit()) return true;
    out.Drop();
    ReliefIoState = aborted ? kReliefIoAborted : kReliefIoRefused;
    return false;
}

namespace {

// The tagged header from the first 1000 bytes; the byte that ended it
// (other than tag 60) is put back.
bool QrpParseHeader(TReliefInStream& in, TReliefHeader& h) {
    h = TReliefHeader{};
    auto within = [&] { return in.Size() - in.Remaining() <= kQrpHeaderWindow; };
    auto text = [&](auto& field) {
        u8 n = 0;
        if (!in.Byte(n)) return false;
        char chars[256];
        if (!in.Bytes(chars, n)) return false;
        field = std::string_view(chars, std::min<std::size_t>(n, std::size_t(field.Capacity())));
        return true;
    };
    for (;;) {
        u8 tag = 0;
        if (!in.Byte(tag)) return false;
        bool ok = true;
        u16 w = 0;
        i16 z = 0;
        f32 f = 0;
        switch (TQrpCode(tag)) {
        case TQrpCode::HeaderEnd: return within();
        case TQrpCode::Kind: ok = in.U16(w), h.kind = u8(w); break;
        case TQrpCode::SubKind: ok = in.U16(w), h.subKind = u8(w); break;
        case TQrpCode::Rows: ok = in.U16(w), h.rows = w; break;
        case TQrpCode::Columns: ok = in.U16(w), h.columns = w; break;
        case TQrpCode::Zmin: ok = in.I16(z), h.zmin = z; break;
        case TQrpCode::Zmax: ok = in.I16(z), h.zmax = z; break;
        case TQrpCode::Dx: ok = in.F32(f), h.dx = f; break;
        case TQrpCode::Dy: ok = in.F32(f), h.dy = f; break;
        case TQrpCode::Dz: ok = in.F32(f), h.dz = f; break;
        case TQrpCode::X0: ok = in.F32(f), h.x0 = f; break;
        case TQrpCode::Y0: ok = in.F32(f), h.y0 = f; break;
        case TQrpCode::Z0: ok = in.F32(f), h.z0 = f; break;
        case TQrpCode::Label: ok = text(h.label); break;
        case TQrpCode::Name: ok = text(h.name); break;
        default:
            in.Unget();  // the first row code
            return within();
        }
        if (!ok || !within()) return false;
    }
}

bool QrpHeaderUsable(const TReliefHeader& h) {
    if (h.kind != kReliefKindI16 && h.kind != kReliefKindWhole) return false;
    if (h.rows < 1 || h.columns < 1 || h.columns > kReliefMaxColumns) return false;
    return std::isfinite(h.dx) && std::isfinite(h.dy) && std::isfinite(h.dz) && std::isfinite(h.x0) &&
           std::isfinite(h.y0) && std::isfinite(h.z0);
}

}  // namespace

TQrpUnpack UnpackReliefFileResult(std::string_view packedFile, std::string_view reliefFile) {
    TReliefInStream in(packedFile);
    auto fail = [](TQrpUnpack why) {
        ReliefIoState = why == TQrpUnpack::Aborted ? kReliefIoAborted : kReliefIoRefused;
        return why;
    };
    if (!in.Ok() || in.Size() <= 1) return fail(TQrpUnpack::Missing);
    TReliefHeader h{};
    if (!QrpParseHeader(in, h) || !QrpHeaderUsable(h)) return fail(TQrpUnpack::BadHeader);
    h.kind = kReliefKindI16;
    ValidateReliefHeader(h);
    const bool rescan = h.subKind == kReliefZRangeRepaired;
    if (rescan) h.subKind = 0;
    h.zminMm = f32(h.zmin) * h.dz;
    h.zmaxMm = f32(h.zmax) * h.dz;
    const i32 rows = h.rows, columns = h.columns;

    TReliefOutStream out(reliefFile);
    if (!out.Ok()) return fail(TQrpUnpack::WriteFailed);
    u8 headerBytes[kReliefHeaderSize];
    ReliefHeaderFileBytes(h, headerBytes);
    out.Put(headerBytes, kReliefHeaderSize);

    std::vector<i16> row(static_cast<std::size_t>(columns), i16(0));
    i32 written = 0, k = 0, lo = 32767, hi = -32768;
    bool open = false;  // a row has been started and not yet written
    TQrpUnpack why = TQrpUnpack::Ok;
    auto emit = [&]() {
        if (k < columns) return false;
        out.Put(row.data(), 2 * i64(columns));
        if (rescan)
            for (i16 v : row)
                if (v >= kReliefUnsetBelow) lo = std::min<i32>(lo, v), hi = std::max<i32>(hi, v);
        ++written;
        open = false;
        ReliefProgressShow(written);
        return true;
    };
    ReliefProgressBegin(rows);
    i32 acc = 0;
    u8 code = 0;
    while (written < rows && why == TQrpUnpack::Ok && in.Byte(code)) {
        if (code == QrpByte(TQrpCode::RowStart) || code == QrpByte(TQrpCode::RawRow) ||
            code == QrpByte(TQrpCode::SameRow)) {
            if (open && !emit()) {
                why = TQrpUnpack::BadData;
                break;
            }
            if (written >= rows) break;  // data beyond the header's rows
        }
        if (code == QrpByte(TQrpCode::RowStart)) {
            i16 v = 0;
            if (!in.I16(v)) break;
            std::fill(row.begin(), row.end(), i16(0));
            acc = v;
            row[0] = v;
            k = 1;
            open = true;
            if (ReliefEscPressed()) why = TQrpUnpack::Aborted;
        } else if (code == QrpByte(TQrpCode::RawRow)) {
            if (!in.Bytes(row.data(), 2 * i64(columns))) {
                why = TQrpUnpack::BadData;
                break;
            }
            acc = row[std::size_t(columns - 1)];
            k = columns;
            open = true;
        } else if (code == QrpByte(TQrpCode::SameRow)) {
            k = columns;  // the previous row (zeros before the first)
            open = true;
        } else if (code >= QrpByte(TQrpCode::Ignored)) {
            continue;
        } else if (!open) {
            why = TQrpUnpack::BadData;  // a value outside any row
        } else if (code < QrpByte(TQrpCode::Differences)) {
            i16 v = 0;
            if (!in.I16(v)) break;
            acc = v;
            if (k < columns) row[std::size_t(k++)] = i16(acc);
        } else if (code < QrpByte(TQrpCode::Repeats)) {
            const i32 n = code - QrpByte(TQrpCode::Differences) + 1;
            for (i32 t = 0; t < n; ++t) {
                u8 d = 0;
                if (!in.Byte(d)) break;
                acc += i8(d);
                if (k < columns) row[std::size_t(k++)] = i16(acc);
            }
        } else {
            const i32 n = code - QrpByte(TQrpCode::Repeats) + 1;
            for (i32 t = 0; t < n && k < columns; ++t) row[std::size_t(k++)] = i16(acc);
        }
    }
    if (why == TQrpUnpack::Ok && open && written < rows && !emit()) why = TQrpUnpack::BadData;
    if (why == TQrpUnpack::Ok && written < rows) why = TQrpUnpack::BadData;
    if (why != TQrpUnpack::Ok) {
        out.Drop();
        return fail(why);
    }
    if (rescan) {
        if (lo > hi) lo = hi = 0;
        h.zmin = i16(lo);
        h.zmax = i16(hi);
        h.zminMm = f32(lo) * h.dz;
        h.zmaxMm = f32(hi) * h.dz;
        ReliefHeaderFileBytes(h, headerBytes);
        out.PutAt(0, headerBytes, kReliefHeaderSize);
    }
    if (!out.Commit()) return fail(TQrpUnpack::WriteFailed);
    return TQrpUnpack::Ok;
}

bool UnpackReliefFile(std::string_view packedFile, std::string_view reliefFile) {
    return UnpackReliefFileResult(packedFile, reliefFile) == TQrpUnpack::Ok;
}

const char* QrpUnpackName(TQrpUnpack result) {
    switch (result) {
    case TQrpUnpack::Ok: return "ok";
    case TQrpUnpack::Missing: return "missing";
    case TQrpUnpack::BadHeader: return "bad header";
    case TQrpUnpack::BadData: return "bad data";
    case TQrpUnpack::WriteFailed: return "write failed";
    case TQrpUnpack::Aborted: return "aborted";
    }
    return "?";
}

}  // namespace quor
