#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box in a row of a table or list box: pressing it first selects its row there (the
    row is its "ChIndex" property), as a click anywhere else in the row would. Items,
    listeners, justification and colours are the framework's; its arrow is narrow, so that a
    cell 40 pixels wide still shows its text. Message thread only. */
class CComboBox : public juce::ComboBox
{
public:
    static inline const juce::Identifier rowProperty { "ChIndex" };

    CComboBox (const juce::String& name, juce::ListBox& owner);
    ~CComboBox() override;

    /** The row in the owner, or -1 when the property is missing. */
    int getRow() const;
    void setRow (int row);

    void mouseDown (const juce::MouseEvent& event) override;

private:
    /** The framework's drawing with an arrow 12 pixels wide at the right edge. */
    struct NarrowArrowLook : juce::LookAndFeel_V4
    {
        void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    };

    NarrowArrowLook look;
    juce::ListBox& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CComboBox)
};
