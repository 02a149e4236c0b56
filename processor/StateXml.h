#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace lorvelparams
{
/** The whole text as a finite number, or nothing ("nan", "inf", "", "12dB" and the like). */
std::optional<double> parseFiniteNumber (const juce::String& text);

/** The XML inside a host state blob (magic, length, UTF-8 text, zero byte), or null. Like JUCE's
    own reader, except that text JUCE's parser mishandles is refused before parsing. */
std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, int sizeInBytes);

/** Turns a loaded XML element into a state tree of type `stateType`: the root tag must match it
    (ignoring case), and "PARAM" children whose "value" is not a finite number are dropped so their
    parameters fall back to the default, as are other children with an "id", which would pass for
    parameters. Returns an invalid tree when the root does not match. */
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml, const juce::Identifier& stateType);
} // namespace lorvelparams
