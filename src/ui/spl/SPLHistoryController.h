#pragma once

#include "app/IModeledObject.h"
#include "spl/ISPLEngine.h"
#include "ui/widgets/IIconFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace SPLHistory
{
/** The SPL history window as its controller sees it. */
class IWindow : public juce::DocumentWindow
{
public:
    /** What the window reports to its controller. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The window's close button was pressed. */
        virtual void windowClosed (IWindow*) {}
        virtual void splConfigRequested() {}
    };

    using juce::DocumentWindow::DocumentWindow;

    /** The window's content state ("splHistoryWindow"). */
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;
    /** Null gives the defaults. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    virtual void setModel (IDataModel* model) = 0;
    virtual void setIconFactory (IIconFactory* factory) = 0;
};

/** The application's only handle on the SPL history window. */
class IController : public IModeledObject
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user asked for the SPL configuration from the window. */
        virtual void splConfigRequested() {}
    };

    /** Not owned; an open window gets its key mappings as key listener. */
    virtual void setCommandManager (juce::ApplicationCommandManager* manager) = 0;
    /** Not owned; handed to every window made later. */
    virtual void setIconFactory (IIconFactory* factory) = 0;
    virtual bool isWindowOpen() const = 0;
    /** Makes and shows the window: at its stored place, else centred on the point. */
    virtual void openWindow (const juce::Point<int>& centre) = 0;
    /** Keeps the window's state and deletes it; nothing when closed. */
    virtual void closeWindow() = 0;
    /** A window exists and is the active top-level window. */
    virtual bool isWindowActive() const = 0;
    virtual void bringWindowToFront() = 0;
    virtual juce::String getXmlTag() const = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;
    /** Closes the window and reads the section (null or another tag: the defaults); opens the
        window again when the section says it was open. */
    virtual void restoreFromXml (const juce::XmlElement* element) = 0;
    virtual void setListener (Listener* listener) = 0;
};

/** Creates the window when asked, deletes it when it closes, and keeps its placement and
    content state in between, stored as

        <splHistoryController windowVisible="1" windowState="fs 10 20 800 600"
                              windowReference="0 0 1920 1050"><splHistoryWindow .../></splHistoryController>

    The reference is the user area of the display that held the window's centre when the state
    was taken: when the displays have changed since, the stored placement is fitted to the
    display that now holds its centre.

    The window itself is made by a factory: Window::create unless replaced (tests); without an
    engine none opens. Message thread. */
class Controller : public IController, private IWindow::Listener
{
public:
    using WindowFactory = std::function<std::unique_ptr<IWindow> (IWindow::Listener&, ISPLEngine*)>;
    /** The user area (less task bars) of the display holding a point on the screen. */
    using DisplayAreaLookup = std::function<juce::Rectangle<int> (juce::Point<int>)>;

    explicit Controller (ISPLEngine* engine);
    ~Controller() override;

    void setWindowFactory (WindowFactory factory) { windowFactory = std::move (factory); }
    void setDisplayAreaLookup (DisplayAreaLookup lookup) { displayArea = std::move (lookup); }

    void setCommandManager (juce::ApplicationCommandManager* manager) override { commandManager = manager; }
    void setIconFactory (IIconFactory* factory) override { iconFactory = factory; }
    bool isWindowOpen() const override { return window != nullptr; }
    void openWindow (const juce::Point<int>& centre) override;
    void closeWindow() override;
    bool isWindowActive() const override;
    void bringWindowToFront() override;
    juce::String getXmlTag() const override { return xmlTag; }
    std::unique_ptr<juce::XmlElement> createXml() override;
    void restoreFromXml (const juce::XmlElement* element) override;
    void setListener (IController::Listener* newListener) override { listener = newListener; }

    IWindow* getWindow() const { return window.get(); }
    juce::String getWindowState() const { return windowState; }
    juce::Rectangle<int> getReferenceArea() const { return referenceArea; }

    /** The stored placement fitted to the display now holding its centre (unchanged when that
        display's user area is the reference): too wide takes the area's x and width (and,
        when also too tall, its y and height), only too tall its y and height, fitting both
        ways is centred in the area. "fs " and the window frame that follows on Linux stay. */
    static juce::String fitWindowState (const juce::String& state, juce::Rectangle<int> reference,
                                        const DisplayAreaLookup& displayArea);

    static inline const juce::String xmlTag { "splHistoryController" };

private:
    /** The placement's rectangle (without "fs " and the frame). */
    static juce::Rectangle<int> boundsOf (const juce::String& state);
    void windowClosed (IWindow*) override { closeWindow(); }
    void splConfigRequested() override;
    void captureState();

    ISPLEngine* engine;
    juce::ApplicationCommandManager* commandManager = nullptr;
    IIconFactory* iconFactory = nullptr;
    std::unique_ptr<IWindow> window;
    IController::Listener* listener = nullptr;
    juce::String windowState;
    std::unique_ptr<juce::XmlElement> contentState;
    juce::Rectangle<int> referenceArea;
    WindowFactory windowFactory;
    DisplayAreaLookup displayArea;
};
}
