/*
 * Shows a fixed set of names as rows with check boxes. The state lives in two vectors, enabled and
 * ticked, indexed like names, and not in the row components, which the list creates and reuses as
 * it scrolls. refreshComponentForRow copies the state into a check box, and buttonClicked writes a
 * click back and tells the listener. Changes made through setTickedNames and setRowEnabled do not
 * reach the listener.
 */
#include "ui/configurator/ContributorsListBox.h"

#include "ui/widgets/CheckBoxContainer.h"

ContributorsListBox::ContributorsListBox (const juce::StringArray& candidateNames)
    : juce::ListBox ("ListOfContributors"),
      names (candidateNames),
      enabled ((size_t) candidateNames.size(), true),
      ticked ((size_t) candidateNames.size(), false)
{
    setModel (this);
    lookAndFeelChanged();
}

ContributorsListBox::~ContributorsListBox()
{
    // The list is its own model, so it is detached before names and the vectors are destroyed; the
    // base class destructor runs after that.
    setModel (nullptr);
}

void ContributorsListBox::setTickedNames (const juce::StringArray& tickedNames)
{
    // Replaces the whole state: names missing from the argument are unticked, and names that are
    // no candidates are ignored.
    for (int row = 0; row < names.size(); ++row)
        ticked[(size_t) row] = tickedNames.contains (names[row]);
    updateContent();
    repaint();
}

juce::StringArray ContributorsListBox::getTickedNames() const
{
    juce::StringArray result;
    // Runs from the last row up, so with A, B and C listed and A and C ticked the result is C, A.
    for (int row = names.size(); --row >= 0;)
        if (ticked[(size_t) row])
            result.add (names[row]);
    return result;
}

void ContributorsListBox::setRowEnabled (const juce::String& name, bool shouldBeEnabled)
{
    const auto row = names.indexOf (name);
    if (row < 0)
        return;
    // Only the check box is affected: a ticked row that is disabled keeps its tick and is still
    // returned by getTickedNames.
    enabled[(size_t) row] = shouldBeEnabled;
    updateContent();
}

juce::ToggleButton* ContributorsListBox::getToggleForRow (int row) const
{
    // Rows scrolled out of view may have no component, so null does not mean that the row is
    // missing.
    auto* cell = dynamic_cast<CheckBoxContainer*> (getComponentForRowNumber (row));
    return cell != nullptr ? &cell->getToggleButton() : nullptr;
}

void ContributorsListBox::lookAndFeelChanged()
{
    juce::ListBox::lookAndFeelChanged();
    setColour (juce::ListBox::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
}

int ContributorsListBox::getNumRows()
{
    return names.size();
}

juce::Component* ContributorsListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* cell = dynamic_cast<CheckBoxContainer*> (existing);
    // The list can ask for rows past the last name. The component passed in belongs to this
    // method, which must either return it or delete it.
    if (row < 0 || row >= names.size())
    {
        delete existing;
        return nullptr;
    }
    if (cell == nullptr)
    {
        delete existing;
        cell = new CheckBoxContainer ("set my name");
        cell->setMargins (8, 0, 0, 0);
        // Added once, when the cell is made; a reused cell is only refilled below.
        cell->getToggleButton().addListener (this);
    }
    auto& toggle = cell->getToggleButton();
    toggle.setButtonText (names[row]);
    // The list has the editors' background, so its names take the editors' text colour.
    const auto textColour = findColour (juce::TextEditor::textColourId);
    toggle.setColour (juce::ToggleButton::textColourId, textColour);
    toggle.setColour (juce::ToggleButton::tickColourId, textColour);
    // No notification, or filling a row while scrolling would count as a click and reach the
    // listener.
    toggle.setToggleState (ticked[(size_t) row], juce::dontSendNotification);
    toggle.setEnabled (enabled[(size_t) row]);
    return cell;
}

void ContributorsListBox::buttonClicked (juce::Button* button)
{
    auto* toggle = dynamic_cast<juce::ToggleButton*> (button);
    if (toggle == nullptr)
        return;
    // A cell can serve different rows over time, so the row is looked up by the name it shows now.
    // Names therefore have to be unique: a duplicate would lead to the first match.
    const auto name = toggle->getButtonText();
    const auto row = names.indexOf (name);
    if (row < 0)
        return;
    const bool on = toggle->getToggleState();
    // Stored before the listener is called, so getTickedNames already includes the change inside
    // the callback.
    ticked[(size_t) row] = on;
    if (listener != nullptr)
    {
        if (on)
            listener->contributorTicked (name);
        else
            listener->contributorUnticked (name);
    }
}
