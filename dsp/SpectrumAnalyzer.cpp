/*
 * Discards the audio it is given and answers a spectrum request by emptying the caller's vector.
 */
#include "dsp/SpectrumAnalyzer.h"

void SpectrumAnalyzer::pushInput (const float*, int) noexcept {}

void SpectrumAnalyzer::pushOutput (const float*, int) noexcept {}

void SpectrumAnalyzer::getSpectrum (bool, std::vector<float>& magnitudesDb) const
{
    magnitudesDb.clear();
}
