/*
 * Builds the world the settings page tests share. SetUp brings up two scripted devices, un-ignores
 * them and fills two tabs with measurements whose names, FFT sizes and channels the tests rely on.
 * A test then calls showPage, which creates a page for a member of "Room", connects it to the
 * counting host and puts every page made so far into a fresh window with a fresh driver. The input
 * helpers go through that driver, so showPage has to come before any of them.
 */
#pragma once

// A measurement's settings pages in real top-level windows over a tab of spectra, transfer
// functions and their averages on scripted devices, with a host that reloads the page when
// told, as the "Measurement Config" page does.

#include "DialogFixture.h"
#include "SettingsPagesWindow.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "traces/WeightingCurveLibrary.h"
#include "ui/configurator/CConfigSpectrum.h"

namespace vantor::test
{
class SettingsPageTest : public ConfigDialogTest
{
protected:
    void SetUp() override
    {
        ConfigDialogTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the devices are touched.
        if (IsSkipped())
            return;
        scan ({ deviceWithInputs ("Quad", 4), deviceWithInputs ("Mono", 1) });
        manager().init();
        for (const auto* name : { "Quad", "Mono" })
            manager().findSourceByName (name)->setIgnored (false);
        ASSERT_NE (manager().createGroup ("Vantor", "Room", {}), nullptr);
        ASSERT_NE (manager().createGroup ("Vantor", "Stage", {}), nullptr);
        live ("Room", CMeasurement::spectrum, "Kick", 16384, "In 1");
        live ("Room", CMeasurement::spectrum, "Snare", 16384, "In 2");
        // The one spectrum in "Room" at 8192; an average that already holds a 16384 contributor
        // refuses it.
        live ("Room", CMeasurement::spectrum, "Hat", 8192, "In 3");
        live ("Room", CMeasurement::transferFunction, "Main", 16384, "In 4");
        // A namesake of the "Kick" in "Room", for the tests of what reaches both and what reaches
        // one.
        live ("Stage", CMeasurement::spectrum, "Kick", 16384, "In 1");
        ASSERT_TRUE (manager().createLiveAverage (CMeasurement::spectrum, "Room", "Drums"));
    }

    void TearDown() override
    {
        // The window refers to the pages by plain pointers, so it goes first; the pages go while
        // the host they report to still exists.
        window.reset();
        pages.clear();
        // The weighting lists made the library.
        WeightingCurveLibrary::setInstance (nullptr);
        ConfigDialogTest::TearDown();
    }

    void live (const juce::String& tab, int kind, const juce::String& name, int fftSize, const juce::String& channel)
    {
        ASSERT_TRUE (manager().createMeasurement (tab, kind, fftSize, name, "Quad", channel,
                                                  kind == CMeasurement::transferFunction ? "Quad" : "",
                                                  kind == CMeasurement::transferFunction ? "In 1" : ""));
    }

    MeasurementGroup& tab (const juce::String& name = "Room") { return *manager().findGroupByName (name); }
    CMeasurement& member (const juce::String& name, const juce::String& tabName = "Room") { return *tab (tabName).findMeasurementByName (name); }
    // The name must belong to a live measurement of that tab, as the cast result is dereferenced
    // at once; after a rename only the new name works.
    CMeasurementLive& liveMember (const juce::String& name, const juce::String& tabName = "Room")
    {
        return *dynamic_cast<CMeasurementLive*> (&member (name, tabName));
    }
    CMeasurementAvg& average (const juce::String& name) { return *dynamic_cast<CMeasurementAvg*> (&member (name)); }
    juce::String idOf (const juce::String& name, const juce::String& tabName = "Room") { return member (name, tabName).getId(); }

    /** The pages of those members of "Room", shown side by side in a new window. */
    template <typename Page>
    Page& showPage (const juce::String& name)
    {
        pages.push_back (std::make_unique<Page> ("Room", idOf (name)));
        auto& page = *dynamic_cast<Page*> (pages.back().get());
        page.setSettingsListener (&host);
        std::vector<juce::Component*> shown;
        for (auto& p : pages)
            shown.push_back (p.get());
        // The drivers go before the window they were made for. Pages shown earlier stay alive in
        // the vector, so references to them remain valid, but a driver kept from before this call
        // does not.
        drivers.clear();
        window.reset();
        window = std::make_unique<SettingsPagesWindow> (shown);
        driver = &drive (*window);
        return page;
    }

    template <typename Type = juce::Component>
    Type* control (juce::Component& page, const juce::String& name) { return findNamed<Type> (page, name); }

    bool typeInto (juce::TextEditor& editor, const juce::String& text, const juce::String& keys)
    {
        return SettingsPagesInput::typeInto (*driver, editor, text, keys);
    }
    bool clickToggle (juce::Button& toggle, bool expected) { return SettingsPagesInput::clickToggle (*driver, toggle, expected); }
    bool moveSelection (juce::ComboBox& box, const juce::String& keys, const std::function<bool()>& effect)
    {
        return SettingsPagesInput::moveSelection (*driver, box, keys, effect);
    }

    /** "text|text (off)|...": the items, disabled ones marked. */
    static juce::String itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;
        // The text is asked for by index but the enabled state by item id, hence the step through
        // getItemId.
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + (box.isItemEnabled (box.getItemId (i)) ? "" : " (off)"));
        return texts.joinIntoString ("|");
    }

    std::vector<std::unique_ptr<MeasurementSettingsPage>> pages;
    std::unique_ptr<SettingsPagesWindow> window;
    XDriver* driver = nullptr;
    ReloadingHost host;
};
}
