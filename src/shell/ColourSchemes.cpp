#include "shell/ColourSchemes.h"

#include <cstring>

#include "foundation/screen/ColorScheme.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "ui/Frames.h"

namespace quor {

void SetColourScheme(i32 n) {
    const TColourScheme& s = ColourSchemeOf(n);
    MenuBackColor = s.menuBack;
    IconKeyColor = s.iconKey;
    SchemeColor510 = s.field;
    InsetShadowColor = s.insetShadow;
    InsetLightColor = s.insetLight;
    ViewBaseColor = s.viewBase;
    ViewGradientColor = s.viewGradient;
    TopStripColor = s.topStrip;
    RulerColor = s.ruler;
    PanelColor = s.panel;
    LayerListColor = s.layerList;
    SchemeColor511 = s.scheme511;
    SunkenPanelColor = s.sunkenPanel;
    FaceColor = s.face;
    FaceColorAlt = s.faceAlt;
    SchemeColor509 = s.scheme509;
}

void ApplyColourScheme() {
    i16 n = 0;
    if (ParamBlock) std::memcpy(&n, ParamBlock + ParamRecordOffset(kSchemeRecord) + kSchemeOffset, 2);
    SetColourScheme(n);
}

}  // namespace quor
