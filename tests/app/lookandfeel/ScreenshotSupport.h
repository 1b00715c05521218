#pragma once

// Helpers of the look-and-feel tests: a default look-and-feel for a scope, and screenshots
// saved as artefacts of the build.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor::test
{
/** Makes the look-and-feel the framework's default for as long as it lives, with the
    typeface cache cleared on both ends so fonts resolve through it. */
struct ScopedDefaultLookAndFeel
{
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    ~ScopedDefaultLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

/** Renders the component as it shows on screen and writes it as "<name>.png" into the
    build's artefact folder; the file written, or an invalid File on failure. */
inline juce::File saveScreenshot (juce::Component& component, const juce::String& name, juce::Image& shot)
{
    shot = component.createComponentSnapshot (component.getLocalBounds());
    const auto folder = juce::File (VANTOR_ARTEFACT_DIR);
    if (! folder.createDirectory())
        return {};

    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (shot, out))
        return {};
    return file;
}

/** "Default Dark" gives "default-dark". */
inline juce::String fileStem (const juce::String& schemeName)
{
    return schemeName.toLowerCase().replaceCharacter (' ', '-');
}
}
