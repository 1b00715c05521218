#pragma once

/** A page of the Options dialog. Its edits take effect when it is applied: when the user
    leaves its tab, presses "Apply" or "OK". */
class IOptionsTab
{
public:
    virtual ~IOptionsTab() = default;

    /** Applies the page's edits; false when it refused them, after telling the user why, with
        its controls left as they are. A page whose controls are not built yet (never shown)
        changes nothing and answers true. */
    virtual bool apply() = 0;
};
