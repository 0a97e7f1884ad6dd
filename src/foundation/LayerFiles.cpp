#include "foundation/LayerFiles.h"

#include <cstring>

#include "foundation/LayerColors.h"
#include "foundation/ParamPaths.h"

namespace quor {

u8 CurrentLayer = 0;
u8 LayerCount = 31;
i32 LayerRecordCounts[kMaxLayers] = {};
TTransferViewHooks TransferViewHooks;
TTransformProgressHooks TransformProgressHooks;

namespace {

std::string FamilyName(const char* family, int n, const char* ext) {
    return WorkDirPath() + family + std::to_string(n) + ext;
}

}  // namespace

std::string LayerTmpName(int n) { return FamilyName("Layer", n < 0 ? 0 : n, ".TMP"); }
std::string WLayerTmpName(int n) { return FamilyName("WLayer", n, ".TMP"); }
std::string PLayerTmpName(int n) { return FamilyName("PLayer", n, ".TMP"); }

std::string RelLayTmrName(int n) {
    if (n < 0) n = 0;
    if (n > LayerCount) n = LayerCount;
    return FamilyName("RelLay", n, ".TMR");
}

std::string CurrentLayerFile() { return LayerTmpName(CurrentLayer); }
i16 CurrentLayerColor() { return LayerColor(CurrentLayer); }

void InitLayerFiles() {
    CurrentLayer = 0;
    LayerCount = 31;
    std::memset(LayerRecordCounts, 0, sizeof(LayerRecordCounts));
    TransferViewHooks = TTransferViewHooks{};
    TransformProgressHooks = TTransformProgressHooks{};
}

}  // namespace quor
