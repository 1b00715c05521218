#pragma once

// What one emulated 10EaZy meter says: its USB strings, the words of its EEPROM user area and
// the raw stream of a steady tone. Shared by the in-process driver tests and the stand-in
// libftdi1 that the real program loads, so that both emulate one and the same meter. Plain
// C++ without the framework: the stand-in library is loaded into the program beside it.

#include <array>
#include <cmath>
#include <cstdint>

namespace vantor::test::tenEaZy
{
constexpr int vendorId = 0x0403;
constexpr int standardProductId = 0x8081;
constexpr int streamRate = 50000;

constexpr const char* manufacturer = "Vantor Test";
constexpr const char* description = "10EaZy";
constexpr const char* serialNumber = "EZ000001";

/** The name the program gives the meter, and its full device name and channel name. */
constexpr const char* meterName = "10EaZy #EZ000001";
constexpr const char* fullDeviceName = "USB: 10EaZy #EZ000001";

/** Calibration words: w stands for 20 log10 (7.5 k / w / 20 uPa) dB with k = 100000,
    so 37500 is 120 dB at full scale. */
constexpr std::uint16_t calibrationWord = 37500;

/** The factory and user calibration words, big-endian, then two free bytes. */
inline std::array<std::uint8_t, 6> userAreaWithWords (std::uint16_t factoryWord, std::uint16_t userWord)
{
    return { (std::uint8_t) (factoryWord >> 8), (std::uint8_t) factoryWord,
             (std::uint8_t) (userWord >> 8), (std::uint8_t) userWord, 0xAB, 0xCD };
}

/** The level in dB SPL of a calibration word for the standard meter. */
inline double levelOfWord (std::uint16_t word)
{
    return 20.0 * std::log10 (1.5 * 5.0 * 100000.0 / word / 0.00002);
}

/** The stream's tone: 1 kHz (50 samples a period at 50 kHz), amplitude in words around 32768. */
constexpr double toneFrequency = 1000.0;
constexpr double toneAmplitudeWords = 8261.0;

/** Raw word n of a tone of that amplitude (as a fraction of full scale after conversion:
    a word w converts to (w / 32768 - 1) / 1.5). */
inline std::uint16_t toneWord (std::int64_t n, double amplitude, double frequency = toneFrequency)
{
    constexpr double twoPi = 6.283185307179586476925;
    const auto x = amplitude * std::sin (twoPi * frequency * (double) (n % streamRate) / streamRate);
    return (std::uint16_t) std::lround (32768.0 * (1.0 + 1.5 * x));
}

/** The emulated meter's tone as a fraction of full scale. */
constexpr double toneAmplitude = toneAmplitudeWords / 32768.0 / 1.5;

/** The sound level that meter shows with its calibration: the tone's RMS below full scale plus
    the calibration level (a weighting passes 1 kHz unchanged). */
inline double expectedToneLevel()
{
    return levelOfWord (calibrationWord) + 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0));
}
}
