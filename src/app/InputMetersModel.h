#pragma once

#include "app/IInputMetersModel.h"

/** The input-meters model ("inputMetersModel"), a child of the application model.

    Section children in order: "windowVisible" (default 0), "verticalOrientation" (1),
    "windowPositionX", "windowPositionY", "meterWidth", "meterHeight" (all 0). Setters store
    and notify only a different value (position and size compare both numbers). It has no
    id-based properties: getProperty and setProperty answer notHandled. */
class InputMetersModel : public IInputMetersModel
{
public:
    InputMetersModel() = default;

    int getProperty (const juce::var&, juce::var&) override { return notHandled; }
    int setProperty (const juce::var&, const juce::var&) override { return notHandled; }

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    int fromXml (const juce::XmlElement* section) override;

    bool isWindowVisible() const override { return windowVisible; }
    void setWindowVisible (bool visible) override;
    juce::Point<int> getWindowPosition() const override { return position; }
    void setWindowPosition (int x, int y) override;
    int getMeterWidth() const override { return meterSize.x; }
    int getMeterHeight() const override { return meterSize.y; }
    void setMeterSize (int width, int height) override;
    bool isVerticalOrientation() const override { return vertical; }
    void setVerticalOrientation (bool shouldBeVertical) override;

    static inline const juce::String typeName { "inputMetersModel" };

private:
    bool windowVisible = false;
    bool vertical = true;
    juce::Point<int> position;
    juce::Point<int> meterSize;   // x is the width, y the height
};
