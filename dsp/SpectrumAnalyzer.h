#pragma once

#include <vector>

/** Live input and output spectra for the graph, fed from the audio thread. */
class SpectrumAnalyzer
{
public:
    void pushInput (const float* mono, int numSamples) noexcept;
    void pushOutput (const float* mono, int numSamples) noexcept;

    /** Fills `magnitudesDb` with the latest input or output spectrum; message thread. */
    void getSpectrum (bool input, std::vector<float>& magnitudesDb) const;
};
