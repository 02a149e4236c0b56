#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace family
{
/** The family settings file, shared by all of the family's plug-ins for one user: keys "darkMode",
    "help" and "truePeak". Every use opens it, reads or writes, and closes it again; the values the
    meters and the help ask for are read again only when the file changed on disk (its time, size or
    identity), so one instance's change reaches the others at their next look without every look
    parsing the file. Message thread only. */
juce::PropertiesFile::Options meterSettingsOptions();
juce::PropertiesFile::Options helpSettingsOptions();

/** Opens a settings file for one read. A file whose text is not valid UTF-8 reads as empty: JUCE's
    XML parser would read past the end of a broken multi-byte sequence. */
std::unique_ptr<juce::PropertiesFile> openSettingsForReading (const juce::PropertiesFile::Options& options);

/** Writes one bool into a settings file and saves it at once; a file that cannot be written loses it. */
void saveSetting (const juce::PropertiesFile::Options& options, const juce::String& key, bool value);

/** Whether the level meters show true peak ("truePeak", false when absent). */
bool truePeakPreferred();

/** Whether pop-up help is on ("help", true when absent); the file is looked at at most once per 500 ms. */
bool helpOn();

/** `helpOn` with the millisecond counter given, so the cache can be driven without waiting. */
bool helpOnAt (juce::uint32 millisecondCounter);

/** Saves the help switch for every instance and makes `helpOn` answer it at once. */
void setHelpOn (bool on);
} // namespace family
