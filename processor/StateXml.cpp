#include "processor/StateXml.h"

#include <cmath>

namespace lorvelparams
{
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    // JUCE's reader, not strtod: the host's locale must not change what a saved "0.5" means.
    const auto trimmed = text.trim();
    auto cursor = trimmed.getCharPointer();
    const auto start = cursor;
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);
    if (cursor == start || ! cursor.isEmpty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml, const juce::Identifier& stateType)
{
    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    const auto loaded = juce::ValueTree::fromXml (xml);
    juce::ValueTree tree (stateType);
    tree.copyPropertiesFrom (loaded, nullptr);

    for (const auto& child : loaded)
    {
        if (child.hasType ("PARAM") && ! parseFiniteNumber (child.getProperty ("value").toString()))
            continue;
        tree.appendChild (child.createCopy(), nullptr);
    }
    return tree;
}
} // namespace lorvelparams
