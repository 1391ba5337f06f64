#include <QtTest>

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"

// The shipped language files, each read through the program's own loader
// into the named texts, held against the built-in English texts.
namespace {

QString LangFolder()
{
    return QStringLiteral(VZR40_SOURCE_DIR "/lang/");
}

// printf conversions in order: "%d", "%s", "%5.2f"; "%%" is no placeholder.
QStringList Placeholders(const QString &Text)
{
    static const QRegularExpression conversion(QStringLiteral("%(%|[-+ #0]*\\d*(?:\\.\\d+)?[a-zA-Z])"));
    QStringList found;
    for (const QRegularExpressionMatch &m : conversion.globalMatch(Text))
        if (m.captured(1) != QLatin1String("%"))
            found << m.captured(0);
    return found;
}

bool HasHan(const QString &Text)
{
    for (const QChar c : Text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

// Keys whose texts are shown side by side: entries of one combo box, the
// items of the language menu, the door station's languages. Two equal texts
// in a group leave the user unable to tell the choices apart.
const QList<QStringList> &Groups()
{
    static const QList<QStringList> list = [] {
        QList<QStringList> l{
            {"Label_RoomTableMode1", "Label_RoomTableMode2"},
            {"Label_Disabled", "Label_Enabled"},
            {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"},
            {"Label_NormallyOpen", "Label_NormallyClose"},
            {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"},
            {"Label_CardMemory_0", "Label_CardMemory_1"},
            {"Label_DoorplateMode_0", "Label_DoorplateMode_1"},
            {"Label_DSIMTalking_0", "Label_DSIMTalking_1"},
            {"Label_DSNTTalking_0", "Label_DSNTTalking_1"},
            {"Label_DateMode_0", "Label_DateMode_1"},
            {"Label_TimeMode_0", "Label_TimeMode_1"},
            {"Label_NameListDisplayMode_0", "Label_NameListDisplayMode_1"},
            {"Label_WorkingMode_0", "Label_WorkingMode_1"},
            {"Label_DisplayMode_0", "Label_DisplayMode_1"},
            {"Language_English", "Language_French", "Language_German", "Language_Italian", "Language_Portuguese",
             "Language_Spanish", "Language_Turkish", "Language_Slovak", "Language_Russian", "Language_Czech"},
            {"Label_PageInfo", "Label_PageParam", "Label_PageAdvParam", "Label_PageAccess", "Label_PageDebug",
             "Label_PageTrace"},
        };
        QStringList tones, languages;
        for (int i = 1; i <= 12; ++i)
            tones << QStringLiteral("Label_ToneSelect_%1").arg(i);
        for (int i = 1; i <= 13; ++i)
            languages << QStringLiteral("Label_Language%1").arg(i);
        l << tones << languages;
        return l;
    }();
    return list;
}

QString TextOf(const QString &Key)
{
    const TNamedText *item = FindNamedText(Key);
    return item ? *item->Text : QStringLiteral("<no such key %1>").arg(Key);
}

} // namespace

class TestLanguageFiles : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        LanguageStrings().Clear();
        RestoreBuiltInTexts();
    }

    void oneFilePerLanguage()
    {
        QStringList expected;
        for (const QString &code : LanguageList())
            expected << QStringLiteral("Language.") + code;
        expected.sort();
        QCOMPARE(QDir(LangFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void file_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : LanguageList())
            QTest::newRow(qPrintable(code)) << code;
    }
    void file()
    {
        QFETCH(QString, code);
        const QString path = LangFolder() + QStringLiteral("Language.") + code;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), "stored as UTF-8 with a byte-order mark");
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString whole = utf8(bytes);
        QVERIFY2(!utf8.hasError() && !whole.isEmpty(), "valid UTF-8");

        QVERIFY(LoadLanguageFile(path));
        LoadLanguageTexts();
        const TLanguageStrings &strings = LanguageStrings();

        const bool chinese = code.startsWith(QLatin1String("CH"));
        QStringList faults;
        // Every line names a key of the table, once.
        QSet<QString> seen;
        for (const auto &line : strings.Lines()) {
            const QString folded = line.first.toCaseFolded();
            if (!FindNamedText(line.first))
                faults << QStringLiteral("unknown key \"%1\"").arg(line.first);
            else if (seen.contains(folded))
                faults << QStringLiteral("key \"%1\" twice").arg(line.first);
            seen.insert(folded);
        }
        for (const TNamedText &item : NamedTexts()) {
            const QString key = item.Key.toString();
            const QString english = item.English.toString();
            if (!strings.Contains(item.Key)) {
                faults << QStringLiteral("missing \"%1\"").arg(key);
                continue;
            }
            const QString text = *item.Text;
            if (text.trimmed().isEmpty() && !english.trimmed().isEmpty())
                faults << QStringLiteral("%1 is empty").arg(key);
            if (Placeholders(text) != Placeholders(english))
                faults << QStringLiteral("%1 has placeholders (%2), English (%3)")
                              .arg(key, Placeholders(text).join(u' '), Placeholders(english).join(u' '));
            // The Chinese defaults of the working and display modes get a
            // proper text in the other languages; English keeps the
            // built-in texts as they are.
            if (!chinese && code != QLatin1String("ENU") && HasHan(text))
                faults << QStringLiteral("%1 is Chinese: %2").arg(key, text);
        }
        for (const QStringList &group : Groups()) {
            QSet<QString> texts;
            for (const QString &key : group)
                texts.insert(TextOf(key).trimmed());
            if (texts.size() != group.size())
                faults << QStringLiteral("the texts of %1 are not all different").arg(group.join(u' '));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_language_files.moc"
