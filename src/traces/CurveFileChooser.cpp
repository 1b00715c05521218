/*
 * Opens an asynchronous file chooser and hands the picked files to a callback. The running chooser
 * lives in a static pointer because it must outlast chooseFiles(). Its completion handler calls
 * onChosen first and posts the deletion to the message queue.
 */
#include "traces/CurveFileChooser.h"

#include <memory>

namespace CurveFileChooser
{
namespace
{
std::unique_ptr<juce::FileChooser>& runningChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}
}

juce::String patternsIgnoringCase (const juce::String& patterns)
{
    juce::String result;
    for (auto c : patterns)
    {
        const auto lower = juce::CharacterFunctions::toLowerCase (c);
        const auto upper = juce::CharacterFunctions::toUpperCase (c);
        // Digits, dots, stars and semicolons have no case and pass unchanged, so "*.txt" becomes
        // "*.[tT][xX][tT]".
        if (lower == upper)
            result << juce::String::charToString (c);
        else
            result << "[" << juce::String::charToString (lower) << juce::String::charToString (upper) << "]";
    }
    return result;
}

void chooseFiles (const juce::String& title, const juce::File& start, const juce::String& patterns, bool several,
                  std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    const bool native = juce::FileChooser::isPlatformDialogAvailable();
    auto& chooser = runningChooser();
    // Assigning destroys a chooser still held from an earlier call. Only the platform dialog gets
    // the bracketed patterns.
    chooser = std::make_unique<juce::FileChooser> (title, start, native ? patternsIgnoringCase (patterns) : patterns, native);
    auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    if (several)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
    {
        juce::Array<juce::File> chosen;
        // Empty File entries are dropped, so a cancelled dialog reaches onChosen as an empty
        // array.
        for (const auto& file : finished.getResults())
            if (file != juce::File())
                chosen.add (file);
        if (onChosen)
            onChosen (chosen);
        // Deleted once its own call has returned.
        juce::MessageManager::callAsync ([] { runningChooser().reset(); });
    });
}
}
