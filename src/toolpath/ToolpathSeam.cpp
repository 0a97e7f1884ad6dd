#include "toolpath/ToolpathSeam.h"

namespace quor {

namespace {

void NoParams(i16, void*, i32) {}
u8 LayerZero() { return 0; }
void NoCount(int, i32) {}
std::string NoName(int) { return {}; }
bool NoneUsed(int) { return false; }
u8 NoLayerColor(i16) { return 0; }
i32 Black(i16) { return 0; }
i16 CodeZero(u32) { return 0; }
i16 NoCommand() { return 0; }

constexpr TToolpathSeam kDefaults{NoParams, LayerZero, NoCount, NoName, NoName, NoName, NoneUsed,
                                  NoLayerColor, Black, CodeZero, NoCommand};

TToolpathSeam gSeam = kDefaults;

}  // namespace

TToolpathSeam DefaultToolpathSeam() { return kDefaults; }

void SetToolpathSeam(const TToolpathSeam& seam) {
    // An entry left empty falls back to its default.
    const TToolpathSeam& d = kDefaults;
    gSeam = seam;
    if (!gSeam.readParamRecord) gSeam.readParamRecord = d.readParamRecord;
    if (!gSeam.currentLayer) gSeam.currentLayer = d.currentLayer;
    if (!gSeam.setLayerRecordCount) gSeam.setLayerRecordCount = d.setLayerRecordCount;
    if (!gSeam.layerTmpName) gSeam.layerTmpName = d.layerTmpName;
    if (!gSeam.wLayerTmpName) gSeam.wLayerTmpName = d.wLayerTmpName;
    if (!gSeam.pLayerTmpName) gSeam.pLayerTmpName = d.pLayerTmpName;
    if (!gSeam.anyLayerFileUsed) gSeam.anyLayerFileUsed = d.anyLayerFileUsed;
    if (!gSeam.layerColor) gSeam.layerColor = d.layerColor;
    if (!gSeam.dosColorToRgb) gSeam.dosColorToRgb = d.dosColorToRgb;
    if (!gSeam.rgbToDosColor) gSeam.rgbToDosColor = d.rgbToDosColor;
    if (!gSeam.currentCommand) gSeam.currentCommand = d.currentCommand;
}

const TToolpathSeam& GetToolpathSeam() { return gSeam; }

namespace seam {

void ReadParamRecord(i16 n, void* buffer, i32 count) { gSeam.readParamRecord(n, buffer, count); }
u8 CurrentLayer() { return gSeam.currentLayer(); }
void SetLayerRecordCount(int layer, i32 count) { gSeam.setLayerRecordCount(layer, count); }
std::string LayerTmpName(int n) { return gSeam.layerTmpName(n); }
std::string WLayerTmpName(int n) { return gSeam.wLayerTmpName(n); }
std::string PLayerTmpName(int n) { return gSeam.pLayerTmpName(n); }
bool AnyLayerFileUsed(int family) { return gSeam.anyLayerFileUsed(family); }
u8 LayerColor(i16 layer) { return gSeam.layerColor(layer); }
i32 DosColorToRgb(i16 index) { return gSeam.dosColorToRgb(index); }
i16 RgbToDosColor(u32 rgb) { return gSeam.rgbToDosColor(rgb); }
i16 CurrentCommand() { return gSeam.currentCommand(); }

}  // namespace seam

}  // namespace quor
