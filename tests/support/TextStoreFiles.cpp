#include "support/TextStoreFiles.h"

#include <cstring>

#include "fonts/TextStore.h"
#include "foundation/settings/ParamDefaults.h"

namespace quor::test {

std::string StoreNeedingRepair(bool blank) {
    TTextBlockHeader h{};
    h.limitMin = TQ2RRecord{1, 0, 0};
    h.limitMax = TQ2RRecord{5, 100, 100};
    h.optionBits = 7;
    h.lineCount = 4100;
    h.Gr = 150;
    h.Kl = 75;
    h.Ho = 50;
    h.Ti = 50;
    h.Ve = 150;
    h.Ne = 5000;
    h.Wa = 1;
    h.value65 = 110;
    h.Sp = 150;
    h.Sv = 10;
    h.Nr = 1;
    h.formatVersion = 8;
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    const char* texts[] = {"QUOR TEXT", "Engraving", "Line three", "Layer zero", "Fifth line"};
    for (int i = 0; i < 5; ++i) {
        TTextLine l{};
        InitTextParams(reinterpret_cast<u8*>(&l));
        l.x = 10;
        l.y = f32(80 - 15 * i);
        l.height = 8;
        l.text = blank ? "" : texts[i];
        l.layer = 0;
        s.append(reinterpret_cast<const char*>(&l), sizeof l);
        s.append(std::size_t(kTextExtraSize), '\0');
    }
    return s;
}

}  // namespace quor::test
