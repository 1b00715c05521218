/*
 * Draws a compact combo box and ties it to a row of its owner list. The row travels as a component
 * property, which mouseDown reads to select that row before the framework handles the press.
 */
#include "traces/CComboBox.h"

namespace
{
constexpr int arrowWidth = 12;
}

void CComboBox::NarrowArrowLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);

    const auto zone = juce::Rectangle<float> ((float) (width - arrowWidth), 0.0f, (float) arrowWidth, (float) height).reduced (2.0f, 0.0f);
    juce::Path arrow;
    arrow.startNewSubPath (zone.getX(), zone.getCentreY() - 2.0f);
    arrow.lineTo (zone.getCentreX(), zone.getCentreY() + 2.0f);
    arrow.lineTo (zone.getRight(), zone.getCentreY() - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

void CComboBox::NarrowArrowLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves the arrow zone and a one-pixel border free: a box 40 wide gives the text 40 - 12 - 1
    // = 27 pixels.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - arrowWidth - 1), box.getHeight() - 2);
    label.setBorderSize ({});
    label.setFont (getComboBoxFont (box));
}

CComboBox::CComboBox (const juce::String& name, juce::ListBox& ownerList)
    : juce::ComboBox (name), owner (ownerList)
{
    setLookAndFeel (&look);
}

CComboBox::~CComboBox()
{
    // The look is a member and is destroyed before the ComboBox base, so the base must let go of
    // it first.
    setLookAndFeel (nullptr);
}

int CComboBox::getRow() const
{
    // A property that is not an int counts as missing, which leaves the list's selection alone.
    const auto* row = getProperties().getVarPointer (rowProperty);
    return row != nullptr && row->isInt() ? (int) *row : -1;
}

void CComboBox::setRow (int row) { getProperties().set (rowProperty, row); }

void CComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (const int row = getRow(); row >= 0)
        owner.selectRow (row);
    juce::ComboBox::mouseDown (event);
}
