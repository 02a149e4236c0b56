#pragma once

#include <cstddef>

namespace family
{
// JUCE's XML parser trusts its input: it reads past a broken UTF-8 sequence, loops forever on a
// processing instruction followed by text inside an element, expands DOCTYPE entities without limit
// (and may read files they name), stores any number a character reference spells, and recurses once
// per nesting level. Our states and settings files need none of that, so a document that uses it is
// refused before it reaches the parser.
bool isSafeToParseXml (const char* text, std::size_t numBytes);
} // namespace family
