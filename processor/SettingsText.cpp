/*
 * Writes the plugin's settings as lines of text and parses such lines back into normalised values.
 * The group table drives both directions: a line's title picks a group, and the group's prefix
 * plus an item's name gives the full parameter name. Writing goes through line and item, reading
 * through readItems and valueOf. Reading changes no parameter; it collects pairs of index and
 * value, and the first problem drops them all.
 */
#include "processor/SettingsText.h"

#include "processor/AbSlots.h"
#include "processor/ParameterText.h"

namespace settingstext
{
namespace
{
const juce::String mark = "OV EQ ";
// Items are split on comma plus space, so a comma without a space stays inside its value. A value
// text that held the full separator would be torn in two.
const juce::String itemSeparator = ", ";
const juce::String nameSeparator = " = ";

struct Group
{
    juce::String title;  // after the mark: "band 1", "high-pass"
    juce::String prefix; // what the group's parameter names start with
};

/** Every parameter belongs to the first group whose prefix its name starts with. */
const std::vector<Group>& groups()
{
    // Built once, on the first call. The order matters twice: the bands come first because band
    // and readBand use their index straight into the list, and the empty prefix comes last because
    // each name starts with it and would otherwise be claimed before its own group is tried.
    static const std::vector<Group> list = []
    {
        std::vector<Group> g;
        for (int b = 1; b <= 6; ++b)
            g.push_back ({ "band " + juce::String (b), "Band " + juce::String (b) + " " });
        g.push_back ({ "high-pass", "High-pass " });
        g.push_back ({ "low-pass", "Low-pass " });
        g.push_back ({ "suppressor", "Suppressor " });
        g.push_back ({ "general", "" });
        return g;
    }();
    return list;
}

const juce::RangedAudioParameter& ranged (const juce::AudioProcessorParameter* p)
{
    // The cast is to a reference, so a parameter of another kind throws std::bad_cast instead of
    // giving null.
    return dynamic_cast<const juce::RangedAudioParameter&> (*p);
}

bool isSetting (const juce::AudioProcessorParameter* p)
{
    return AbSlots::isSetting (ranged (p).getParameterID());
}

juce::String item (const juce::AudioProcessorParameter* p, const juce::String& prefix)
{
    auto text = p->getCurrentValueAsText();
    if (p->getLabel().isNotEmpty())
        text << " " << p->getLabel();
    // The prefix is cut off because the line's title already says it: "Band 2 Gain" with the
    // prefix "Band 2 " becomes "Gain = 3.0 dB".
    return p->getName (1000).substring (prefix.length()) + nameSeparator + text;
}

juce::String line (const juce::AudioProcessor& processor, const juce::String& title, const juce::String& prefix, const juce::StringArray& skip)
{
    juce::StringArray items;
    for (const auto* p : processor.getParameters())
    {
        const auto name = p->getName (1000);
        // The empty last prefix matches whatever is left, so the search finds an owner and the
        // iterator can be dereferenced. Comparing owners below keeps band parameters out of the
        // general line, whose prefix they match too.
        const auto owner = std::find_if (groups().begin(), groups().end(), [&name] (const Group& g) { return name.startsWith (g.prefix); });
        if (isSetting (p) && owner->prefix == prefix && ! skip.contains (name.substring (prefix.length())))
            items.add (item (p, prefix));
    }
    return mark + title + ": " + items.joinIntoString (itemSeparator);
}

/** The normalised value for one item's text, or a problem. */
std::optional<float> valueOf (const juce::AudioProcessorParameter* p, const juce::String& text, juce::String& problem)
{
    const auto& r = ranged (p);
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (p))
    {
        // The match is exact and respects case; indexOf gives -1 for a text that is not in the
        // list.
        const auto index = choice->choices.indexOf (text);
        if (index < 0)
            problem = "\"" + text + "\" is not a choice of " + p->getName (1000);
        return index < 0 ? std::nullopt : std::optional<float> (r.convertTo0to1 ((float) index));
    }
    if (dynamic_cast<const juce::AudioParameterBool*> (p) != nullptr)
    {
        if (text != "On" && text != "Off")
            problem = p->getName (1000) + " is On or Off, not \"" + text + "\"";
        return text == "On" ? std::optional<float> (1.0f) : text == "Off" ? std::optional<float> (0.0f) : std::nullopt;
    }
    const auto value = lorvelparams::valueFromText (text, p->getLabel());
    const auto range = r.getNormalisableRange().getRange();
    // Both ends of the range are allowed. A number beyond them is refused, not clamped, so a
    // typing error does not turn into an extreme setting.
    if (! value || *value < range.getStart() || *value > range.getEnd())
    {
        problem = p->getName (1000) + " \"" + text + "\" is outside " + juce::String (range.getStart()) + " to " + juce::String (range.getEnd());
        return std::nullopt;
    }
    return r.convertTo0to1 ((float) *value);
}

juce::StringArray splitOn (juce::String text, const juce::String& separator)
{
    // The rest after the last separator is added too, so "a, b" gives two parts and an empty text
    // gives one empty part. readItems then refuses that empty part, as it holds no name separator.
    juce::StringArray parts;
    for (auto at = text.indexOf (separator); at >= 0; at = text.indexOf (separator))
    {
        parts.add (text.substring (0, at));
        text = text.substring (at + separator.length());
    }
    parts.add (text);
    return parts;
}

/** Reads the items after a line's colon for parameters named `prefix` + item name. */
bool readItems (const juce::AudioProcessor& processor, const juce::String& items, const juce::String& prefix, Reading& reading)
{
    for (const auto& entry : splitOn (items.trim(), itemSeparator))
    {
        const auto name = prefix + entry.upToFirstOccurrenceOf (nameSeparator, false, false).trim();
        const auto text = entry.fromFirstOccurrenceOf (nameSeparator, false, false).trim();
        const auto& all = processor.getParameters();
        // The full name must match, and only parameters under the A/B rule count, so text cannot
        // set one that allSettings would not write.
        const auto found = std::find_if (all.begin(), all.end(), [&name] (const auto* p) { return isSetting (p) && p->getName (1000) == name; });
        if (found == all.end() || ! entry.contains (nameSeparator))
        {
            reading.problem = "Not an OV EQ setting: \"" + entry.trim() + "\"";
            return false;
        }
        const auto value = valueOf (*found, text, reading.problem);
        if (! value)
            return false;
        // Pairs are added in text order; a name given twice yields two entries for the same index.
        reading.values.emplace_back ((*found)->getParameterIndex(), *value);
    }
    return true;
}

Reading refused (Reading reading)
{
    // Values from earlier lines or items may already be in the reading, so they are cleared to
    // make a refusal all or nothing. The problem text stays.
    reading.values.clear();
    return reading;
}

juce::StringArray linesOf (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    // Indents and blank lines, as mail or hand editing may add, are removed before the marks are
    // checked.
    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

juce::String allSettings (const juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    for (const auto& g : groups())
        lines.add (line (processor, g.title, g.prefix, {}));
    return lines.joinIntoString ("\n");
}

juce::String band (const juce::AudioProcessor& processor, int index)
{
    const auto& g = groups()[(size_t) index];
    // The title has no number, so the line can be read into another band. readAll knows no group
    // called "band" and refuses it.
    return line (processor, "band", g.prefix, { "On" });
}

Reading readAll (const juce::AudioProcessor& processor, const juce::String& text)
{
    Reading reading;
    const auto lines = linesOf (text);
    if (lines.isEmpty())
        reading.problem = "The clipboard holds no OV EQ settings";
    for (const auto& l : lines)
    {
        // "OV EQ band 2: On = On" gives the title "band 2", which must equal a group's title
        // exactly.
        const auto title = l.fromFirstOccurrenceOf (mark, false, false).upToFirstOccurrenceOf (":", false, false);
        const auto group = std::find_if (groups().begin(), groups().end(), [&title] (const Group& g) { return g.title == title; });
        if (! l.startsWith (mark) || group == groups().end())
        {
            reading.problem = "The clipboard holds no OV EQ settings";
            return refused (reading);
        }
        if (! readItems (processor, l.fromFirstOccurrenceOf (":", false, false), group->prefix, reading))
            return refused (reading);
    }
    return reading;
}

Reading readBand (const juce::AudioProcessor& processor, const juce::String& text, int index)
{
    Reading reading;
    const auto lines = linesOf (text);
    const auto bandMark = mark + "band:";
    if (lines.size() != 1 || ! lines[0].startsWith (bandMark))
    {
        reading.problem = "The clipboard holds no OV EQ band";
        return refused (reading);
    }
    // The index is used unchecked and must be 0 to 5; a higher one would reach the filter groups
    // or leave the list.
    const auto& prefix = groups()[(size_t) index].prefix;
    if (! readItems (processor, lines[0].fromFirstOccurrenceOf (bandMark, false, false), prefix, reading))
        return refused (reading);
    // The switch goes through the same parser and lands after the line's own values.
    readItems (processor, "On = On", prefix, reading);
    return reading;
}
} // namespace settingstext
