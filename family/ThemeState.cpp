#include "family/ThemeState.h"

ThemeState::ThemeState (juce::ValueTree& stateToUse) : state (stateToUse) {}

bool ThemeState::isDark() const
{
    return state.getProperty ("darkMode", defaultDark);
}
