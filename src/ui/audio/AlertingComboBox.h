#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box that asks its alert listener before its list opens (by click or key); when the
    listener says no, the list stays closed. */
class AlertingComboBox : public juce::ComboBox
{
public:
    class AlertListener
    {
    public:
        virtual ~AlertListener() = default;
        /** True lets the list open. */
        virtual bool popupRequested (AlertingComboBox& box) = 0;
    };

    explicit AlertingComboBox (const juce::String& componentName);

    /** The listener is not owned; null lets every list open. */
    void setAlertListener (AlertListener* listener) noexcept { alertListener = listener; }

    void showPopup() override;

private:
    AlertListener* alertListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertingComboBox)
};
