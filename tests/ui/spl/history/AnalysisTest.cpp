// The analysis row's statistics over a span of a source (against numpy's percentiles, checked
// in by tools/fixtures/spl_history_statistics.py) and its compression field.
#include "TestSupport.h"

#include "ui/spl/SPLHistoryAnalysisComponent.h"

using namespace SPLHistory;
using namespace vantor::test;

namespace
{
constexpr juce::int64 t0 = 1797508800000;   // 2026-12-17 12:00:00 UTC

// One reference case: the input levels and the four statistics the row must show for them, in the
// order that getValueText counts them.
struct Series
{
    std::vector<float> values;
    std::vector<double> expected;   // Max, L10, L50, L90
};

// Each line is a tab-separated record whose first cell names its kind. A "series" line opens a new
// entry, so it has to come before its "values" and "expected" lines: back() on an empty vector is
// undefined.
std::vector<Series> readSeries()
{
    std::vector<Series> all;
    juce::StringArray lines;
    testDataFile (VANTOR_TEST_DATA_DIR, "statistics.txt").readLines (lines);
    for (auto& line : lines)
    {
        auto cells = juce::StringArray::fromTokens (line, "\t", "");
        if (cells[0] == "series")
            all.emplace_back();
        else if (cells[0] == "values")
            for (int i = 1; i < cells.size(); ++i)
                all.back().values.push_back (cells[i].getFloatValue());
        else if (cells[0] == "expected")
            for (int i = 1; i < cells.size(); ++i)
                all.back().expected.push_back (cells[i].getDoubleValue());
    }
    return all;
}

/** One point a second from t0. */
void fill (DataSource& source, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        source.addPoint (t0 + 1000 * (juce::int64) i, values[i], false);
}

// The row finishes its analysis while the message loop runs, so results are read only after this.
// A failed assertion here leaves just this helper; the calling test carries on.
void waitShown (AnalysisComponent& row)
{
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! row.isShowingPending(); }));
}

struct Events : AnalysisComponent::Listener
{
    void compressionChanged (int value) override { compression = value; }
    // -1 stands for nothing reported yet, since 0 is a real report for text without a leading
    // integer.
    int compression = -1;
};
}

TEST (Analysis, MaxAndExceedanceLevelsAreNumpysPercentilesToATenthOfADecibel)
{
    const auto all = readSeries();
    // A missing or shortened data file fails here, where the loop below would otherwise pass
    // without checking anything.
    ASSERT_EQ (all.size(), 6u);
    for (const auto& series : all)
    {
        const auto n = series.values.size();
        SCOPED_TRACE ("N = " + std::to_string (n));
        DataSource source;
        fill (source, series.values);
        AnalysisComponent row;
        if (n == 1)
            row.setValues (&source, 0, 1);   // a span never holds fewer than two points
        else
            row.analyse (&source, { t0 - 500, t0 + 1000 * (juce::int64) n });
        waitShown (row);

        ASSERT_TRUE (row.areValuesVisible());
        for (int i = 0; i < 4; ++i)
        {
            const auto text = row.getValueText (i);
            // Exactly one character after the point: "63.2" matches, "63.25" and "63" do not.
            EXPECT_TRUE (text.matchesWildcard ("*.?", true)) << text;
            // Rounding to one decimal moves a value by up to 0.05; the remaining 0.0001 allows for
            // floating point error.
            EXPECT_NEAR (text.getDoubleValue(), series.expected[(size_t) i], 0.0501) << "value " << i << " shown " << text;
        }
    }
}

TEST (Analysis, ASpanOfOnePointOrOutsideTheSourceHidesTheValues)
{
    const auto values = readSeries()[3].values;   // ten values, 12:00:00 to 12:00:09
    DataSource source;
    fill (source, values);

    struct Case { const char* what; TimeRange range; };
    // The first range holds only the point at t0 + 3000. The second and fourth touch a single
    // point with one end, and the third holds none.
    const Case cases[] { { "one point", { t0 + 2500, t0 + 3500 } },
                         { "after the last point", { t0 + 9000, t0 + 20000 } },
                         { "after the last point, apart", { t0 + 10000, t0 + 20000 } },
                         { "before the first point", { t0 - 5000, t0 } },
                         { "empty range", { t0 + 3000, t0 + 3000 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalysisComponent row;
        // Values are shown first, so the check below proves that the second analysis hides them
        // and not that a new row starts out hidden.
        row.analyse (&source, { t0, t0 + 9000 });
        waitShown (row);
        ASSERT_TRUE (row.areValuesVisible());

        row.analyse (&source, c.range);
        waitShown (row);
        EXPECT_FALSE (row.areValuesVisible());
        EXPECT_EQ (row.getValueText (0), "");
    }

    // Two points are a span: both ends count.
    AnalysisComponent row;
    // The points lie exactly on the ends, at t0 + 2000 and t0 + 3000. Were either end exclusive,
    // one point would remain and the values would be hidden.
    row.analyse (&source, { t0 + 2000, t0 + 3000 });
    waitShown (row);
    EXPECT_TRUE (row.areValuesVisible());
    EXPECT_EQ (row.getValueText (0), juce::String (std::max (values[2], values[3]), 1));
}

TEST (Analysis, NoSourceOrNoPointsClearsTheValues)
{
    AnalysisComponent row;
    DataSource empty;
    for (const IDataSource* source : { (const IDataSource*) nullptr, (const IDataSource*) &empty })
    {
        row.analyse (source, { t0, t0 + 1000 });
        waitShown (row);
        EXPECT_FALSE (row.areValuesVisible());
    }
}

TEST (Analysis, TheCompressionFieldReportsItsLeadingInteger)
{
    AnalysisComponent row;
    Events events;
    row.setListener (&events);
    juce::TextEditor* field = nullptr;
    for (auto* child : row.getChildren())
        if (child->getName() == "compression")
            field = dynamic_cast<juce::TextEditor*> (child);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "10");

    struct Case { const char* text; int reported; };
    for (const Case c : { Case { "12a", 12 }, Case { "", 0 }, Case { "a3", 0 }, Case { "25", 25 } })
    {
        // Reset for each case, or the wait below would end at once on the previous case's report.
        events.compression = -1;
        field->setText (c.text, true);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return events.compression != -1; })) << c.text;
        EXPECT_EQ (events.compression, c.reported) << c.text;
    }
}
