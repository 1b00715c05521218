#pragma once

#include "ui/spl/SPLHistoryContentComponent.h"

namespace SPLHistory
{
/** The "SPL History" window: its content, sized within the display that holds it and never
    below what the content needs (taller with two graphs). Message thread. */
class Window : public IWindow,
               private ContentComponent::Listener
{
public:
    Window (IWindow::Listener& listener, ISPLEngine& engine);
    ~Window() override;

    std::unique_ptr<juce::XmlElement> createXml() override;
    void restoreFromXml (const juce::XmlElement* element) override;
    void setModel (IDataModel* model) override { content.setModel (model); }
    void setIconFactory (IIconFactory* factory) override { content.setIconFactory (factory); }

    ContentComponent& getContent() { return content; }

    void closeButtonPressed() override;
    void moved() override;
    void visibilityChanged() override;
    void focusGained (FocusChangeType cause) override;

    /** The factory the controller uses: a window on the engine (none without an engine). */
    static std::unique_ptr<IWindow> create (IWindow::Listener& listener, ISPLEngine* engine);

private:
    void layoutChanged() override;
    void fitToDisplay();

    IWindow::Listener& windowListener;
    ContentComponent content;
    juce::ComponentBoundsConstrainer constrainer;
};
}
