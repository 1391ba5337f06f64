#include <QtTest>

#include <QLineEdit>

#include "common/ansi_text.h"
#include "common/scripted_prompts.h"
#include "device/param_fields.h"
#include "gui/gui_harness.h"
#include "gui/pages/page_advparam.h"
#include "gui/pages/page_param.h"
#include "l10n/language_str.h"
#include "workspace/device_link.h"
#include "workspace/workspace.h"

namespace {

// A value that is valid for the field and differs from its default, so a
// field the window does not bind comes back as the default, under its own
// name. Salt keeps neighbours apart where the field has room for it.
template <class TRow>
int OtherInt(const TRow &Row, int Salt)
{
    const TFieldLook &look = Row.Look;
    const int initial = Row.Int.Default;
    switch (look.Kind) {
    case TFieldKind::Spin: {
        const int span = look.Range.Max - look.Range.Min + 1;
        const int value = look.Range.Min + Salt % span;
        return value != initial ? value : look.Range.Min + (Salt + 1) % span;
    }
    case TFieldKind::List:
    case TFieldKind::TypedList: {
        const int count = int(look.Items.size());
        const int first = initial - look.Offset;
        int index = (first + 1 + Salt) % count;
        if (index == first)
            index = (index + 1) % count;
        return index + look.Offset;
    }
    default:
        return initial + 100 + Salt;
    }
}

template <class TRow>
QString OtherText(const TRow &Row, int Salt)
{
    const int length = Row.Look.MaxLength > 0 ? Row.Look.MaxLength : 6;
    return QString::number(Salt).repeated(length).left(length);
}

template <class TRow>
typename TRow::TValues ShownValues(const std::vector<TRow> &Rows)
{
    typename TRow::TValues values;
    int salt = 0;
    for (const TRow &row : Rows) {
        ++salt;
        if (row.Int.Value)
            values.*row.Int.Value = OtherInt(row, salt);
        else
            values.*row.Text.Value = OtherText(row, salt);
    }
    return values;
}

// What the control of a field shown only holds for Values.
template <class TRow>
QString ShownText(const TRow &Row, const typename TRow::TValues &Values)
{
    if (Row.Text.Value)
        return Values.*Row.Text.Value;
    const int value = Values.*Row.Int.Value;
    return Row.Look.ShownAs ? Row.Look.ShownAs(value) : QString::number(value);
}

template <class TRow>
void AddRows(const std::vector<TRow> &Rows)
{
    QTest::addColumn<int>("Row");
    for (int i = 0; i < int(Rows.size()); ++i)
        QTest::newRow(Rows[std::size_t(i)].Name()) << i;
}

// Every field of the rows is shown, then read back from the page: an
// edited one as it was shown, one shown only from its control.
template <class TRow, class TPage>
void CheckField(const std::vector<TRow> &Rows, int Index, TPage &Page, void (TPage::*Show)(const typename TRow::TValues &),
                typename TRow::TValues (TPage::*Collect)())
{
    using TValues = typename TRow::TValues;
    const TRow &row = Rows[std::size_t(Index)];
    const TValues shown = ShownValues(Rows);
    (Page.*Show)(shown);
    if (row.ShownOnly()) {
        QCOMPARE(ChildNamed<QLineEdit>(Page, row.Look.Control)->text(), ShownText(row, shown));
        return;
    }
    const TValues collected = (Page.*Collect)();
    if (row.Int.Value) {
        QVERIFY(TValues {}.*row.Int.Value != shown.*row.Int.Value);
        QCOMPARE(collected.*row.Int.Value, shown.*row.Int.Value);
    } else {
        QVERIFY(TValues {}.*row.Text.Value != shown.*row.Text.Value);
        QCOMPARE(collected.*row.Text.Value, shown.*row.Text.Value);
    }
}

} // namespace

// The Parameter and Advance pages show every field of their rows and give
// each back as it was shown.
class TestParamFields : public QObject {
    Q_OBJECT

    TCommThreadLink FNoLink;
    TScriptedPrompts FPrompts;
    TDeviceWorkspace FWorkspace {FNoLink, FPrompts};

private slots:
    void params_data() { AddRows(ParamRows()); }
    void params()
    {
        QFETCH(int, Row);
        TPageParam page(FWorkspace, FWorkspace.ParamPage());
        CheckField(ParamRows(), Row, page, &TPageParam::ShowParams, &TPageParam::CollectParams);
    }

    void advParams_data() { AddRows(AdvRows()); }
    void advParams()
    {
        QFETCH(int, Row);
        TPageAdvParam page(FWorkspace, FWorkspace.AdvParamPage());
        CheckField(AdvRows(), Row, page, &TPageAdvParam::ShowAdvParams, &TPageAdvParam::CollectAdvParams);
    }

    // The door station's language is shown by its name, in the language of
    // the window after a switch too.
    void languageFollowsSwitch()
    {
        TPageAdvParam page(FWorkspace, FWorkspace.AdvParamPage());
        TAdvParamValues values;
        values.Language = 5;
        page.ShowAdvParams(values);
        auto *edit = ChildNamed<QLineEdit>(page, "Edit_Language");
        QCOMPARE(edit->text(), Txt::Label_Language5);
        const QString before = Txt::Label_Language5;
        Txt::Label_Language5 = QStringLiteral("Deutsch");
        page.ApplyLanguage();
        QCOMPARE(edit->text(), QStringLiteral("Deutsch"));
        Txt::Label_Language5 = before;
    }
};

QTEST_MAIN(TestParamFields)
#include "tst_param_fields.moc"
