#include "ApiTraceFiles.h"

#include "app/SafeFiles.h"

juce::File makeFreeTraceFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    if (! vantor::SafeFiles::isPlainFileName (name) || ! vantor::SafeFiles::isPlainFileName (name + extension))
        return {};

    // A bound keeps a folder full of numbered names from holding the connection for ever.
    constexpr int maxNumber = 100000;
    for (int number = 0; number <= maxNumber; ++number)
    {
        const auto candidate = number == 0 ? name : name + "-" + juce::String (number);
        const auto file = vantor::SafeFiles::resolveChildFile (folder, candidate + extension);
        if (file == juce::File())
            return {};
        if (! file.exists())
            return file;
    }
    return {};
}
