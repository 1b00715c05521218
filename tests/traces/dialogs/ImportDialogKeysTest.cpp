// "ASCII Import" as a user leaves it: one Escape closes it, from the window or from either of
// its text fields after typing, and nothing is imported.
#include "CurveDialogFixture.h"

#include "traces/CTraceImportDlg.h"

using namespace vantor::test;

namespace
{
struct ImportListener : CTraceImportDlg::Listener
{
    void traceImported (std::shared_ptr<ITrace> trace) override { imported = trace; }
    std::shared_ptr<ITrace> imported;
};
}

class ImportDialogKeys : public CurveDialogFixture
{
};

TEST_F (ImportDialogKeys, OneEscapeClosesItFromTheWindowOrEitherField)
{
    struct Case
    {
        const char* field;   // the field clicked and typed into first; null: the window keeps the focus
        const char* shot;
    };
    const Case cases[] { { nullptr, "ascii-import-window-before-escape" },
                         { "TxtName", "ascii-import-name-before-escape" },
                         { "TxtFile", "ascii-import-file-before-escape" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field != nullptr ? c.field : "window");
        ImportListener listener;
        juce::Component::SafePointer<CTraceImportDlg> dialog (CTraceImportDlg::show (&listener, [] (int) { return juce::String ("9:Import"); }));
        ASSERT_NE (dialog, nullptr);
        XDriver driver (*dialog);
        ASSERT_TRUE (driver.focus());
        if (c.field != nullptr)
        {
            auto* field = find (*dialog, c.field);
            ASSERT_NE (field, nullptr);
            ASSERT_TRUE (driver.clickUntil (*field, [field] { return field->hasKeyboardFocus (false); }));
            ASSERT_TRUE (driver.type ("abc"));
            ASSERT_TRUE (runMessageLoopUntil ([field] { return dynamic_cast<juce::TextEditor*> (field)->getText().endsWith ("abc"); }));
        }
        driver.screenshot (artefacts(), c.shot);
        ASSERT_TRUE (driver.key ("Escape"));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; })) << "Escape left the dialog";
        EXPECT_EQ (listener.imported, nullptr);
        if (dialog != nullptr)
            delete dialog.getComponent();
    }
}
