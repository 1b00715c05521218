#pragma once

/** The pink filter of the noise generators: white noise through five parallel one-pole
    low-passes plus a direct and a once-delayed path, which tilts its spectrum to -3 dB per
    octave (equal power per octave) across the audio band. The poles are fixed; the gains
    set the output level (the random pink noise and the SMPTE noise use different ones).
    Sample in, sample out: a few multiply-adds, no allocation, no state beyond six values. */
template <typename Sample>
class PinkFilter
{
public:
    struct Gains
    {
        Sample g0, g1, g2, g3, g4, direct, delayed;
    };

    /** The random pink noise's gains (white noise uniform on [-1, 1]). */
    static constexpr Gains randomNoiseGains { (Sample) 0.00516487992970368, (Sample) 0.00687295580662058,
                                              (Sample) 0.0167642786254119, (Sample) 0.0375038667541304,
                                              (Sample) 0.0703294595716384, (Sample) 0.0893126660298709,
                                              (Sample) 0.0231353889259751 };
    /** The SMPTE noise's gains: the random noise's divided by one common factor. */
    static constexpr Gains smpteGains { (Sample) 0.0019816668, (Sample) 0.0026370233, (Sample) 0.006432137,
                                        (Sample) 0.014389525, (Sample) 0.026984086, (Sample) 0.034267582,
                                        (Sample) 0.0088766115 };

    explicit constexpr PinkFilter (const Gains& gainsToUse) noexcept : gains (gainsToUse) {}

    Sample process (Sample white) noexcept
    {
        p0 = (Sample) 0.9994551 * p0 + gains.g0 * white;
        p1 = (Sample) 0.9969859 * p1 + gains.g1 * white;
        p2 = (Sample) 0.984447 * p2 + gains.g2 * white;
        p3 = (Sample) 0.9161757 * p3 + gains.g3 * white;
        p4 = (Sample) 0.6563399 * p4 + gains.g4 * white;
        const Sample y = p0 + p1 + p2 + p3 + p4 + delayed + gains.direct * white;
        delayed = gains.delayed * white;
        return y;
    }

    void reset() noexcept { p0 = p1 = p2 = p3 = p4 = delayed = 0; }

private:
    Gains gains;
    Sample p0 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, delayed = 0;
};
