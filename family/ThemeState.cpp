/*
 * Chooses dark or light from this instance's own choice, carried in a state tree, or else from a
 * fallback read from the settings files on construction. Toggling sets both and saves the family
 * setting.
 */
#include "family/ThemeState.h"

#include "family/SettingsFiles.h"

namespace
{
const juce::Identifier darkModeId { "darkMode" };
const char* const darkModeKey = "darkMode";
} // namespace

ThemeState::ThemeState()
{
    const auto familyFile = family::openSettingsForReading (family::meterSettingsOptions());
    const auto siblingFile = family::openSettingsForReading (options ("Drisk", "Drisk"));
    // The family file wins, then the sibling file, then light.
    fallbackDark = familyFile->getBoolValue (darkModeKey, siblingFile->getBoolValue (darkModeKey, false));
}

bool ThemeState::isDark() const noexcept
{
    const auto theme = own.load();
    return theme == none ? fallbackDark.load() : theme == dark;
}

void ThemeState::toggle()
{
    const auto next = ! isDark();
    // This instance first, so it switches even when the file cannot be written.
    own = next ? dark : light;
    fallbackDark = next;
    family::saveSetting (family::meterSettingsOptions(), darkModeKey, next);
}

void ThemeState::saveTo (juce::ValueTree& tree) const
{
    const auto theme = own.load();
    // Without a choice of its own the instance writes no property, so a later takeFrom still
    // yields none and the fallback keeps deciding.
    if (theme == none)
        tree.removeProperty (darkModeId, nullptr);
    else
        tree.setProperty (darkModeId, theme == dark, nullptr);
}

void ThemeState::takeFrom (juce::ValueTree& tree)
{
    // A missing property clears any earlier choice. The property is then removed from the caller's
    // tree, and saveTo puts it back.
    own = tree.hasProperty (darkModeId) ? ((bool) tree.getProperty (darkModeId) ? dark : light) : none;
    tree.removeProperty (darkModeId, nullptr);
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
