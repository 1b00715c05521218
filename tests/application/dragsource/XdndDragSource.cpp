// Another program on the desktop that drags files, as a file manager does: its window, titled
// "Drag Source", starts an XDND drag of the files named on its command line when the mouse is
// dragged in it. It ends when the drag has ended, or after a minute.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
// Not a framework application: Xlib's default error handler would end the program at the
// framework's harmless property with atom 0 on a fresh display (see the tests' main).
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

class DragSource : public juce::Component
{
public:
    explicit DragSource (juce::StringArray filesToDrag) : files (std::move (filesToDrag)) { setSize (200, 200); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslateblue); }

    void mouseDrag (const juce::MouseEvent&) override
    {
        if (std::exchange (dragging, true))
            return;
        juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this, [this] { finished = true; });
    }

    bool finished = false;

private:
    juce::StringArray files;
    bool dragging = false;
};
}

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray files;
    for (int i = 1; i < argc; ++i)
        files.add (argv[i]);

    DragSource source (files);   // gone before the framework
    source.setName ("Drag Source");
    source.setTopLeftPosition (20, 20);
    source.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    source.setVisible (true);

    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! source.finished && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The drop's target asks for the files after the drop: answer it before going.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    return source.finished ? 0 : 1;
}
