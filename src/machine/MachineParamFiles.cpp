#include "machine/MachineParamFiles.h"

#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupDialogs.h"
#include "machine/MachineSetupValues.h"
#include "machine/MachineWindow.h"
#include "machine/VhfDriver.h"
#include "platform/PascalFile.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/TextInputBox.h"

namespace quor {

namespace {

constexpr TParamRecord kPamFolderRecord = 11;

std::string PamText(i16 n, i16 len) { return MessageText(n, len); }

void PamRemoveAside(const std::string& aside) {
    if (!sys::FileExists(aside)) return;
    const i32 keep = CamError;
    TFile gone;
    Assign(gone, aside);
    Erase(gone);
    CamError = keep;
}

std::string PamSelect(TFileDialogMode mode) {
    ShortString<255> folder;
    ReadParamRecord(kPamFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), kMachineParamExtension, TFileKind(0), mode, name);
    if (!name.empty()) {
        ShortString<255> dir;
        dir = FileDirOf(name);
        WriteParamRecord(kPamFolderRecord, &dir, 256);
    }
    return name;
}

void ShowPamRefused() {
    ShowInfo(PamText(kMsgPamRefused, 11) + "\r\n" + PamText(kMsgSetupPanelTitle, 29) + "\r\n" +
             PamText(kMsgPamRefused2, 39));
}

}  // namespace

TParamFileLoad LoadMachineParamFile(const std::string& path, TMachineSetup& setup) {
    const i32 before = CamError;
    CamError = 0;
    TFile f;
    Assign(f, path);
    Reset(f, 1, 0);
    if (!f.IsOpen() || CamError > 0) {
        if (CamError <= 0) CamError = kErrReset;
        return TParamFileLoad::FileError;
    }
    const i32 size = FileSize(f);
    TParamFileLoad result = TParamFileLoad::Refused;
    if (size == kMachineParamFileSize) {
        TMachineSetup read{};
        i32 done = 0;
        BlockRdL(f, &read, kMachineParamFileSize, done);
        if (CamError > 0 || done != kMachineParamFileSize) {
            result = TParamFileLoad::FileError;
        } else if (const std::string fault = CheckMachineSetupImage(read); !fault.empty()) {
            LogTimestamped("machine parameter file " + path + " refused: " + fault);
        } else {
            setup = read;
            result = TParamFileLoad::Loaded;
        }
    }
    const i32 failure = CamError;
    Close(f);
    if (result == TParamFileLoad::FileError) {
        CamError = failure > 0 ? failure : kErrBlock;
        return result;
    }
    CamError = before;
    return result;
}

bool SaveMachineParamFile(const std::string& path, const TMachineSetup& setup) {
    const std::string aside = path + ".part";
    const i32 before = CamError;
    CamError = 0;
    TFile out;
    Assign(out, aside);
    Rewrite(out, 1);
    bool whole = out.IsOpen() && CamError <= 0;
    if (whole) {
        i32 done = 0;
        BlockWrL(out, &setup, kMachineParamFileSize, done);
        whole = CamError <= 0 && done == kMachineParamFileSize;
    }
    if (out.IsOpen()) Close(out);
    whole = whole && CamError <= 0;
    if (whole) {
        ReplaceFile(aside, path);
        whole = CamError <= 0;
    }
    if (!whole) {
        const i32 failure = CamError > 0 ? CamError : kErrBlock;
        PamRemoveAside(aside);
        CamError = failure;
        return false;
    }
    CamError = before;
    return true;
}

void MachineParameterFiles(TMachineWindow& w) {
    TMenuList m;
    InitMenuList(m);
    m.Title = PamText(kMsgPamLoad, -20) + "/" + PamText(kMsgPamSave, -12);
    const std::string params = PamText(kMsgPamParams, -20);
    m.Captions[0] = params + " " + PamText(kMsgPamLoad, -20);
    m.Keywords[0] = "OEFFNEN";
    m.Captions[1] = params + " " + PamText(kMsgPamSave, -12);
    m.Keywords[1] = "SpeichUnter";
    m.Captions[2] = params + " " + PamText(kMsgPamReset, -19);
    m.Keywords[2] = "LOESCHEN";
    if (w.setup.MachineType == kMachineVhf) {
        m.Captions[3] = "vhf-" + params + " INI";
        m.Keywords[3] = "AnwendungsDaten";
    } else if (w.setup.MachineType == kMachineKuhlmann) {
        m.Captions[3] = PamText(kMsgKuhlCode, -20);
        m.Keywords[3] = "Parameter";
    }
    m.X = i16(ViewRight / 2 - 60);
    m.Y = i16(ViewBottom / 2 - 64);
    RunMenuList(m);
    switch (m.Result) {
    case 1: {
        const std::string name = PamSelect(TFileDialogMode(0));
        if (name.empty()) return;
        const TParamFileLoad r = LoadMachineParamFile(name, w.setup);
        if (r == TParamFileLoad::Refused) ShowPamRefused();
        if (r == TParamFileLoad::Loaded) MarkVhfInit();
        WriteMachineSetup(w.setup);
        return;
    }
    case 2: {
        const std::string name = PamSelect(TFileDialogMode(1));
        if (name.empty()) return;
        SaveMachineParamFile(name, w.setup);
        return;
    }
    case 3:
        if (!AskQuestion(PamText(kMsgSetupPanelTitle, -kMessageTextLength) + "\r\n" +
                         PamText(kMsgPamResetAsk, -kMessageTextLength)))
            return;
        DefaultMachineSetupParams();
        w.setup = ReadMachineSetup();
        return;
    case 4:
        if (w.setup.MachineType == kMachineVhf) {
            MarkVhfInit();
        } else if (w.setup.MachineType == kMachineKuhlmann) {
            ShortString<255> code;
            code = w.setup.KuhlReference.View();
            TextInputBox(PamText(kMsgKuhlCode, -kMessageTextLength), PamText(kMsgKuhlCodeLabel, -kMessageTextLength),
                         code, 15, 15);
            w.setup.KuhlReference = code.View();
            WriteMachineSetup(w.setup);
            if (w.setup.KuhlReference.Length() != 15) ShowInfo(PamText(kMsgKuhlCodeShort, -kMessageTextLength));
        }
        return;
    default: return;
    }
}

}  // namespace quor
