#include "family/ThemeState.h"

#include "family/SettingsFiles.h"

namespace
{
const juce::Identifier darkModeId { "darkMode" };
const char* const darkModeKey = "darkMode";
} // namespace

ThemeState::ThemeState (juce::ValueTree& stateToUse) : state (stateToUse)
{
    const auto familyFile = family::openSettingsForReading (family::meterSettingsOptions());
    const auto siblingFile = family::openSettingsForReading (options ("Drisk", "Drisk"));
    fallbackDark = familyFile->getBoolValue (darkModeKey, siblingFile->getBoolValue (darkModeKey, false));
}

bool ThemeState::isDark() const
{
    return state.hasProperty (darkModeId) ? (bool) state.getProperty (darkModeId) : fallbackDark;
}

void ThemeState::toggle()
{
    const auto next = ! isDark();
    // The tree first, so this instance switches even when the file cannot be written.
    state.setProperty (darkModeId, next, nullptr);
    fallbackDark = next;
    family::saveSetting (family::meterSettingsOptions(), darkModeKey, next);
}

juce::PropertiesFile::Options ThemeState::options (const juce::String& folderName, const juce::String& applicationName)
{
    juce::PropertiesFile::Options result;
    result.applicationName = applicationName;
    result.folderName = folderName;
    result.filenameSuffix = ".settings";
    result.osxLibrarySubFolder = "Application Support";
    return result;
}
