#pragma once

#include "ui/widgets/ComboBoxEx.h"

#include <optional>
#include <vector>

/** A combo box whose items each carry a value: item id = value index + 1. */
template <typename Value>
class ComboBoxWithItemValue : public ComboBoxEx
{
public:
    using ComboBoxEx::ComboBoxEx;

    /** Adds the item and its value. */
    void addItemWithValue (const juce::String& text, const Value& value)
    {
        values.push_back (value);
        addItem (text, (int) values.size());
    }

    /** Removes every item and value without notification. */
    void clearItemsAndValues()
    {
        clear (juce::dontSendNotification);
        values.clear();
    }

    /** The selected item's value, or none. */
    std::optional<Value> getSelectedValue() const
    {
        const int id = getSelectedId();
        if (id <= 0 || id > (int) values.size())
            return std::nullopt;
        return values[(size_t) id - 1];
    }

    /** Selects the first item with that value; false when none has it. */
    bool selectValue (const Value& value, juce::NotificationType notification)
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] == value)
            {
                setSelectedId ((int) i + 1, notification);
                return true;
            }
        return false;
    }

private:
    std::vector<Value> values;
};
