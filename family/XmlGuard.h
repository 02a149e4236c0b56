#pragma once

#include <cstddef>

namespace family
{
// JUCE's XML parser trusts its input: it reads past a broken UTF-8 sequence, loops forever on a
// processing instruction followed by text inside an element, expands DOCTYPE entities without limit
// (and may read files they name), stores any number a character reference spells, recurses once per
// nesting level, and recovers from errors in ways that make any of these reachable. Our states and
// settings files are plain, well-formed XML, so only that is let through: valid UTF-8 up to the
// first zero byte, an optional header, one root element at most 64 deep with matching end tags,
// quoted attributes, the predefined and numeric character references, comments and CDATA.
bool isSafeToParseXml (const char* text, std::size_t numBytes);
} // namespace family
