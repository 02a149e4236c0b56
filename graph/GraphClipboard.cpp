#include "graph/LorvelGraph.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsText.h"

// Copy and paste of a band or of every setting, as readable text on the system clipboard.
namespace
{
constexpr double noticeMs = 4000.0; // how long the read-out says why a paste was refused
} // namespace

void LorvelGraph::clipboardAction (int node, int action)
{
    if (action == copyBandAction)
    {
        copyText (settingstext::band (processor, node));
        return;
    }
    if (action == copyAllAction)
    {
        copyText (settingstext::allSettings (processor));
        return;
    }

    const auto text = pastedText();
    const auto reading = action == pasteBandAction ? settingstext::readBand (processor, text, node)
                                                   : settingstext::readAll (processor, text);
    if (reading.values.empty())
    {
        notice = reading.problem;
        noticeUntil = juce::Time::getMillisecondCounterHiRes() + noticeMs;
        return;
    }
    processor.history.applyAsStep (reading.values);
}

juce::String LorvelGraph::currentNotice() const
{
    return juce::Time::getMillisecondCounterHiRes() < noticeUntil ? notice : juce::String();
}
