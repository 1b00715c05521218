#include "dsp/CDataWindow.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

using namespace vantor;

namespace
{
const char* const windowNames[] = { "None", "Bartlett", "Blackman", "Blackman-Harris", "Flat Top",
                                    "Hamming", "Hann", "Parzen", "Tukey", "Welch" };
constexpr int windowTypeCount = 10;

// A sum of cosines a0 - a1 cos (x) + a2 cos (2x) - a3 cos (3x) + a4 cos (4x), x = 2 pi i / N;
// the coefficients are the float-rounded classic values.
void cosineSum (double* w, int n, const double (&a)[5]) noexcept
{
    const double step = 2.0 * M_PI / (double) (n - 1);
    for (int i = 0; i < n; ++i)
    {
        const double x = step * i;
        w[i] = a[0] - a[1] * std::cos (x) + a[2] * std::cos (2.0 * x) - a[3] * std::cos (3.0 * x) + a[4] * std::cos (4.0 * x);
    }
}
}

void CDataWindow::release() noexcept
{
    coefficients.reset();
    length = 0;
}

bool CDataWindow::apply (double* data, int n) noexcept
{
    const double* w = data != nullptr ? coefficientsFor (n) : nullptr;
    if (w == nullptr)
        return false;
    kit::multiply (w, data, n);
    return true;
}

const double* CDataWindow::coefficientsFor (int n) noexcept
{
    if (n <= 0 || type <= 0 || type >= windowTypeCount)
        return nullptr;
    if ((coefficients == nullptr || n != length) && ! build (n))
        return nullptr;
    return coefficients->get();
}

namespace
{
// The coefficients of the type for n points (at least three, Bartlett two) into table.
bool buildTable (int type, int n, kit::AlignedArray<double>& table) noexcept
{
    if (! table.reset (n))
        return false;

    double* w = table.get();
    const int last = n - 1;
    bool ok = true;
    switch (type)
    {
        case 1:   // Bartlett: peak 1, zero at both ends, not normalised
        {
            const double half = (double) (float) last / 2.0;
            for (int i = 0; i < n; ++i)
                w[i] = (2.0 / (float) last) * (half - std::fabs (i - half));
            break;
        }
        case 2: kit::set (1.0, w, n); ok = kit::windowBlackman (w, n); break;
        case 3: cosineSum (w, n, { (double) 0.35875f, (double) 0.48829f, (double) 0.14128f, (double) 0.01168f, 0.0 }); break;
        case 4: cosineSum (w, n, { 1.0, (double) 1.93f, (double) 1.29f, (double) 0.388f, (double) 0.032f }); break;
        case 5: kit::set (1.0, w, n); ok = kit::windowHamming (w, n); break;
        case 6: kit::set (1.0, w, n); ok = kit::windowHann (w, n); break;
        case 7:   // Parzen here is the Bartlett triangle, normalised
        {
            const double half = last / 2.0;
            for (int i = 0; i < n; ++i)
                w[i] = 1.0 - std::fabs ((i - half) / half);
            break;
        }
        case 8:   // Tukey: cosine tapers over the outer quarters, flat in between
        {
            const float taper = (float) n * 0.25f;
            int i = 0;
            for (; i < taper; ++i)
                w[i] = w[last - i] = 0.5 - 0.5 * std::cos (M_PI * (i + 1) / taper);
            for (; i <= n / 2; ++i)
                w[i] = w[last - i] = 1.0;
            break;
        }
        case 9:   // Welch: a parabola, zero at i = 0, peak at i = n/2
        {
            const double half = n * 0.5;
            for (int i = 0; i < n; ++i)
            {
                const double r = (i - half) / half;
                w[i] = 1.0 - r * r;
            }
            break;
        }
        default: ok = false; break;
    }
    if (! ok)
        return false;
    if (type != 1)
    {
        double sumOfSquares = 0.0;
        for (int i = 0; i < n; ++i)
            sumOfSquares += w[i] * w[i];
        if (sumOfSquares > 0.0)
            kit::multiplyByConstant (std::sqrt (1.0 / (sumOfSquares / n)), w, n);
    }
    return true;
}

// Every window of one type and length in the process reads one table: many modules of one
// FFT size then keep a single copy in the cache instead of one each. A table lives while a
// window holds it.
std::shared_ptr<const kit::AlignedArray<double>> sharedTable (int type, int n) noexcept
{
    static std::mutex lock;
    static std::map<std::pair<int, int>, std::weak_ptr<const kit::AlignedArray<double>>> tables;
    try
    {
        const std::lock_guard<std::mutex> held (lock);
        auto& slot = tables[{ type, n }];
        if (auto table = slot.lock())
            return table;
        auto table = std::make_shared<kit::AlignedArray<double>>();
        if (! buildTable (type, n, *table))
            return nullptr;
        slot = table;
        for (auto entry = tables.begin(); entry != tables.end();)
            entry = entry->second.expired() ? tables.erase (entry) : std::next (entry);
        return table;
    }
    catch (...)   // out of memory: no window, as when the table itself cannot be had
    {
        return nullptr;
    }
}
}

bool CDataWindow::build (int n) noexcept
{
    release();
    // Every shape needs three points (Bartlett two); shorter blocks stay unwindowed.
    if (n < (type == 1 ? 2 : 3))
        return false;
    coefficients = sharedTable (type, n);
    if (coefficients == nullptr)
        return false;
    length = n;
    return true;
}


juce::String windowTypeName (int type)
{
    return windowNames[(type >= 0 && type < windowTypeCount) ? type : 0];
}

int windowTypeFromName (const juce::String& name)
{
    for (int t = 0; t < windowTypeCount; ++t)
        if (name == windowNames[t])
            return t;
    return 0;
}

juce::StringArray getWindowTypeNames()
{
    juce::StringArray names (windowNames, windowTypeCount);
    names.sort (false);
    names.move (names.indexOf ("None"), 0);
    return names;
}
