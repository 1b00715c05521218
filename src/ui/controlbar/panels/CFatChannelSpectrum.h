#pragma once

#include "ui/controlbar/panels/IFatChannel.h"

/** The spectrum strip (186 x 55): "Banding:" (always the program-wide banding) and
    "Averaging:". */
class CFatChannelSpectrum : public IFatChannel,
                            private juce::ComboBox::Listener
{
public:
    explicit CFatChannelSpectrum (CGraph* graphToFollow);
    ~CFatChannelSpectrum() override;

    void refresh (const juce::String& measurementName) override;

    static constexpr int height = 55;

private:
    void comboBoxChanged (juce::ComboBox* combo) override;
    /** Selects the banding type's item without notification; no item for a type without one. */
    void showBandingType();

    JUCE_DECLARE_NON_COPYABLE (CFatChannelSpectrum)
};
