// Services the toolpath kernel takes from modules that are not in the
// program yet: the parameter store, the layer files and layer colours, the
// drawing layer's colour conversion and the command loop's command code.
// Each is a hook with a default that keeps the kernel sound without its
// module: no parameters read (zeros), no layer files, colour 0, command 0.
// Callers go through the seam:: routines; when a module arrives, its own
// routine takes their place at the call sites.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

struct TToolpathSeam {
    // Parameter store: copies the start of record n into the buffer.
    void (*readParamRecord)(i16 n, void* buffer, i32 count);
    // Layer files: the current layer, the record count bookkeeping, the
    // work-file names of the three families and whether a family is in use
    // (0 layer, 1 W-layer, 2 P-layer files).
    u8 (*currentLayer)();
    void (*setLayerRecordCount)(int layer, i32 count);
    std::string (*layerTmpName)(int n);
    std::string (*wLayerTmpName)(int n);
    std::string (*pLayerTmpName)(int n);
    bool (*anyLayerFileUsed)(int family);
    // Colour code of a drawing layer.
    u8 (*layerColor)(i16 layer);
    // Colour code to Windows RGB (0x00BBGGRR) and back.
    i32 (*dosColorToRgb)(i16 index);
    i16 (*rgbToDosColor)(u32 rgb);
    // The command being run.
    i16 (*currentCommand)();
};

// The defaults above. The hooks are wiring: module init leaves them alone;
// whoever installs one puts the previous back.
TToolpathSeam DefaultToolpathSeam();
void SetToolpathSeam(const TToolpathSeam& seam);
const TToolpathSeam& GetToolpathSeam();

namespace seam {

void ReadParamRecord(i16 n, void* buffer, i32 count);
u8 CurrentLayer();
void SetLayerRecordCount(int layer, i32 count);
std::string LayerTmpName(int n);
std::string WLayerTmpName(int n);
std::string PLayerTmpName(int n);
bool AnyLayerFileUsed(int family);
u8 LayerColor(i16 layer);
i32 DosColorToRgb(i16 index);
i16 RgbToDosColor(u32 rgb);
i16 CurrentCommand();

}  // namespace seam

}  // namespace quor
