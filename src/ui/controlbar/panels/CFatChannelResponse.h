#pragma once

#include "ui/controlbar/panels/IFatChannel.h"

/** The transfer-function strip (186 x 80): "Averaging:", "Phase Smooth:" and "Mag Smooth:".
    It follows the front trace only when the trace belongs to its tab. */
class CFatChannelResponse : public IFatChannel,
                            private juce::ComboBox::Listener
{
public:
    explicit CFatChannelResponse (CGraph* graphToFollow);
    ~CFatChannelResponse() override;

    void refresh (const juce::String& measurementName) override;

    static constexpr int height = 80;

private:
    void comboBoxChanged (juce::ComboBox* combo) override;
    void applySmoothing (const juce::ComboBox& combo, bool magnitude);

    JUCE_DECLARE_NON_COPYABLE (CFatChannelResponse)
};
