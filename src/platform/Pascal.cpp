/*
 * Supplies the Pascal runtime behaviour the rest of the program counts on: string positions
 * starting at 1, conversions that saturate instead of overflowing, the 6-byte real, and program
 * end. The narrow conversions are built on the 64-bit ones, so NaN and range are dealt with there
 * first. The halt handler and the exit procedure are plain globals without a lock; Halt consults
 * both.
 */
#include "platform/Pascal.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quor {

std::string PCopy(std::string_view s, int index, int count) {
    // A low index is raised to 1 without shortening count: PCopy("abc", 0, 2) gives "ab".
    if (index < 1) index = 1;
    if (count <= 0 || index > int(s.size())) return std::string();
    std::size_t start = std::size_t(index - 1);
    std::size_t n = std::min<std::size_t>(std::size_t(count), s.size() - start);
    return std::string(s.substr(start, n));
}

int PPos(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    std::size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : int(p) + 1;
}

void PDelete(std::string& s, int index, int count) {
    // Unlike PInsert, a position outside the string is not clamped but leaves s as it is; a count
    // past the end deletes up to the end.
    if (index < 1 || index > int(s.size()) || count <= 0) return;
    s.erase(std::size_t(index - 1), std::size_t(count));
}

void PInsert(std::string_view sub, std::string& s, int index) {
    if (index < 1) index = 1;
    if (index > int(s.size()) + 1) index = int(s.size()) + 1;
    s.insert(std::size_t(index - 1), sub);
}

i64 Round64(double v) {
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    // The literal is 2^63. The largest i64 has no exact double, so the test is >=, and it must
    // come before the cast, which is undefined out of range.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<i64>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<i64>::min();
    return i64(r);
}

i32 Round(double v) {
    i64 r = Round64(v);
    if (r > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
    if (r < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
    return i32(r);
}

i64 Trunc64(double v) {
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    if (t >= 9.2233720368547758e18) return std::numeric_limits<i64>::max();
    if (t <= -9.2233720368547758e18) return std::numeric_limits<i64>::min();
    return i64(t);
}

i32 Trunc(double v) {
    i64 t = Trunc64(v);
    if (t > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
    if (t < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
    return i32(t);
}

i16 ClampI16(i64 v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return i16(v);
}

// Real48 layout: byte 0 the exponent biased by 129 (0 means zero), bytes
// 1..5 the 39-bit fraction little-endian with the sign in the top bit of byte 5.
double DecodeReal48(const Real48& r) {
    if (r.b[0] == 0) return 0.0;
    u64 frac = 0;
    for (int i = 5; i >= 1; --i) frac = (frac << 8) | r.b[i];
    bool neg = (frac >> 39) & 1;
    frac &= (u64(1) << 39) - 1;
    // The leading 1 is not stored. Example: byte 0 = 130 and byte 5 = 0x40 give m = 1.5 and 1.5 *
    // 2^1 = 3.0.
    double m = 1.0 + double(frac) / double(u64(1) << 39);
    double v = std::ldexp(m, int(r.b[0]) - 129);
    return neg ? -v : v;
}

Real48 EncodeReal48(double v) {
    Real48 r{};
    if (v == 0.0 || std::isnan(v)) return r;
    bool neg = v < 0;
    double a = std::fabs(v);
    int e = 0;
    double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1)
    m *= 2.0;
    e -= 1;  // a = m * 2^e, m in [1, 2)
    u64 frac = u64(std::nearbyint((m - 1.0) * double(u64(1) << 39)));
    if (frac >> 39) {  // rounding carried into the hidden bit
        frac = 0;
        e += 1;
    }
    int be = e + 129;
    if (be <= 0) return r;  // underflow: zero
    if (be > 255) {         // overflow: largest magnitude
        be = 255;
        frac = (u64(1) << 39) - 1;
    }
    r.b[0] = u8(be);
    if (neg) frac |= u64(1) << 39;
    for (int i = 1; i <= 5; ++i) {
        r.b[i] = u8(frac & 0xFF);
        frac >>= 8;
    }
    return r;
}

namespace {
HaltHandler gHaltHandler = nullptr;
ExitProcedure gExitProcedure = nullptr;
}  // namespace

void SetHaltHandler(HaltHandler h) { gHaltHandler = h; }
void SetExitProcedure(ExitProcedure p) { gExitProcedure = p; }
ExitProcedure GetExitProcedure() { return gExitProcedure; }

void Halt(int code) {
    ExitProcedure p = gExitProcedure;
    // Cleared before the call, so a Halt inside the procedure does not enter it again.
    gExitProcedure = nullptr;  // the exit chain runs once
    if (p) p();
    if (gHaltHandler) gHaltHandler(code);
    // Reached without a handler, or when the handler returns instead of throwing.
    std::exit(code);
}

}  // namespace quor
