/*
 * Keeps the pointer to the current backend and sends the clock calls to it, or to the standard
 * library's steady clock and sleep when none is set. It also maps virtual keys to PC scan codes.
 * The pointer is not owned here, so a backend must stay alive for as long as it is set.
 */
#include "platform/Backend.h"

#include <chrono>
#include <thread>

namespace quor {

namespace {

Backend* gBackend = nullptr;

// Letter keys along the PC keyboard rows, from scan code 0x10.
constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

}  // namespace

u32 ScanCodeOfVk(u32 vk) {
    switch (vk) {
    case kVkBack: return 0x0E;
    case kVkTab: return 0x0F;
    case kVkReturn: return 0x1C;
    case kVkControl: return 0x1D;
    case kVkShift: return 0x2A;
    case kVkMenu: return 0x38;
    case kVkEscape: return 0x01;
    case kVkSpace: return 0x39;
    case kVkHome: return 0x47;
    case kVkUp: return 0x48;
    case kVkPrior: return 0x49;
    case kVkLeft: return 0x4B;
    case kVkRight: return 0x4D;
    case kVkEnd: return 0x4F;
    case kVkDown: return 0x50;
    case kVkNext: return 0x51;
    case kVkInsert: return 0x52;
    case kVkDelete: return 0x53;
    case 0x7A: return 0x57;  // F11
    case 0x7B: return 0x58;  // F12
    default: break;
    }
    // F1 to F10 have consecutive scan codes, 0x3B to 0x44; F11 and F12 do not follow on and are
    // handled in the switch.
    if (vk >= kVkF1 && vk <= kVkF1 + 9) return 0x3B + (vk - kVkF1);
    // The zero bytes in the table fill scan codes without a letter, so that index plus 0x10 holds
    // in each row: A is at index 14 and gives 0x1E.
    for (u32 k = 0; k < sizeof kRows - 1; ++k)
        if (kRows[k] && u32(u8(kRows[k])) == vk) return 0x10 + k;
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    return 0;
}

Backend* ActiveBackend() { return gBackend; }
void SetActiveBackend(Backend* b) { gBackend = b; }

u32 ClockTicks() {
    if (gBackend) return gBackend->Ticks();
    using namespace std::chrono;
    // The count is cut to 32 bits and wraps after about 49 days; unsigned differences stay right
    // across the wrap.
    return u32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ClockLineByte() {
    if (gBackend) gBackend->LineByteTaken();
}

void ClockSleep(u32 ms) {
    if (gBackend) gBackend->Sleep(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TStartedProgramWait::TStartedProgramWait() : backend_(gBackend) {
    if (backend_) backend_->StartedProgramWait(true);
}

TStartedProgramWait::~TStartedProgramWait() {
    // A backend that was replaced meanwhile is not touched.
    if (backend_ && backend_ == gBackend) backend_->StartedProgramWait(false);
}

}  // namespace quor
