#include "dsp/CDataWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
std::vector<double> windowOf (int type, int n)
{
    CDataWindow window (type);
    std::vector<double> data ((size_t) n, 1.0);
    window.apply (data.data(), n);
    return data;
}

double meanSquare (const std::vector<double>& w)
{
    double sum = 0;
    for (double v : w)
        sum += v * v;
    return sum / (double) w.size();
}
}

TEST (CDataWindow, CosineWindowsEqualTheirClosedFormsWithUnitMeanSquare)
{
    // The closed forms over N = n - 1, evaluated in long double and scaled to a mean square of 1.
    struct Case { int type; std::function<long double (long double)> shape; };
    const Case cases[] = {
        { 6, [] (long double x) { return 0.5L - 0.5L * std::cos (x); } },
        { 5, [] (long double x) { return 0.54L - 0.46L * std::cos (x); } },
        { 2, [] (long double x) { return 0.42L - 0.5L * std::cos (x) + 0.08L * std::cos (2 * x); } },
        { 3, [] (long double x) { return 0.35875L - 0.48829L * std::cos (x) + 0.14128L * std::cos (2 * x) - 0.01168L * std::cos (3 * x); } },
        { 4, [] (long double x) { return 1.0L - 1.93L * std::cos (x) + 1.29L * std::cos (2 * x) - 0.388L * std::cos (3 * x) + 0.032L * std::cos (4 * x); } },
    };
    for (const int n : { 8, 1001, 16384 })
    {
        for (const auto& c : cases)
        {
            std::vector<long double> expected ((size_t) n);
            long double sum = 0;
            for (int i = 0; i < n; ++i)
            {
                expected[(size_t) i] = c.shape (2.0L * M_PIl * i / (n - 1));
                sum += expected[(size_t) i] * expected[(size_t) i];
            }
            const long double scale = std::sqrt ((long double) n / sum);
            const auto w = windowOf (c.type, n);
            // Blackman-Harris and Flat Top use float-rounded coefficients: agreement to ~1e-7.
            const double tolerance = (c.type == 3 || c.type == 4) ? 2e-7 : 1e-12;
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR (w[(size_t) i], (double) (expected[(size_t) i] * scale), tolerance) << c.type << " n=" << n << " i=" << i;
            EXPECT_NEAR (meanSquare (w), 1.0, 1e-12) << c.type;
        }
    }
}

TEST (CDataWindow, TrianglesTukeyAndWelch)
{
    const auto bartlett = windowOf (1, 5);
    const double expected[] = { 0, 0.5, 1, 0.5, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ (bartlett[(size_t) i], expected[i]);

    const auto parzen = windowOf (7, 5);
    const double scale = std::sqrt (5.0 / 1.5);   // sum of squares of 0, .5, 1, .5, 0
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (parzen[(size_t) i], expected[i] * scale, 1e-15);

    // Tukey of 16: quarter-length cosine tapers (L = 4) at both ends, flat 1 in the middle.
    const auto tukey = windowOf (8, 16);
    std::vector<double> shape (16, 1.0);
    for (int i = 0; i < 4; ++i)
        shape[(size_t) i] = shape[(size_t) (15 - i)] = 0.5 - 0.5 * std::cos (M_PI * (i + 1) / 4.0);
    double sum = 0;
    for (double v : shape) sum += v * v;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (tukey[(size_t) i], shape[(size_t) i] * std::sqrt (16 / sum), 1e-14) << i;

    const auto welch = windowOf (9, 8);
    EXPECT_EQ (welch[0], 0.0);
    EXPECT_EQ (*std::max_element (welch.begin(), welch.end()), welch[4]);
    for (int type : { 2, 3, 4, 5, 6, 7, 8, 9 })
        EXPECT_NEAR (meanSquare (windowOf (type, 101)), 1.0, 1e-12) << type;
}

TEST (CDataWindow, ShortBlocksAndNoneStayUntouched)
{
    // Below three points (Bartlett: two) every shape leaves the data as it is; n = 1 used to
    // divide by zero in the shapes without a length check.
    for (int type = 0; type <= 10; ++type)
    {
        for (const int n : { 1, 2 })
        {
            if (type == 1 && n == 2)
                continue;
            std::vector<double> data ((size_t) n, 3.0);
            CDataWindow window (type);
            window.apply (data.data(), n);
            for (double v : data)
                EXPECT_EQ (v, 3.0) << "type " << type << " n " << n;
        }
    }
    const auto none = windowOf (0, 16);
    for (double v : none)
        EXPECT_EQ (v, 1.0);
    const auto unknown = windowOf (42, 16);
    for (double v : unknown)
        EXPECT_EQ (v, 1.0);
    EXPECT_EQ (windowOf (1, 2), std::vector<double> (2, 0.0));
}

TEST (CDataWindow, CacheIsKeyedOnLengthUntilReleased)
{
    CDataWindow window (6);
    std::vector<double> a (8, 1.0);
    window.apply (a.data(), 8);
    window.setType (1);
    std::vector<double> b (8, 1.0);
    window.apply (b.data(), 8);
    EXPECT_EQ (a, b);                       // still Hann
    window.release();
    std::vector<double> c (8, 1.0);
    window.apply (c.data(), 8);
    EXPECT_EQ (c[0], 0.0);
    EXPECT_DOUBLE_EQ (c[7], 0.0);
    EXPECT_NE (a, c);
}

// Windows of one type and length read one table; a window that changes its shape gets its
// own table and leaves the others' as they were, and a table outlives the window that made it.
TEST (CDataWindow, WindowsOfOneTypeAndLengthShareTheirTable)
{
    const auto hann = windowOf (6, 512);
    auto first = std::make_unique<CDataWindow> (6);
    CDataWindow second (6), blackman (2);
    const double* shared = first->coefficientsFor (512);
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (second.coefficientsFor (512), shared);
    EXPECT_NE (blackman.coefficientsFor (512), shared);

    first->setType (2);
    first->release();
    EXPECT_EQ (first->coefficientsFor (512), blackman.coefficientsFor (512));
    first.reset();
    EXPECT_EQ (second.coefficientsFor (512), shared);
    EXPECT_EQ (std::vector<double> (shared, shared + 512), hann);

    // Its last holder moves to another length; a later window builds the same values again.
    EXPECT_NE (second.coefficientsFor (511), nullptr);
    CDataWindow third (6);
    const double* again = third.coefficientsFor (512);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (std::vector<double> (again, again + 512), hann);
}

TEST (CDataWindow, Names)
{
    EXPECT_EQ (windowTypeName (3), "Blackman-Harris");
    EXPECT_EQ (windowTypeName (10), "None");
    EXPECT_EQ (windowTypeName (-1), "None");
    EXPECT_EQ (windowTypeFromName ("Flat Top"), 4);
    EXPECT_EQ (windowTypeFromName ("hann"), 0);
    const juce::StringArray expected { "None", "Bartlett", "Blackman", "Blackman-Harris", "Flat Top",
                                       "Hamming", "Hann", "Parzen", "Tukey", "Welch" };
    EXPECT_EQ (getWindowTypeNames(), expected);
}
