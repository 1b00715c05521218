#pragma once

class IWidget;

/** Told when an in-graph widget's value or choice changed; always on the message thread, with
    no widget, plot, view or graph lock held, so a listener may call into any of them. */
class IWidgetListener
{
public:
    virtual ~IWidgetListener() = default;
    virtual void widgetChanged (IWidget* widget) = 0;
};
