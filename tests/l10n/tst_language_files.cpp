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

// Qt's numbered placeholders, "%1" to "%99", sorted: a translation may
// put them in another order but keeps each one.
QStringList NumberedPlaceholders(const QString &Text)
{
    static const QRegularExpression numbered(QStringLiteral("%\\d{1,2}"));
    QStringList found;
    for (const QRegularExpressionMatch &m : numbered.globalMatch(Text))
        found << m.captured(0);
    found.sort();
    return found;
}

// Chinese, Japanese or Korean script, or the wide punctuation that goes
// with it.
bool HasCjk(const QString &Text)
{
    for (const QChar c : Text) {
        switch (c.script()) {
        case QChar::Script_Han:
        case QChar::Script_Bopomofo:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            return true;
        default:
            break;
        }
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// The mnemonic letter of a caption ("&OK", "确定(&O)"), case-folded; "&&" is
// a plain "&". Empty when the caption has none.
QString Mnemonic(const QString &Text)
{
    for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != QLatin1Char('&'))
            continue;
        if (Text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return QString(Text[i + 1]).toCaseFolded();
    }
    return QString();
}

// A caption as the user reads it: without its mnemonic mark.
QString Shown(const QString &Text)
{
    QString shown = Text.trimmed();
    static const QRegularExpression mark(QStringLiteral("\\(&.\\)|&(?=[^&])"));
    return shown.remove(mark).replace(QLatin1String("&&"), QLatin1String("&"));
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
            {"Label_RangeFirst", "Label_RangeLast"},
            {"Language_English", "Language_French", "Language_German", "Language_Italian", "Language_Portuguese",
             "Language_Spanish", "Language_Turkish", "Language_Slovak", "Language_Russian", "Language_Czech"},
            {"Label_MM_File_New", "Label_MM_File_Open", "Label_MM_File_Save", "Label_MM_File_SaveAs",
             "Label_MM_File_Exit"},
            {"Label_PageInfo", "Label_PageParam", "Label_PageAdvParam", "Label_PageAccess", "Label_PageDebug",
             "Label_PageTrace"},
            // The Debug page holds both checks; named like one of their
            // reports it reads as that check alone.
            {"Label_PageDebug", "Label_DiagnoseReport_Title", "Label_OnlineReport_Title"},
            // The buttons of one page or dialog.
            {"Btn_BackupAccess", "Btn_RestoreAccess", "Btn_AddAccess", "Btn_DeleteAccess", "Btn_ViewCard",
             "Btn_ClearCard", "Btn_SettingManangerCard"},
            {"Btn_NewAccessFile", "Btn_OpenAccessFile", "Btn_SaveAccessFile", "Btn_SaveAsAccessFile",
             "Btn_Importfromdevice", "Btn_ImportfromFile", "Btn_DownloadFile", "Btn_AccessFileAdd",
             "Btn_AccessFileDelete", "Btn_ClearFileCard"},
            {"Btn_OnlineCheck", "Btn_Diagnose", "Btn_PrintDebug", "Btn_ExportDebug"},
            {"Btn_StartTrace", "Btn_StopTrace", "Btn_ClearTrace", "Btn_PrintTrace", "Btn_ExportTrace"},
            {"Btn_Delete", "Btn_SelAll", "Btn_UnSelAll", "Btn_OK", "Btn_Cancel"},
            {"Btn_Yes", "Btn_No", "Btn_Cancel"},
            {"Label_AdvPart1", "Label_AdvPart2"},
            {"Label_ImportCsv", "Label_ExportCsv"},
            {"Label_PortPresent", "Label_PortNotPresent"},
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

// Captions shown together in one menu or dialog: Alt with a letter must
// reach one of them only.
const QList<QStringList> &Windows()
{
    static const QList<QStringList> list{
        {"Label_MM_File", "Label_MM_Setting", "Label_MM_Help"},
        {"Label_MM_File_New", "Label_MM_File_Open", "Label_MM_File_Save", "Label_MM_File_SaveAs",
         "Label_MM_File_Exit"},
        {"Label_MM_Setting_Com", "Label_MM_Setting_Language"},
        {"Language_English", "Language_French", "Language_German", "Language_Italian", "Language_Portuguese",
         "Language_Spanish", "Language_Turkish", "Language_Slovak", "Language_Russian", "Language_Czech"},
        {"Label_MM_Help_Content", "Label_MM_Help_ViewLog"},
        {"Label_ComPort", "Label_BaudRate", "Btn_OK", "Btn_Cancel"},
        {"Label_CardNo", "Label_UserCode", "Btn_OK", "Btn_Cancel"},
        {"Label_MCardAdd", "Label_MCardDelete", "Btn_OK", "Btn_Cancel"},
        {"Label_MasterCard_Add", "Label_MasterCard_Delete", "Label_TotalCardCount", "Btn_Delete", "Btn_SelAll",
         "Btn_UnSelAll", "Btn_OK", "Btn_Cancel"},
        // A question's box.
        {"Btn_Yes", "Btn_No", "Btn_Cancel"},
        // The card view without deleting: OK reads "Close".
        {"Label_MasterCard_Add", "Label_MasterCard_Delete", "Label_TotalCardCount", "APP_Close", "Btn_Cancel"},
    };
    return list;
}

// Keys that name one thing in several places: a grid column and the same
// column of the printed reports.
const QList<QStringList> &SameThing()
{
    static const QList<QStringList> list{
        {"Field_Query_DebugAddress", "Label_DiagnoseReport_UserCode", "Label_OnlineReport_UserCode"},
        {"Field_Query_DebugRoomNo", "Label_DiagnoseReport_RoomNo", "Label_OnlineReport_RoomNo"},
        {"Field_Query_DebugName", "Label_DiagnoseReport_Name", "Label_OnlineReport_Name"},
        {"Field_Query_DebugWorkVoltage", "Label_DiagnoseReport_WorkVoltage"},
        {"Field_Query_DebugStandbyVoltage", "Label_DiagnoseReport_StandByVoltage"},
        {"Field_Query_DebugOnline", "Label_DiagnoseReport_Online"},
    };
    return list;
}

// The language menu names every language in that language, so a user who
// cannot read the current one still finds their own.
const QList<std::pair<const char *, const char *>> &Endonyms()
{
    static const QList<std::pair<const char *, const char *>> list{
        {"Language_English", "English"},      {"Language_French", "Français"},
        {"Language_German", "Deutsch"},       {"Language_Italian", "Italiano"},
        {"Language_Portuguese", "Português"}, {"Language_Spanish", "Español"},
        {"Language_Russian", "Русский"},      {"Language_Turkish", "Türkçe"},
        {"Language_Slovak", "Slovenčina"},    {"Language_Czech", "Čeština"},
    };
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
            if (NumberedPlaceholders(text) != NumberedPlaceholders(english))
                faults << QStringLiteral("%1 has placeholders (%2), English (%3)")
                              .arg(key, NumberedPlaceholders(text).join(u' '), NumberedPlaceholders(english).join(u' '));
            // The built-in working and display modes are Chinese; every
            // other language, English too, gives its own text.
            if (!chinese && HasCjk(text))
                faults << QStringLiteral("%1 is Chinese: %2").arg(key, text);
        }
        for (const QStringList &group : Groups()) {
            QSet<QString> texts;
            for (const QString &key : group)
                texts.insert(Shown(TextOf(key)).toCaseFolded());
            if (texts.size() != group.size())
                faults << QStringLiteral("the texts of %1 are not all different").arg(group.join(u' '));
        }
        for (const QStringList &window : Windows()) {
            QHash<QString, QString> taken; // mnemonic -> key
            for (const QString &key : window) {
                const QString letter = Mnemonic(TextOf(key));
                if (letter.isEmpty())
                    continue;
                if (taken.contains(letter))
                    faults << QStringLiteral("%1 and %2 both use Alt+%3").arg(taken[letter], key, letter);
                taken.insert(letter, key);
            }
        }
        for (const QStringList &group : SameThing()) {
            for (const QString &key : group)
                if (TextOf(key).trimmed() != TextOf(group.first()).trimmed())
                    faults << QStringLiteral("%1 \"%2\" names what %3 calls \"%4\"")
                                  .arg(key, TextOf(key), group.first(), TextOf(group.first()));
        }
        for (const auto &[key, name] : Endonyms())
            if (TextOf(QLatin1String(key)) != QString::fromUtf8(name))
                faults << QStringLiteral("%1 is \"%2\", not \"%3\"")
                              .arg(QLatin1String(key), TextOf(QLatin1String(key)), QString::fromUtf8(name));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_language_files.moc"
