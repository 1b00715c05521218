#include "ui/widgets/OpenFileChooser.h"

#include <memory>

namespace
{
OpenFileChooser::Chooser& replacementChooser()
{
    static OpenFileChooser::Chooser chooser;
    return chooser;
}


/** The framework's chooser must outlive its callback. One still open when the program ends
    goes with the framework's other windows at shutdown: among the statics after it, its
    window would be torn down with the framework already gone. */
struct LastChooser : juce::DeletedAtShutdown
{
    ~LastChooser() override { clearSingletonInstance(); }

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LastChooser)
};
}

JUCE_IMPLEMENT_SINGLETON (LastChooser)

namespace
{
std::unique_ptr<juce::FileChooser>& lastChooser()
{
    return LastChooser::getInstance()->chooser;
}
}

void OpenFileChooser::chooseFile (const juce::String& title, const juce::File& start,
                                  const juce::String& patterns, OnChosen onChosen)
{
    if (replacementChooser())
    {
        replacementChooser() (title, start, patterns, std::move (onChosen));
        return;
    }

    auto& chooser = lastChooser();
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, false);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
                          {
                              if (onChosen)
                                  onChosen (finished.getResult());
                              // Deleted once its own call has returned, not at exit.
                              juce::MessageManager::callAsync ([] { lastChooser().reset(); });
                          });
}

void OpenFileChooser::setChooser (Chooser replacement)
{
    replacementChooser() = std::move (replacement);
}

juce::Array<juce::File> OpenFileChooser::chooseFilesNow (const juce::String& title, const juce::File& start,
                                                        const juce::String& patterns)
{
    juce::FileChooser chooser (title, start, patterns, false);
    if (! chooser.browseForMultipleFilesToOpen())
        return {};
    return chooser.getResults();
}

juce::File OpenFileChooser::chooseSaveFileNow (const juce::String& title, const juce::File& start,
                                               const juce::String& patterns)
{
    juce::FileChooser chooser (title, start, patterns, false);
    if (! chooser.browseForFileToSave (true))
        return {};
    return chooser.getResult();
}
