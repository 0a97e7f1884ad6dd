// Pascal-world basics the whole system is written in: fixed-width types,
// length-prefixed short strings with 1-based routines, Round/Trunc with
// Pascal semantics, Real48 conversion and Halt.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace quor {

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;
using f32 = float;
using f64 = double;

// string[N]: one length byte and N characters, exactly N + 1 bytes in files
// and records. Positions are 1-based, as the string routines count them; assignment
// zero-fills the unused tail so that written records are deterministic.
// A record read from a file may carry a length byte above N: every reading
// access takes the length clamped to N, so no read goes past the record.
#pragma pack(push, 1)
template <int N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "string[N] holds 1..255 characters");
    u8 len = 0;
    char chars[N] = {};

    ShortString() = default;
    ShortString(std::string_view s) { Assign(s); }
    ShortString(const char* s) { Assign(std::string_view(s)); }
    template <int M>
    ShortString(const ShortString<M>& o) { Assign(o.View()); }

    ShortString& operator=(std::string_view s) { Assign(s); return *this; }
    ShortString& operator=(const char* s) { Assign(std::string_view(s)); return *this; }
    template <int M>
    ShortString& operator=(const ShortString<M>& o) { Assign(o.View()); return *this; }

    void Assign(std::string_view s) {
        std::size_t n = s.size() < std::size_t(N) ? s.size() : std::size_t(N);
        if (n) std::memmove(chars, s.data(), n);
        std::memset(chars + n, 0, std::size_t(N) - n);
        len = u8(n);
    }
    static constexpr int Capacity() { return N; }
    // The length byte clamped to the capacity (the one place lengths are read).
    int Length() const { return len < N ? int(len) : N; }
    bool Empty() const { return len == 0; }
    // 1-based character access; out-of-range reads give 0.
    char At(int pos) const { return (pos >= 1 && pos <= Length()) ? chars[pos - 1] : '\0'; }
    void Set(int pos, char c) { if (pos >= 1 && pos <= N) chars[pos - 1] = c; }
    // Sets the length byte as Pascal's SetLength does (characters kept).
    void SetLength(int n) { len = u8(n < 0 ? 0 : (n > N ? N : n)); }
    std::string_view View() const { return std::string_view(chars, std::size_t(Length())); }
    std::string Str() const { return std::string(chars, std::size_t(Length())); }
    operator std::string() const { return Str(); }
    void Append(std::string_view s) { Assign(Str() + std::string(s)); }
    bool operator==(std::string_view s) const { return View() == s; }
    template <int M>
    bool operator==(const ShortString<M>& o) const { return View() == o.View(); }
};
#pragma pack(pop)

using ShortStr = ShortString<255>;

// 1-based helpers on std::string for code that follows Pascal positions.
// Copy(s, index, count): empty or shorter when s ends first.
std::string PCopy(std::string_view s, int index, int count);
// Pos(sub, s): 1-based position of the first occurrence, 0 when absent.
int PPos(std::string_view sub, std::string_view s);
// Delete(s, index, count) and Insert(sub, s, index) as Pascal does them.
void PDelete(std::string& s, int index, int count);
void PInsert(std::string_view sub, std::string& s, int index);

// Round: half to even, saturating at the i32 range (NaN gives 0).
i32 Round(double v);
i64 Round64(double v);
// Trunc: toward zero, saturating at the i32 range (NaN gives 0).
i32 Trunc(double v);
i64 Trunc64(double v);
// Saturating narrowing for values computed in a wider type.
i16 ClampI16(i64 v);

// Real48: the 6-byte real of old file formats.
struct Real48 {
    u8 b[6];
};
static_assert(sizeof(Real48) == 6);
double DecodeReal48(const Real48& r);
Real48 EncodeReal48(double v);

// Halt(code): runs the exit chain once, then ends the program with code.
// Tests install a handler that throws ProgramHalted instead of exiting.
struct ProgramHalted : std::runtime_error {
    int code;
    explicit ProgramHalted(int c) : std::runtime_error("program halted"), code(c) {}
};
using HaltHandler = void (*)(int code);
using ExitProcedure = void (*)();
[[noreturn]] void Halt(int code);
void SetHaltHandler(HaltHandler h);      // null restores exiting
void SetExitProcedure(ExitProcedure p);  // run once by the first Halt
ExitProcedure GetExitProcedure();

}  // namespace quor
