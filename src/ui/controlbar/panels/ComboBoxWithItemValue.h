#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** A list whose items each carry a value beside their text (a tab's uuid): the item ids are
    1, 2, 3 ... in the order added. */
template <typename Value>
class ComboBoxWithItemValue : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void addItem (const juce::String& text, const Value& value)
    {
        values.push_back (value);
        juce::ComboBox::addItem (text, (int) values.size());
    }

    /** Forgets the values, then clears the items with that notification. */
    void clear (juce::NotificationType notification)
    {
        values.clear();
        juce::ComboBox::clear (notification);
    }

    /** Selects the first item of that value without notification; nothing when none has it. */
    void selectItemByValue (const Value& value)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == value)
            {
                setSelectedId ((int) i + 1, juce::dontSendNotification);
                return;
            }
    }

    /** The selected item's value; none when no item is selected. */
    std::optional<Value> getSelectedValue() const
    {
        const int id = getSelectedId();
        if (id < 1 || id > (int) values.size())
            return std::nullopt;
        return values[(size_t) id - 1];
    }

private:
    std::vector<Value> values;
};
