// Seams that a higher layer fills start as named stand-ins, never as null
// pointers that are skipped: a stand-in notes its name the first time it is
// called (tests ask for it; the program writes one line to stderr) and gives
// the neutral value of its result type (nothing, false, 0, an empty text).
//
//     struct TShellServices {
//         QUOR_SEAM(ShellServices, clearSelection, void (*)());
//     };
//
// names the stand-in "ShellServices.clearSelection". `IsStandIn` tells
// whether an entry still holds its stand-in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quor {

// A seam's name as a template argument.
template <std::size_t N>
struct SeamName {
    char text[N];
    constexpr SeamName(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// Notes a stand-in call; only the first call of a name is kept.
void NoteStandInCall(const char* name);
// Whether the stand-in of a name was called since the last clear.
bool StandInCalled(std::string_view name);
// The names of the stand-ins called, in the order of their first call.
std::vector<std::string> StandInsCalled();
void ClearStandInCalls();
// When on, the first call of each name also writes one line to stderr
// (the program turns it on; tests leave it off).
void SetStandInEcho(bool on);

template <SeamName Name, typename F>
struct StandIn;

template <SeamName Name, typename R, typename... A>
struct StandIn<Name, R (*)(A...)> {
    static R Call(A...) {
        NoteStandInCall(Name.text);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Whether the entry p of a seam named Name holds that seam's stand-in.
template <SeamName Name, typename F>
bool IsStandIn(F p) {
    return p == &StandIn<Name, F>::Call;
}

}  // namespace quor

// A service entry of function-pointer type that starts as its stand-in,
// named after its table and itself.
#define QUOR_SEAM(table, name, ...) \
    std::type_identity_t<__VA_ARGS__> name = &::quor::StandIn<#table "." #name, __VA_ARGS__>::Call

// Whether an entry of a table still holds its stand-in.
#define QUOR_IS_STAND_IN(table, name) (::quor::IsStandIn<#table "." #name>(table.name))
