#include "commands/LayerListingCommands.h"

#include <array>

#include "drawing/DocumentCommands.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "shell/ProgramInfo.h"
#include "shell/TextViewer.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr i16 kMsgListingTitle = 2296, kMsgListingFirstOption = 2285;
constexpr i16 kListingViewerKind = 2;

// The heading of both reports: the program title stands where an edition
// name would.
TListingHeading ListingHeading() {
    TListingHeading h;
    h.title = ProgramTitle();
    h.version = VersionText();
    h.document = DocumentName();
    h.date = DateText();
    h.time = TimeText();
    return h;
}

}  // namespace

bool AskListingOptions(ListingOptions& options) {
    std::array<TParamField, kParamOutputRecord> f{};
    for (int k = 0; k < kListingFlagCount; ++k)
        SetParamField(f[std::size_t(k)], MessageText(i16(kMsgListingFirstOption + k), -kMessageTextLength),
                      options.flags[std::size_t(k)] == 1 ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    if (ParamDialogPlain(MessageText(kMsgListingTitle, -kMessageTextLength), f, kListingFlagCount) == 3) return false;
    for (int k = 0; k < kListingFlagCount; ++k) options.flags[std::size_t(k)] = f[std::size_t(k)].Value == 1 ? 1 : 0;
    WriteListingOptions(options);
    return true;
}

void ListLayerContentsCommand() {
    ListingOptions options = ReadListingOptions();
    if (!AskListingOptions(options)) return;
    if (!WriteListingFile(kListingFile, LayerListingLines(options, ListingHeading()))) return;
    ShowListFile(kListingViewerKind);
}

void LayerStatisticsListing(const std::string& file) {
    ListingOptions options = ReadListingOptions();
    if (!AskListingOptions(options)) return;
    if (!WriteListingFile(kListingFile, FileStatisticsLines(file, options, ListingHeading()))) return;
    ShowListFile(kListingViewerKind);
}

void JobToolListing(const std::string& jobFile) {
    if (!WriteListingFile(kListingFile, JobToolListingLines(jobFile, ListingHeading()))) return;
    ShowListFile(kListingViewerKind);
}

}  // namespace quor
