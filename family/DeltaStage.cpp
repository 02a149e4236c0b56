#include "family/DeltaStage.h"

namespace family
{
void DeltaStage::attach (const juce::AudioProcessorValueTreeState&) {}

void DeltaStage::prepare() {}
} // namespace family
