#pragma once

// The Options dialog as the application opens it, in a real window on the test display, over
// a fresh data folder, the colour schemes, an API server that is not started, the application
// model with its graph options, and alerts recorded instead of shown.

#include "TestSupport.h"
#include "XDriver.h"

#include "api/CAPIMgr.h"
#include "app/AppModel.h"
#include "app/ColorSchemeController.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "commands/ZoomPresets.h"
#include "ui/options/COptions.h"
#include "ui/options/AnalysisSettingsLink.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/GraphOptionsModel.h"

namespace vantor::test
{
/** Notes the text of every alert; a non-blocking one counts as dismissed at once. */
class RecordingPresenter : public Localiser::Presenter
{
public:
    explicit RecordingPresenter (juce::StringArray& texts) : alerts (texts) {}
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        alerts.add (text);
        if (onClosed)
            juce::MessageManager::callAsync (onClosed);
    }
    bool askYesNo (const juce::String&) override { return false; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> onAnswer) override { onAnswer (false); }

private:
    juce::StringArray& alerts;
};

/** Counts the presses and releases of the mouse button over a component. */
struct ClickCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};

class OptionsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        unloadZoomPresets();
        appModel.addChildModel (graphOptions = new GraphOptionsModel());
        Localiser::setInstance (new Localiser());
        const auto texts = home.getHome().getChildFile ("localization.xml");
        juce::String strings;
        for (const auto& key : { "InvalidZoomRange", "InvalidRTARange", "InvalidSpectroRange", "InvalidMagThreshold",
                                 "InvalidMagRange", "InvalidUnwrappedPhaseRange", "InvalidIRFreqDBRange", "InvalidIRSpectroFFT",
                                 "InvalidIRSpectroRange", "InvalidDelayTrackSensitivity", "InvalidDelayTrackTether" })
            strings << "<" << key << ">" << alertText (key) << "</" << key << ">";
        texts.replaceWithText ("<Localization><Strings>" + strings + "</Strings></Localization>");
        Localiser::getInstance()->loadFile (texts);
        Localiser::getInstance()->setPresenter (std::make_unique<RecordingPresenter> (alerts));
    }

    void TearDown() override
    {
        driver.reset();
        if (window != nullptr)
            delete window.getComponent();
        runMessageLoopFor (50);
        unloadZoomPresets();
        Localiser::setInstance (new Localiser());
        ConfigStore::deleteInstance();
    }

    /** The text the test's localisation file gives an alert key. */
    static juce::String alertText (const juce::String& key) { return "Alert " + key; }

    /** Opens the dialog on a page and waits until a click reaches it. */
    void open (int pageId, BroadbandMeter::IController* meterController = nullptr, AnalysisSettingsLink* analysisLink = nullptr)
    {
        window = showOptionsDialog (commands, meterController, schemes, api, &appModel, pageId, analysisLink);
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return window->isShowing(); }));
        driver = std::make_unique<XDriver> (*window);
        ASSERT_TRUE (driver->focus());
        // A freshly mapped window can miss the first click: click an empty spot until one arrives.
        ClickCounter counter;
        options().addMouseListener (&counter, false);
        for (int attempt = 0; attempt < 5 && counter.releases == 0; ++attempt)
        {
            ASSERT_TRUE (driver->click (window->getLocalPoint (&options(), juce::Point<int> (300, 560))));
            runMessageLoopUntil ([&] { return counter.releases > 0; }, 1000);
        }
        options().removeMouseListener (&counter);
        ASSERT_GT (counter.releases, 0);
    }

    COptions& options() { return *dynamic_cast<COptions*> (window->getContentComponent()); }
    int currentTab() { return options().getTabs().getCurrentTabIndex(); }
    juce::Component* currentPage() { return options().getTabs().getCurrentContentComponent(); }

    /** A control of the shown page by component name. */
    template <typename T> T* control (const juce::String& name)
    {
        return dynamic_cast<T*> (findChildByName (currentPage(), name));
    }

    /** Clicks a component where a user would (a toggle on its box) and waits until it has seen
        the click; a click that never arrived is sent again. */
    void click (juce::Component& component)
    {
        juce::Component::SafePointer<juce::Component> target (&component);
        const auto point = dynamic_cast<juce::ToggleButton*> (&component) != nullptr
                               ? juce::Point<int> (juce::jmin (12, component.getWidth() / 2), component.getHeight() / 2)
                               : component.getLocalBounds().getCentre();
        ClickCounter counter;
        component.addMouseListener (&counter, false);
        for (int attempt = 0; attempt < 3 && counter.presses == 0 && target != nullptr; ++attempt)
        {
            ASSERT_TRUE (driver->click (window->getLocalPoint (target.getComponent(), point)));
            runMessageLoopUntil ([&] { return counter.presses > 0 || target == nullptr; }, 8000);
        }
        EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.releases > 0 || target == nullptr; }));
        if (target != nullptr)
            target->removeMouseListener (&counter);
        runMessageLoopFor (30);
    }

    void clickTab (int index) { click (*options().getTabs().getTabbedButtonBar().getTabButton (index)); }
    void clickButton (const juce::String& name) { click (*findChildByName (&options(), name)); }

    /** Clicks into the editor, selects its text and types the new text (no Return). */
    void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        click (editor);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor.hasKeyboardFocus (true); }));
        ASSERT_TRUE (driver->key ("ctrl+a"));
        if (text.isEmpty())
            ASSERT_TRUE (driver->key ("BackSpace"));
        else
            ASSERT_TRUE (driver->type (text));
        runMessageLoopUntil ([&] { return editor.getText() == text; }, 3000);
    }

    /** A page made and laid out off screen, as the dialog's tab would (the controls are built). */
    template <typename Page> static std::unique_ptr<Page> buildPage (AnalysisSettingsLink& analysisLink)
    {
        auto page = std::make_unique<Page> (analysisLink);
        page->setSize (563, 516);
        return page;
    }

    /** A control of a page by component name. */
    template <typename T> static T& childOf (juce::Component& page, const juce::String& name)
    {
        auto* found = dynamic_cast<T*> (findChildByName (&page, name));
        if (found == nullptr)
            throw std::runtime_error (("no control " + name).toStdString());
        return *found;
    }

    static juce::String textOf (juce::Component& page, const juce::String& name)
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (findChildByName (&page, name)))
            return editor->getText();
        if (auto* label = dynamic_cast<juce::Label*> (findChildByName (&page, name)))
            return label->getText();
        if (auto* combo = dynamic_cast<juce::ComboBox*> (findChildByName (&page, name)))
            return combo->getText();
        return "(missing " + name + ")";
    }

    /** Sets an editor's text as typing would, with its change message when told. */
    static void setText (juce::Component& page, const juce::String& editorName, const juce::String& text, bool notify = false)
    {
        childOf<juce::TextEditor> (page, editorName).setText (text, notify);
    }

    /** Stored keys ("A,B" with values "1,2") and the texts of controls ("TxtA,CboB") shown. */
    struct StoredCase { const char* keys; const char* values; const char* controls; const char* shown; };

    /** Each case on a fresh store: its keys stored in the section, the page made, its controls'
        texts (a combo box without selection shows none) compared. */
    template <typename Page> static void expectShown (AnalysisSettingsLink& analysisLink, const juce::String& section,
                                                      std::initializer_list<StoredCase> cases)
    {
        for (const auto& c : cases)
        {
            ConfigStore::deleteInstance();
            const auto keys = juce::StringArray::fromTokens (c.keys, ",", {});
            const auto values = juce::StringArray::fromTokens (c.values, ",", {});
            for (int i = 0; i < keys.size(); ++i)
                store (section, keys[i], values[i]);
            auto shown = buildPage<Page> (analysisLink);
            juce::StringArray texts;
            for (const auto& name : juce::StringArray::fromTokens (c.controls, ",", {}))
                texts.add (textOf (*shown, name));
            EXPECT_EQ (texts.joinIntoString (","), c.shown) << c.keys << " = " << c.values;
        }
    }

    static void store (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        ConfigStore::getInstance()->setValue ({ section }, key, value);
    }

    juce::Image screenshot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }

    static juce::String stored (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        ConfigStore::getInstance()->getValue ({ section }, key, value, "(absent)");
        return value;
    }

    ScopedFreshHome home;
    juce::ApplicationCommandManager commands;
    juce::LookAndFeel_V4 lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    CAPIMgr api { nullptr };
    AppModel appModel;
    GraphOptionsModel* graphOptions = nullptr;
    juce::StringArray alerts;
    juce::Component::SafePointer<juce::DialogWindow> window;
    std::unique_ptr<XDriver> driver;
};
}
