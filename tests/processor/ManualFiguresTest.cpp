// The user's manual states every parameter's range and default and the latency in its tables; these
// tests read those tables and hold them against the processor, so the manual cannot drift from it.
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr int numBands = 6;
const juce::String bandWildcard = "bN";

struct Row
{
    juce::String range, defaultValue;
};

juce::String plainText (juce::String cell)
{
    return cell.replace (juce::CharPointer_UTF8 ("\xe2\x88\x92"), "-").trim(); // the typographic minus
}

/** The manual's reference rows by the ID in their second cell, backticks removed: `b1gain` stands as
    written, `bNgain` for all six bands. */
std::map<juce::String, Row> referenceRows (const juce::String& manual)
{
    std::map<juce::String, Row> rows;
    for (const auto& line : juce::StringArray::fromLines (manual))
    {
        auto cells = juce::StringArray::fromTokens (line, "|", "");
        if (! line.trim().startsWith ("|") || cells.size() < 5)
            continue;
        const auto id = cells[2].trim();
        if (id.startsWith ("`") && id.endsWith ("`"))
            rows[id.removeCharacters ("`")] = { plainText (cells[3]), plainText (cells[4]) };
    }
    return rows;
}

/** The numbers of a cell in order, "k" multiplying by 1000 ("20 kHz", "2.5k"). */
std::vector<double> numbersIn (const juce::String& text)
{
    std::vector<double> numbers;
    auto rest = text;
    while (rest.isNotEmpty())
    {
        const auto start = rest.indexOfAnyOf ("-+0123456789");
        if (start < 0)
            break;
        rest = rest.substring (start);
        const auto number = rest.initialSectionContainingOnly ("-+0123456789.");
        rest = rest.substring (number.length());
        if (number.containsAnyOf ("0123456789"))
            numbers.push_back (number.getDoubleValue() * (rest.trimStart().startsWith ("k") ? 1000.0 : 1.0));
    }
    return numbers;
}

/** The unit a range cell ends in, with kHz as Hz. */
juce::String unitOf (const juce::String& range)
{
    auto unit = range.fromLastOccurrenceOf (" ", false, false);
    if (unit.containsAnyOf ("0123456789"))
        return {};
    return unit == "kHz" ? "Hz" : unit;
}

/** "6, 12, 18 dB/oct" as "6 dB/oct", "12 dB/oct", "18 dB/oct"; names as they are. */
juce::StringArray choicesIn (const juce::String& range)
{
    auto items = juce::StringArray::fromTokens (range, ",", "");
    items.trim();
    const auto unit = unitOf (range);
    for (auto& item : items)
        if (unit.isNotEmpty() && item.containsOnly ("0123456789."))
            item << " " << unit;
    return items;
}

/** The default stated for one band: the cell's only value, or the band's own of six. */
juce::String defaultForBand (const juce::String& cell, int band)
{
    auto items = juce::StringArray::fromTokens (cell, ",", "");
    items.trim();
    return items.size() == numBands ? items[band] : cell;
}

bool isBandId (const juce::String& id)
{
    return id.length() > 2 && id[0] == 'b' && juce::String ("123456").containsChar (id[1]);
}

juce::String wildcardFor (const juce::String& id)
{
    return isBandId (id) ? bandWildcard + id.substring (2) : id;
}

juce::String defaultText (const juce::String& cell, const juce::String& id)
{
    return isBandId (id) ? defaultForBand (cell, id.substring (1, 2).getIntValue() - 1) : cell;
}

void checkAgainstManual (const juce::RangedAudioParameter& parameter, const Row& row)
{
    const auto id = parameter.getParameterID();
    const auto stated = defaultText (row.defaultValue, id);
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        EXPECT_EQ (choicesIn (row.range), choice->choices) << id << ": " << row.range;
        const auto statedChoices = choicesIn (stated);
        EXPECT_EQ (statedChoices.size() == 1 ? statedChoices[0] : stated, choice->getCurrentChoiceName()) << id << " default";
        return;
    }
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        EXPECT_EQ (juce::String ("off, on"), row.range) << id;
        EXPECT_EQ (juce::String (parameter.getDefaultValue() > 0.5f ? "on" : "off"), stated) << id << " default";
        return;
    }
    const auto& range = parameter.getNormalisableRange();
    const auto bounds = numbersIn (row.range);
    ASSERT_EQ (2u, bounds.size()) << id << ": " << row.range;
    EXPECT_NEAR (range.start, bounds[0], 1.0e-6) << id << ": " << row.range;
    EXPECT_NEAR (range.end, bounds[1], 1.0e-6) << id << ": " << row.range;
    EXPECT_EQ (parameter.getLabel(), unitOf (row.range)) << id << ": " << row.range;

    const auto defaults = numbersIn (stated);
    ASSERT_EQ (1u, defaults.size()) << id << " default: " << stated;
    // The default goes through the normalised value, which holds it to about seven digits.
    EXPECT_NEAR (range.convertFrom0to1 (parameter.getDefaultValue()), defaults[0], 1.0e-6 * std::abs (defaults[0]) + 1.0e-6)
        << id << " default";
}

juce::String manualText()
{
    return juce::File (OV_MANUAL_FILE).loadFileAsString();
}

/** The number of samples in the row of the manual's figures whose first cell is `figure`. */
int statedLatency (const juce::String& manual, const juce::String& figure)
{
    for (const auto& line : juce::StringArray::fromLines (manual))
    {
        const auto cells = juce::StringArray::fromTokens (line, "|", "");
        if (cells.size() >= 3 && cells[1].trim() == figure && cells[2].trim().endsWith ("samples"))
            return cells[2].getIntValue();
    }
    return -1;
}

struct ManualReference : ::testing::Test
{
    LorvelProcessor processor;
    std::map<juce::String, Row> rows = referenceRows (manualText());
};
} // namespace

TEST_F (ManualReference, EveryParameterHasItsRangeAndDefaultInTheManual)
{
    ASSERT_FALSE (rows.empty()) << "no reference table found in " << OV_MANUAL_FILE;
    int sensitivityPoints = 0;
    for (auto* p : processor.getParameters())
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (p);
        ASSERT_NE (nullptr, parameter);
        const auto id = parameter->getParameterID();
        if (id.startsWith ("supS"))
        {
            // One row stands for the ten points: they share range and default.
            ++sensitivityPoints;
            ASSERT_EQ (1u, rows.count ("supS8")) << "the manual has no row for the sensitivity points";
            checkAgainstManual (*parameter, rows.at ("supS8"));
            continue;
        }
        const auto row = rows.find (wildcardFor (id));
        ASSERT_NE (rows.end(), row) << id << " is missing from the manual's reference tables";
        checkAgainstManual (*parameter, row->second);
    }
    EXPECT_EQ (10, sensitivityPoints);
}

TEST_F (ManualReference, TheManualNamesNoParameterTheProcessorLacks)
{
    for (const auto& [id, row] : rows)
    {
        const auto concrete = id.replace (bandWildcard, "b1");
        EXPECT_NE (nullptr, processor.state.getParameter (concrete)) << id << " is in the manual but not a parameter";
    }
}

TEST (ManualFigures, LatencyIsAsStated)
{
    const auto manual = manualText();
    const struct
    {
        const char* figure;
        bool suppressorOn, live;
    } cases[] { { "latency, Suppress on and Live off", true, false },
                { "latency otherwise", false, false },
                { "latency otherwise", true, true } };
    for (const auto& c : cases)
    {
        LorvelProcessor processor;
        processor.state.getParameter ("supOn")->setValueNotifyingHost (c.suppressorOn ? 1.0f : 0.0f);
        processor.state.getParameter ("live")->setValueNotifyingHost (c.live ? 1.0f : 0.0f);
        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (statedLatency (manual, c.figure), processor.getLatencySamples()) << c.figure;
    }
}
