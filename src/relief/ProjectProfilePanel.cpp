#include "relief/ProjectProfilePanel.h"

#include "foundation/files/LayerFiles.h"
#include "relief/HeightProfiles.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolMenus.h"
#include "ui/NumberFields.h"

namespace quor {

void EnsureProfileFile(std::string& name, i32 maxLength, const TScreenWindow& panel, i16 kind) {
    if (name.empty() || !ReliefFileExists(name)) {
        name = kind == 0 ? "#Rad001.000" : "#Rad003.000";
        ResolveStandardProfile(name, maxLength, 40);
        std::string fresh;
        NewProjectProfileName(fresh, maxLength, u8(kind));
        if (!fresh.empty()) {
            EnsureFolderExists(ReliefProjectFolder());
            if (TransferVectorFile(name, fresh, kTransferReplace, -1)) name = fresh;
            else ForgetProjectCopy();
        }
    }
    DrawProfilePreview(name, panel);
}

void StandardProfilePreview(std::string& name, i32 maxLength, const TScreenWindow& panel) {
    ResolveStandardProfile(name, maxLength, 40);
    DrawProfilePreview(name, panel);
}

void YesNoCaption(u8 value, std::string& text) {
    text.clear();
    if (value == 0) text = YesNoText('N');
    else if (value == 1) text = YesNoText('J');
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
}

}  // namespace quor
