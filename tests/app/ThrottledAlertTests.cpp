#include "app/CThrottledAlert.h"
#include "app/Localiser.h"

#include "CountingPresenter.h"
#include "TestSupport.h"

TEST (ThrottledAlert, TheSameTextWithinASecondOfTheLastShownIsDroppedWhateverOthersShow)
{
    juce::int64 now = 1'000'000;
    juce::StringArray shown;
    auto* localiser = new Localiser();
    // The localiser's own repeat rule sees a time far apart for every alert, so that only
    // the alert's rule is at work here.
    juce::int64 localiserTime = 0;
    localiser->setClock ([&] { return localiserTime += 10'000; });
    localiser->setPresenter (std::make_unique<vantor::test::CountingPresenter> (shown));
    Localiser::setInstance (localiser);

    CThrottledAlert alert ([&] { return now; });
    CThrottledAlert other ([&] { return now; });
    struct Step { juce::int64 atMs; CThrottledAlert* by; const char* text; bool expectShown; };
    const Step steps[] {
        { 0, &alert, "A", true },   { 500, &alert, "A", false }, { 1000, &alert, "A", false },
        { 1001, &alert, "A", true }, { 1100, &other, "A", true },  // another call site has its own rule
        { 1200, &alert, "B", true }, { 1300, &alert, "A", true },  // the last one shown was B
        { 1400, &alert, "", false },
    };
    for (const auto& step : steps)
    {
        now = 1'000'000 + step.atMs;
        const auto before = shown.size();
        EXPECT_EQ (step.by->show (step.text), step.expectShown) << step.atMs;
        EXPECT_EQ (shown.size(), before + (step.expectShown ? 1 : 0)) << step.atMs;
    }

    // A key shows its localised text, here the default without a file.
    now += 5000;
    EXPECT_TRUE (alert.showKey ("FailedSaveFile"));
    EXPECT_EQ (shown[shown.size() - 1], Localiser::alertDefault);
    Localiser::setInstance (nullptr);
}
