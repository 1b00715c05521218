// The contents of the three updater windows: texts, layout, the notes box and the buttons.

#include "app/ProbeComponent.h"
#include "app/ProgressComponent.h"
#include "app/ReleaseNotesComponent.h"

#include "TestSupport.h"

namespace
{
// Builds the three updater components without their windows and checks texts, bounds and what each
// button reports. One log implements all three listener interfaces and records each call by name,
// so a wrong or doubled call shows up as a different list. expectLayout finds a child by its text,
// compares its bounds, clicks it if asked and runs the message loop until the log has an entry.
// Each test declares the log before the component that reports to it, so the log outlives the
// component.
struct ButtonLog : ProbeComponent::Listener, ReleaseNotesComponent::Listener, ProgressComponent::Listener
{
    void probeCancelled() override { calls.add ("probeCancelled"); }
    void releaseNotesCancelled() override { calls.add ("releaseNotesCancelled"); }
    void updateNowClicked() override { calls.add ("updateNowClicked"); }
    void downloadCancelled() override { calls.add ("downloadCancelled"); }
    juce::StringArray calls;
};

// Looks at direct children only and returns the first button or label with exactly this text, or
// nullptr.
juce::Component* childWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return child;
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return child;
    }
    return nullptr;
}

// Returns the first direct child of the type, or nullptr; enough here because each component is
// searched for a type it is expected to hold once.
template <typename Type>
Type* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;
    return nullptr;
}

struct Placement
{
    const char* text;
    juce::Rectangle<int> bounds;
    const char* buttonCall;   // what clicking it tells the listener; nullptr for a label
};

// A missing child ends this function only, not the test that called it; the test is still marked
// as failed.
void expectLayout (juce::Component& content, ButtonLog& log, std::initializer_list<Placement> placements)
{
    for (const auto& placement : placements)
    {
        SCOPED_TRACE (placement.text);
        auto* child = childWithText (content, placement.text);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), placement.bounds);
        if (placement.buttonCall != nullptr)
        {
            // Emptied before each click so that the comparison below covers this click alone.
            log.calls.clear();
            // triggerClick only posts the click, so the listener hears of it once the message loop
            // runs. A placement with a buttonCall must name a button, as the cast is not checked.
            dynamic_cast<juce::Button*> (child)->triggerClick();
            EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! log.calls.isEmpty(); }));
            EXPECT_EQ (log.calls, juce::StringArray (placement.buttonCall));
        }
    }
}

TEST (UpdaterComponents, ProbeShowsCheckingAndCancel)
{
    ButtonLog log;
    ProbeComponent probe (log);
    EXPECT_EQ (probe.getBounds(), juce::Rectangle<int> (0, 0, 250, 50));
    // With a margin of 10, Cancel starts at 250 - 10 - 50 = 190 and the label is 250 - 20 = 230
    // wide.
    expectLayout (probe, log, { { "Checking for updates...", { 10, 10, 230, 20 }, nullptr },
                                { "Cancel", { 190, 20, 50, 20 }, "probeCancelled" } });
}

TEST (UpdaterComponents, ReleaseNotesLayoutFollowsTheSize)
{
    ButtonLog log;
    ReleaseNotesComponent notes (log);
    EXPECT_EQ (notes.getBounds(), juce::Rectangle<int> (0, 0, 600, 590));
    // The buttons are placed from the right and bottom edges: 600 - 10 - 75 = 515, then 515 - 10 -
    // 75 = 430, and 590 - 10 - 20 = 560 down.
    expectLayout (notes, log, { { "A new version is available!", { 10, 10, 580, 20 }, nullptr },
                                { "Update Now", { 515, 560, 75, 20 }, "updateNowClicked" },
                                { "Cancel", { 430, 560, 75, 20 }, "releaseNotesCancelled" } });

    notes.setSize (300, 200);
    notes.setHeadline ("Vantor 8.2.3.0 is now available (you have 8.2.2.1).");
    // The headline is found by its new text. The buttons have no call here because their clicks
    // were checked above; only their move counts, for example 300 - 10 - 75 = 215.
    expectLayout (notes, log, { { "Vantor 8.2.3.0 is now available (you have 8.2.2.1).", { 10, 10, 280, 20 }, nullptr },
                                { "Update Now", { 215, 170, 75, 20 }, nullptr },
                                { "Cancel", { 130, 170, 75, 20 }, nullptr } });
    auto* box = childOfType<juce::TextEditor> (notes);
    ASSERT_NE (box, nullptr);
    // The box takes the space between headline and buttons: from 40 to 160, which leaves 10 above
    // the buttons at 170.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (10, 40, 280, 120));
}

TEST (UpdaterComponents, NotesBoxIsReadOnlyMultiLineVerdanaWithoutCaret)
{
    ButtonLog log;
    ReleaseNotesComponent notes (log);
    notes.setReleaseNotes ("8.2.3.0\n\nFaster start\n\n");

    auto* box = childOfType<juce::TextEditor> (notes);
    ASSERT_NE (box, nullptr);
    // The text must come back unchanged, including the empty line at its end.
    EXPECT_EQ (box->getText(), "8.2.3.0\n\nFaster start\n\n");
    EXPECT_TRUE (box->isMultiLine());
    EXPECT_TRUE (box->isReadOnly());
    EXPECT_FALSE (box->isCaretVisible());
    EXPECT_EQ (box->getFont().getTypefaceName(), "Verdana");
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 12.0f);
}

TEST (UpdaterComponents, ProgressBarFollowsTheFractionIncludingUnknownLength)
{
    ButtonLog log;
    // The component watches this variable rather than a copy, as the writes below must reach it,
    // so it is declared first and outlives the component.
    std::atomic<double> fraction { 0.0 };
    ProgressComponent progress (log, fraction);
    EXPECT_EQ (progress.getBounds(), juce::Rectangle<int> (0, 0, 450, 150));
    expectLayout (progress, log, { { "Cancel", { 390, 120, 50, 20 }, "downloadCancelled" } });

    auto* bar = childOfType<juce::ProgressBar> (progress);
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (10, 62, 430, 25));

    // -1.0 stands for a download of unknown length and must arrive unclamped. All three values are
    // exact in binary, so comparing with == is sound.
    for (const double value : { 0.25, 1.0, -1.0 })
    {
        fraction = value;
        // The component picks up the new value while the message loop runs, so the test waits for
        // it instead of reading at once.
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return progress.getShownFraction() == value; })) << value;
    }
}
}
