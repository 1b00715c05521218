// Analysis settings changed while measurements run on a scripted device: each reaches the
// running math module, and the module goes on producing data with it.

#include "StartStopFixture.h"

#include "engine/CMathModuleResponse.h"
#include "engine/CMathModuleSpectrum.h"
#include "dsp/IAverage.h"
#include "dsp/IBanding.h"

using namespace vantor::test;

TEST_F (StartStopTest, AnalysisSettingsReachRunningModules)
{
    scan ({ device ("Desk", 3) });
    addSource ("Desk", 3);
    const auto spectrumId = addMeasurement (0, "Spectrum", "Desk", "In 1");
    const auto responseId = addMeasurement (1, "TF", "Desk", "In 2", "Desk", "In 3", 4096);
    ASSERT_EQ (manager().startMeasurement (spectrumId), "");
    ASSERT_EQ (manager().startMeasurement (responseId), "");
    auto* spectrumModule = dynamic_cast<CMathModuleSpectrum*> (live (spectrumId).getMathModule());
    auto* responseModule = dynamic_cast<CMathModuleResponse*> (live (responseId).getMathModule());
    ASSERT_NE (spectrumModule, nullptr);
    ASSERT_NE (responseModule, nullptr);
    ASSERT_TRUE (spectrumModule->isRunning() && responseModule->isRunning());

    // Spectrum: its own FFT size, the family's averaging and window; a banding forces Hann.
    EXPECT_TRUE (manager().setFFTSize (2048, spectrumId));
    EXPECT_EQ (spectrumModule->getFFTSize(), 2048);
    const auto four = createAverage (1);
    EXPECT_TRUE (manager().setAveraging (four.get(), "AllSpectrum"));
    EXPECT_EQ (spectrumModule->getAveragingName(), four->getName());
    EXPECT_TRUE (manager().setWindow (3, "AllSpectrum"));
    EXPECT_EQ (spectrumModule->getWindowType(), 3);
    EXPECT_TRUE (manager().setBandingScale (6, createBanding (6)));
    EXPECT_EQ (spectrumModule->getWindowType(), 6);

    // Transfer function: the family's size, threshold, averaging form and live impulse response.
    EXPECT_TRUE (manager().setFFTSize (8192, "AllResponse"));
    EXPECT_EQ (responseModule->getFFTSize(), 8192);
    EXPECT_TRUE (manager().setMagnitudeThreshold (-30.0f));
    EXPECT_EQ (responseModule->getThresholdDb(), -30.0f);
    EXPECT_TRUE (manager().setMagAvgPolar (false, "AllResponse"));
    EXPECT_FALSE (responseModule->isDbMagnitudeAveraging());
    EXPECT_TRUE (manager().setLiveIREnabled (true));
    EXPECT_TRUE (responseModule->isLiveIREnabled());
    EXPECT_TRUE (manager().setLiveIRAveraging (5));
    EXPECT_EQ (responseModule->getLiveIRAveraging(), 5);
    EXPECT_TRUE (manager().setDelay (1.5f, responseId));
    EXPECT_EQ (responseModule->getDelay(), 1.5f);

    EXPECT_TRUE (manager().resetAverages (responseId));
    EXPECT_TRUE (manager().resetAverages ("AllSessions"));
    EXPECT_TRUE (spectrumModule->isRunning() && responseModule->isRunning());

    // The running spectrum analyses the device's blocks at the size it was given.
    auto* driver = type().findDevice ("Desk");
    ASSERT_NE (driver, nullptr);
    std::vector<std::vector<float>> block (3, std::vector<float> (512));
    for (auto& channel : block)
        for (int i = 0; i < 512; ++i)
            channel[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
    std::shared_ptr<CDataSetSpectrum> dataSet;
    for (int attempt = 0; attempt < 400 && (dataSet == nullptr || dataSet->fftSize != 2048); ++attempt)
    {
        driver->deliver (block, 512);
        juce::Thread::sleep (5);
        dataSet = spectrumModule->getDataSet();
    }
    ASSERT_NE (dataSet, nullptr);
    EXPECT_EQ (dataSet->fftSize, 2048);

    manager().stopAllMeasurements();
}

// The live view switches the live impulse on when it shows its plot, mostly before the user
// starts a transfer function: the module made at the start must have it on from its first frame.
TEST_F (StartStopTest, TheLiveImpulseSwitchReachesTransferFunctionsStartedAfterIt)
{
    scan ({ device ("Desk", 3) });
    addSource ("Desk", 3);
    const auto responseId = addMeasurement (1, "TF", "Desk", "In 2", "Desk", "In 3", 16384);
    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        EXPECT_TRUE (manager().setLiveIREnabled (on));
        ASSERT_EQ (manager().startMeasurement (responseId), "");
        auto* responseModule = dynamic_cast<CMathModuleResponse*> (live (responseId).getMathModule());
        ASSERT_NE (responseModule, nullptr);
        EXPECT_EQ (responseModule->isLiveIREnabled(), on);
        manager().stopMeasurement (responseId);
    }
}
