#include "toolpath/ToolTypes.h"

#include <algorithm>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"

namespace quor {

namespace {

struct TypeRow {
    i16 name;
    f32 FEt, FrS, FWi, FrK, SnR, Smx, BrZ, Sof;
};

constexpr TypeRow kTypes[kToolTypeGroups][kToolTypeSizes] = {
    {{2890, 2.0f, 1.0f, 0, 0, 3.0f, 1.0f, 1.0f, 10.0f},
     {2890, 3.0f, 1.5f, 0, 0, 3.0f, 1.5f, 1.0f, 10.0f},
     {2890, 4.0f, 2.0f, 0, 0, 3.0f, 2.0f, 1.0f, 10.0f},
     {2891, 3.0f, 0.05f, 59, 0, 1.5f, 3.0f, 1.0f, 10.0f},
     {2891, 3.0f, 0.05f, 59, 0, 2.0f, 3.0f, 1.0f, 10.0f}},
    {{2892, 0.2f, 0.1f, 20, 0, 2.0f, 0, 0, 0},
     {2892, 0.2f, 0.15f, 20, 0, 2.0f, 0, 0, 0},
     {2892, 0.2f, 0.2f, 20, 0, 2.0f, 0, 0, 0},
     {2892, 0.2f, 0.1f, 25, 0, 2.0f, 0, 0, 0},
     {2892, 0.2f, 0.15f, 25, 0, 2.0f, 0, 0, 0}},
    {{2893, 1.0f, 0.05f, 30, 0, 2.0f, 0, 0, 0},
     {2893, 1.0f, 0.1f, 30, 0, 2.0f, 0, 0, 0},
     {2893, 1.0f, 0.2f, 30, 0, 2.0f, 0, 0, 0},
     {2893, 1.0f, 0.4f, 30, 0, 2.0f, 0, 0, 0},
     {2893, 1.0f, 0.8f, 30, 0, 2.0f, 0, 0, 0}},
    {{2894, 0, 0, 25, 0.2f, 2.0f, 0, 0, 0},
     {2894, 0, 0, 20, 0.5f, 2.0f, 0, 0, 0},
     {2894, 0, 0, 10, 1.0f, 2.0f, 0, 0, 0},
     {2894, 0, 0, 0, 2.0f, 2.0f, 0, 0, 0},
     {2894, 0, 0, 0, 3.0f, 3.0f, 0, 0, 0}},
};

}  // namespace

TToolRecord ToolTypeTemplate(int group, int size) {
    const TypeRow& r =
        kTypes[std::clamp(group, 1, kToolTypeGroups) - 1][std::clamp(size, 1, kToolTypeSizes) - 1];
    TToolRecord t{};
    InitToolRecord(t, 0);
    t.VXY = 1.0f;
    t.EVZ = 0.8f;
    t.Spd = 40000.0f;
    t.WSt = 1;
    t.Nam = MessageText(r.name, -kMessageTextLength);
    t.FEt = r.FEt;
    t.FrS = r.FrS;
    t.FWi = r.FWi;
    t.FrK = r.FrK;
    t.SnR = r.SnR;
    t.Smx = r.Smx;
    t.BrZ = r.BrZ;
    t.Sof = r.Sof;
    return t;
}

}  // namespace quor
