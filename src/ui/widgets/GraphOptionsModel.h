#pragma once

#include "ui/widgets/IGraphModel.h"

/** One for the application, a child of the application model, saved as section "GraphModel":

        <GraphModel><dBIncrement>1</dBIncrement><foregroundLineThickness>2</foregroundLineThickness>
                    <backgroundLineThickness>1</backgroundLineThickness></GraphModel>

    Defaults 1.0 dB, 2.0 and 1.0 pixels. The setters take 1 to 5 pixels; a stored value is
    taken when it is above 0, without an upper limit. Message thread only. */
class GraphOptionsModel : public IGraphModel
{
public:
    int getProperty (const juce::var& id, juce::var& value) override;
    /** Id 0 with any value that is not void (converted to float); notifies when it changed. */
    int setProperty (const juce::var& id, const juce::var& value) override;

    float getForegroundLineThickness() const override { return foregroundThickness; }
    /** Taken (and announced) only when within 1 to 5 and different. */
    void setForegroundLineThickness (float thickness) override;
    float getBackgroundLineThickness() const override { return backgroundThickness; }
    void setBackgroundLineThickness (float thickness) override;
    float getDbIncrement() const noexcept { return dbIncrement; }

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    int fromXml (const juce::XmlElement* section) override;

    static inline const juce::String typeName { "GraphModel" };
    static constexpr float defaultDbIncrement = 1.0f;
    static constexpr float defaultForegroundThickness = 2.0f;
    static constexpr float defaultBackgroundThickness = 1.0f;

private:
    void setThickness (float& field, float thickness);

    float dbIncrement = defaultDbIncrement;                   // dB
    float foregroundThickness = defaultForegroundThickness;   // pixels
    float backgroundThickness = defaultBackgroundThickness;   // pixels
};
