#pragma once

// What the program tests of the impulse view share: the stored configuration they start from,
// the framework's file chooser answered with a path, and "All Bands"' report saved and read back.

#include "RunningApp.h"

#include <map>
#include <vector>

namespace vantor::test
{
/** Sets the element's only child of that tag to the text. */
inline void setChild (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
{
    parent.deleteAllChildElementsWithTagName (tag);
    parent.createNewChildElement (tag)->addTextElement (text);
}

/** Sets the child of that tag in the configuration's section (made when missing). */
inline void setSetting (juce::XmlElement& configuration, const juce::String& section, const juce::String& tag, const juce::String& text)
{
    auto* element = configuration.getChildByName (section);
    setChild (element != nullptr ? *element : *configuration.createNewChildElement (section), tag, text);
}

/** The configuration as a user leaves it: a tab "Stage" with the transfer function "Loop" of the
    generator's loopback against itself, and the impulse panel on 64k and 4 averages; the
    document is handed to adjust (when given) before it is written. */
inline bool prepareLoopbackPair (const ScopedFreshHome& home, const std::function<void (juce::XmlElement& configuration)>& adjust = {})
{
    const auto working = home.getDataFolder().getChildFile ("Config/VantorConfig.xml");
    return prepareTabWithGeneratorSpectrum (working, "Stage", "Loop", [&] (juce::XmlElement& configuration) {
        auto* measurement = configuration.getChildByName ("Groups")->getChildByName ("Group-1")
                                ->getChildByName ("Measurements")->getChildByName ("Measurement1");
        setChild (*measurement, "Type", "1");
        setChild (*measurement, "SourceRef", measurement->getChildElementAllSubText ("SourceMea", {}));
        setChild (*measurement, "ChRef", "0");
        setSetting (configuration, "IRAnalysis", "FFT", "65536");
        setSetting (configuration, "IRAnalysis", "Avg", "4");
        if (adjust)
            adjust (configuration);
    });
}

/** Types the path into the framework's chooser of that title ("file:" box), Return (again
    while the chooser stays), until done says so. */
inline bool answerChooser (const juce::String& title, const juce::String& path, const std::function<bool()>& done)
{
    return waitFor ([&] {
        const auto chooser = findWindowTitled (title);
        if (chooser.isNotEmpty())
        {
            XDriver::xdotool ({ "windowfocus", "--sync", chooser });
            clickInWindow (chooser, { 320, 438 });
            XDriver::xdotool ({ "key", "ctrl+a" });
            XDriver::xdotool ({ "type", "--delay", "20", "--", path });
            XDriver::xdotool ({ "key", "Return" });
            juce::Thread::sleep (500);
            if (findWindowTitled (title).isNotEmpty())
                XDriver::xdotool ({ "key", "Return" });
        }
        return waitFor (done, 3000);
    }, 30000);
}

/** Opens the main window's File menu and clicks the item at that height (window pixels) until
    the window of that title shows; its id or empty. */
inline juce::String fileMenuItem (const juce::String& window, int itemY, const juce::String& title)
{
    juce::String found;
    waitFor ([&] {
        XDriver::xdotool ({ "windowfocus", "--sync", window });
        clickInWindow (window, { 21, 32 });
        juce::Thread::sleep (700);
        clickInWindow (window, { 119, itemY });
        return waitFor ([&] { found = findWindowTitled (title); return found.isNotEmpty() && windowIsViewable (found); }, 3000);
    }, 30000);
    return found;
}

/** Clicks "Save" in "All Bands" and answers the chooser with the path (without ".csv"); the
    file written, or an empty file. */
inline juce::File saveReport (const juce::String& allBands, const juce::File& folder, const juce::String& name)
{
    const auto report = folder.getChildFile (name + ".csv");
    if (clickUntilWindow (allBands, { 360, 392 }, "Save").isEmpty()
        || ! answerChooser ("Save", folder.getChildFile (name).getFullPathName(), [&] { return report.existsAsFile(); }))
        return {};
    return report;
}

/** The report's octave rows by band label ("250Hz", "1kHz"): RT60, EDT, D/R, C10, C35, C50, C80. */
inline std::map<juce::String, std::vector<double>> octaveRows (const juce::String& text)
{
    std::map<juce::String, std::vector<double>> rows;
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.startsWith ("Oct\t"))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", {});
            std::vector<double> values;
            for (int i = 2; i < fields.size(); ++i)
                values.push_back (fields[i].getDoubleValue());
            rows[fields[1]] = values;
        }
    return rows;
}
}
