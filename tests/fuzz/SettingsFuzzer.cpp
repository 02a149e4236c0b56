// libFuzzer target: any bytes as the family's per-user settings files. Reading them must give a
// usable answer, and saving over them must leave a well-formed file.
#include "family/SettingsFiles.h"
#include "family/ThemeState.h"

#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

struct Fixture
{
    Fixture()
    {
        // Never the real home folder.
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ov-settings-fuzz-home");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: at exit JUCE's list of objects to delete at shutdown may already be gone.
    [[maybe_unused]] static auto& fixture = *new Fixture;

    const auto familyFile = family::meterSettingsOptions().getDefaultFile();
    const auto siblingFile = ThemeState::options ("Drisk", "Drisk").getDefaultFile();
    for (const auto& file : { familyFile, siblingFile })
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
    }

    ThemeState theme;
    const auto wasDark = theme.isDark();
    juce::ignoreUnused (family::truePeakPreferred(), family::helpOnAt (juce::Time::getMillisecondCounter() + 1000));

    theme.toggle();
    require (theme.isDark() != wasDark);

    juce::PropertiesFile reread (family::meterSettingsOptions());
    require (reread.getBoolValue ("darkMode", wasDark) == theme.isDark());
    return 0;
}
