#pragma once

#include "audio/ICalibratedDevice.h"
#include "audio/INoiseFloor.h"
#include "audio/TenEaZyAudioIODeviceType.h"

#include <atomic>
#include <vector>

/** One 10EaZy sound-level meter as a one-channel, 48 kHz, 16-bit input device.

    The meter streams unsigned 16-bit words at 50 kHz once it is sent "*RUN" ("ZZZZ" stops
    it). The reader thread ("10EaZy Thread") converts them to floats, removes DC and
    sub-audio content with a 10 Hz high-pass, resamples to 48 kHz and hands blocks of the
    buffer size to the device callback. The EEPROM user area holds the factory (bytes 0-1)
    and user (bytes 2-3) calibration words, big-endian; a word w stands for the level
    20 log10 (1.5 / (w / k / 5) / 20 uPa) dB with k = 100000 (10000 for the low-noise meter).

    Reads that fail four times within 2 s end the reader, empty the meter list and make the
    type rescan 500 ms later, so that an unplugged meter disappears from the device manager.
    open/close/start/stop/setCalibrationLevel come from control threads, one at a time. */
class TenEaZyAudioIODevice : public ICalibratedDevice,
                             public INoiseFloor,
                             public juce::AudioSource,
                             private juce::Thread
{
public:
    static constexpr int streamRate = 50000;
    static constexpr int deviceRate = 48000;
    static constexpr int userAreaBytes = 6;
    static constexpr int errorWindowMs = 2000;
    static constexpr int errorsToRescan = 4;

    TenEaZyAudioIODevice (const juce::String& name,
                          juce::WeakReference<TenEaZyAudioIODeviceType> type,
                          std::shared_ptr<TenEaZyMeterList> meters,
                          TenEaZyAudioIODeviceType::Clock clock);
    ~TenEaZyAudioIODevice() override;

    // The framework's device operations.
    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    bool hasControlPanel() const override;

    // Calibration and noise floor.
    float getCalibrationLevel() override;
    float getFactoryCalibrationLevel() override;

    /** Writes the calibration word of that level to the meter's EEPROM while the meter is
        open. A level whose word would fall outside 1..65535 is refused and nothing is
        written. The level read at open stays until the next open. */
    void setCalibrationLevel (float levelDb) override;
    float getNoiseFloor() override;

    /** The level of a calibration word for scale divisor k; 0 (no level) for the word 0. */
    static float levelOfWord (unsigned int word, float scaleDivisor);

    /** The float sample of a raw stream word: (w / 32768 - 1) / 1.5. */
    static float sampleOfWord (unsigned int word) noexcept { return ((float) word / 32768.0f - 1.0f) / 1.5f; }

    // The raw sample source at the head of the reader chain (reader thread). Preparing it
    // starts the stream ("*RUN"), releasing it stops the stream ("ZZZZ"). A read delivers
    // the samples received; what a short or failed read did not deliver is silence.
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

private:
    void run() override;

    void sendCommand (const char* command);
    void countReadError();

    const juce::WeakReference<TenEaZyAudioIODeviceType> deviceType;
    const std::shared_ptr<TenEaZyMeterList> meters;
    D2xxDriver& driver;
    const TenEaZyAudioIODeviceType::Clock clock;

    std::atomic<D2xxDriver::Handle> handle { nullptr };
    int bufferSize = 2048;
    int sampleRate = deviceRate;
    float scaleDivisor = 100000.0f;
    float calibrationLevel = 0.0f;
    float factoryCalibrationLevel = 0.0f;
    float noiseFloor = 70.0f;
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::vector<std::uint8_t> rawBytes;   // the stream as read: little-endian words
    int errorCount = 0;
    juce::int64 errorWindowStart = 0;

    JUCE_DECLARE_NON_COPYABLE (TenEaZyAudioIODevice)
};
