#include "toolpath/DrillProperties.h"

#include <cstring>

#include "foundation/settings/ParamStore.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/PropertyValues.h"

namespace quor {

std::string DrillValue(f32 radius) { return FixedNumberToken(radius); }

std::string SpiralDrillValue(f32 radius, f32 second, i32 variant) {
    return NumberToken(radius) + " " + NumberToken(second) + " " + NumberToken(f32(variant));
}

std::string CountersinkValue(f32 first, f32 countersinkRadius, f32 halfAngle, f32 radius) {
    return FixedNumberToken(first) + " " + FixedNumberToken(countersinkRadius) + " " + FixedNumberToken(halfAngle) +
           " " + FixedNumberToken(radius);
}

TDrillProperty ReadDrillProperty(f32 z) {
    TDrillProperty p;
    const i32 n = PropertyBlockOfZ(z);
    if (n < 1) return p;
    const TPropertyLines lines = ReadPropertyBlock(n);
    // Tested in this order; a block holds a record when its line begins with the code.
    struct Kind {
        TPropertyType type;
        int valueCount;
    };
    for (const Kind k : {Kind{ptTasche, 0}, Kind{ptBohrun, 1}, Kind{ptSpirbo, 3}, Kind{ptSenkun, 4}}) {
        const std::string_view code = PropertyTypeCode(k.type);
        if (lines[0].compare(0, code.size(), code) != 0) continue;
        std::string value = GetPropertyEntry(lines, code);
        p.kind = k.type;
        for (int i = 0; i < k.valueCount; ++i) p.values[std::size_t(i)] = TakeReal(value);
        return p;
    }
    return p;
}

namespace {
constexpr i32 kDrillDefaultsBytes = 20;
static_assert(sizeof(TDrillDefaults) == kDrillDefaultsBytes);
}  // namespace

TDrillDefaults ReadDrillDefaults() {
    u8 bytes[kDrillDefaultsBytes] = {};
    ReadParamRecord(kDrillDefaultsRecord, bytes, kDrillDefaultsBytes);
    TDrillDefaults d;
    std::memcpy(&d, bytes, sizeof d);
    return d;
}

void WriteDrillDefaults(const TDrillDefaults& d) {
    u8 bytes[kDrillDefaultsBytes];
    std::memcpy(bytes, &d, sizeof d);
    WriteParamRecord(kDrillDefaultsRecord, bytes, kDrillDefaultsBytes);
}

bool CorrectCountersink(f32& countersinkRadius, f32& radius) {
    if (countersinkRadius > radius) return false;
    if (radius > 0.01f) radius = countersinkRadius - 0.01f;
    else countersinkRadius = radius + 0.01f;
    return true;
}

}  // namespace quor
