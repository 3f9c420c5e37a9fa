/*
 * Puts the file-backed stores, the analytics log and the desktop app information in place, then
 * sets the culture and detects the language. Afterwards the stores are reached through their
 * Current() accessors.
 */
#include "platform/services/desktop/DesktopServices.h"

#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/Culture.h"
#include "platform/services/DataDirectory.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/FileSaveFileStore.h"
#include "platform/services/Localization.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/desktop/DesktopAppInfo.h"

namespace Engine {

void DesktopServices::Install() {
    // Logged before the stores open, so messages from opening them follow the path they concern.
    Log::Info("Data folder: " + DataDirectory::Path());
    PreferenceStore::Install(FilePreferenceStore::OpenInDataDirectory());
    SaveFileStore::Install(FileSaveFileStore::OpenInDataDirectory());
    AnalyticsClient::Install(JsonLinesAnalyticsClient::OpenInDataDirectory());
    AppInfo::Install(std::make_shared<DesktopAppInfo>());

    Culture::SetCurrent(Culture::FromEnvironment());
    Localization::Current().DetectLanguage();
}

// Looks the stores up on each call instead of keeping pointers, so a store installed later is the
// one flushed.
void DesktopServices::FlushStores() {
    PreferenceStore::Current().Flush();
    SaveFileStore::Current().Flush();
}

} // namespace Engine
