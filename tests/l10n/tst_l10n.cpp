/*
 * Checks the localization layer: the table of named texts with their built-in English, the list of
 * language codes, the mapping from locale names and variables to a language, and the reading of
 * language files. LoadLanguageFile fills LanguageStrings, and LoadLanguageTexts then copies those
 * values into each Txt string listed in NamedTexts. init and cleanup clear LanguageStrings and
 * restore the built-in texts, so every test starts in English with LanguageIndex 0. Only the
 * locale variables are saved and restored.
 */
#include <QtTest>

#include <QSet>
#include <QStringEncoder>

#include "common/platform.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"
#include "support/stderr_capture.h"
#include "support/test_util.h"

namespace {

// systemLanguage indexes this list in step with its own values, so the order must stay LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG.
const char *const LocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Writes a byte-order mark, so the reader can tell the encoding from the first bytes.
QByteArray Encode(QStringConverter::Encoding Encoding, const QString &Text)
{
    QStringEncoder encoder(Encoding, QStringConverter::Flag::WriteBom);
    return encoder(Text);
}

// An unknown key gives a marker, so it never equals an expected empty text.
QString TextOf(const char *Key)
{
    const TNamedText *item = FindNamedText(QString::fromUtf8(Key));
    return item ? *item->Text : QStringLiteral("<no such key>");
}

} // namespace

class TestL10n : public QObject {
    Q_OBJECT

    QTemporaryDir *FDir = nullptr;
    TSavedEnv FSavedEnv;

    QString WriteFile(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = FDir->filePath(Name);
        if (!WriteBytes(path, Bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void init()
    {
        FDir = new QTemporaryDir;
        QVERIFY(FDir->isValid());
        FSavedEnv.Save(LocaleVariables);
        LanguageStrings().Clear();
        RestoreBuiltInTexts();
        LanguageIndex = 0;
    }
    void cleanup()
    {
        FSavedEnv.Restore();
        delete FDir;
        FDir = nullptr;
        LanguageStrings().Clear();
        RestoreBuiltInTexts();
    }

    void namedTextTable()
    {
        // The table has 329 entries. Keys are unique without regard to case, each entry points to
        // its own QString, and every text starts out as its English.
        const auto Table = NamedTexts();
        QCOMPARE(Table.size(), std::size_t(329));
        QSet<QString> keys;
        QSet<const QString *> Texts;
        for (const TNamedText &item : Table) {
            // Keys are case-folded, so two keys that differ only in case would shrink the set and
            // fail the count.
            keys.insert(item.Key.toString().toCaseFolded());
            Texts.insert(item.Text);
            QVERIFY2(!item.English.isEmpty(), qPrintable(item.Key.toString()));
            QCOMPARE(*item.Text, item.English.toString());
        }
        QCOMPARE(keys.size(), qsizetype(Table.size()));
        QCOMPARE(Texts.size(), qsizetype(Table.size()));
        // The blank belongs to the key.
        QCOMPARE(FindNamedText(u"app_uploading "), FindNamedText(u"APP_Uploading "));
        QCOMPARE(FindNamedText(u"APP_Uploading ")->Text, &Txt::APP_Uploading_);
        QCOMPARE(FindNamedText(u"APP_Uploading"), nullptr);
    }

    void builtInEnglish_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        // The built-in values are kept word for word, including trailing blanks, quotes, a
        // typographic apostrophe and some texts that are not English at all.
        QTest::newRow("message") << Txt::APP_UploadFail << QStringLiteral("Upload failed,Please try again!");
        QTest::newRow("trailing-blank key") << Txt::APP_Uploading_ << QStringLiteral("Uploading");
        QTest::newRow("caption") << Txt::Label_PModel << QStringLiteral("Model");
        QTest::newRow("hint") << Txt::Btn_UploadHint
                              << QStringLiteral("To upload all informations from device and display");
        QTest::newRow("caption with trailing blank") << Txt::Label_PMonitorTiming << QStringLiteral("Monitor Timing ");
        QTest::newRow("quote inside") << Txt::Label_DoorplateMode_1
                                      << QStringLiteral("Call on two keys press and \"#\" key press");
        QTest::newRow("chinese") << Txt::Label_WorkingMode_0 << QStringLiteral("系统型");
        QTest::newRow("typographic apostrophe") << Txt::Label_GBInstallInfo
                                                << QStringLiteral("Installer’s Information Tags");
        QTest::newRow("last language name") << Txt::Label_Language13 << QStringLiteral("Russian");
        QTest::newRow("last tone") << Txt::Label_ToneSelect_12 << QStringLiteral("Tone 12");
    }
    void builtInEnglish()
    {
        QFETCH(QString, text);
        QFETCH(QString, english);
        QCOMPARE(text, english);
    }

    void languageList()
    {
        // The order is fixed, because a code's position is its LanguageIndex: DEU is 3 and CSY is
        // 11.
        QCOMPARE(LanguageList(), QStringList({"ENU", "CHS", "CHT", "DEU", "ESP", "FRA", "ITA", "PTG", "RUS", "TRK",
                                              "SKY", "CSY"}));
        // Lookup ignores case. An unknown code or an empty one gives -1.
        QCOMPARE(FindLanguage(u"deu"), 3);
        QCOMPARE(FindLanguage(u"Csy"), 11);
        QCOMPARE(FindLanguage(u"NLD"), -1);
        QCOMPARE(FindLanguage(u""), -1);
        LanguageIndex = 8;
        QCOMPARE(GetLanguageCode(), QStringLiteral("RUS"));
        // Index 12 is past the last code, and GetLanguageCode falls back to ENU.
        LanguageIndex = 12;
        QCOMPARE(GetLanguageCode(), QStringLiteral("ENU"));
    }

    void localeCode_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        // Only the language part before "_" matters, in any case, and any encoding or modifier is
        // ignored. Chinese alone uses the region: CN and SG give CHS, TW, HK and MO give CHT, and
        // "zh" with no region gives no code. C, POSIX, empty and unlisted languages also give "".
        QTest::newRow("en_US") << "en_US.UTF-8" << "ENU";
        QTest::newRow("en_GB") << "en_GB" << "ENU";
        QTest::newRow("de_DE") << "de_DE.UTF-8" << "DEU";
        QTest::newRow("de_AT with modifier") << "de_AT@euro" << "DEU";
        QTest::newRow("fr") << "fr" << "FRA";
        QTest::newRow("es_ES") << "es_ES.UTF-8" << "ESP";
        QTest::newRow("it_IT") << "it_IT" << "ITA";
        QTest::newRow("pt_BR") << "pt_BR.UTF-8" << "PTG";
        QTest::newRow("ru_RU") << "ru_RU.KOI8-R" << "RUS";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8" << "TRK";
        QTest::newRow("sk_SK") << "sk_SK.UTF-8" << "SKY";
        QTest::newRow("cs_CZ") << "cs_CZ.UTF-8" << "CSY";
        QTest::newRow("zh_CN") << "zh_CN.UTF-8" << "CHS";
        QTest::newRow("zh_SG") << "zh_SG" << "CHS";
        QTest::newRow("zh_TW") << "zh_TW.Big5" << "CHT";
        QTest::newRow("zh_HK") << "zh_HK.UTF-8" << "CHT";
        QTest::newRow("zh_MO") << "zh_MO" << "CHT";
        QTest::newRow("zh alone") << "zh" << "";
        QTest::newRow("upper-case language") << "DE_de" << "DEU";
        QTest::newRow("dutch") << "nl_NL.UTF-8" << "";
        QTest::newRow("C") << "C" << "";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << "";
        QTest::newRow("POSIX") << "POSIX" << "";
        QTest::newRow("empty") << "" << "";
    }
    void localeCode()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(LanguageCodeForLocale(locale), code);
    }

    void systemLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("index");
        // LANGUAGE outranks LC_ALL, which outranks LC_MESSAGES, which outranks LANG. LANGUAGE is a
        // colon list, and its first non-empty entry counts. A "C" stops the search even when LANG
        // is German.
        QTest::newRow("LANG only") << "" << "" << "" << "de_DE.UTF-8" << 3;
        QTest::newRow("LC_MESSAGES over LANG") << "" << "" << "fr_FR.UTF-8" << "de_DE.UTF-8" << 5;
        QTest::newRow("LC_ALL over LC_MESSAGES") << "" << "cs_CZ.UTF-8" << "fr_FR.UTF-8" << "de_DE" << 11;
        QTest::newRow("LANGUAGE first entry") << "sk:de" << "ru_RU.UTF-8" << "" << "" << 10;
        QTest::newRow("LANGUAGE leading colon") << ":tr" << "" << "" << "de_DE" << 9;
        QTest::newRow("C stops the search") << "" << "C" << "" << "de_DE.UTF-8" << -1;
        QTest::newRow("language not listed") << "" << "" << "" << "nl_NL.UTF-8" << -1;
        QTest::newRow("nothing set") << "" << "" << "" << "" << -1;
    }
    void systemLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(int, index);
        const QString values[] = {language, lcAll, lcMessages, lang};
        // When no language is expected but the system reports a locale of its own, that locale
        // would answer, so the row is skipped.
        if (index < 0 && !UserLocaleName().isEmpty())
            QSKIP("the system's own locale speaks here");
        for (int i = 0; i < 4; ++i) {
            if (values[i].isEmpty())
                qunsetenv(LocaleVariables[i]);
            else
                qputenv(LocaleVariables[i], values[i].toUtf8());
        }
        QCOMPARE(SystemLanguageIndex(), index);
        // Preset to 7 to show that BuildLanguageList overwrites the index, and sets 0 when no
        // system language is found.
        LanguageIndex = 7;
        BuildLanguageList();
        QCOMPARE(LanguageIndex, index < 0 ? 0 : index);
    }

    void languageFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The same text is encoded both ways, so the byte-order mark alone must decide the byte
        // order.
        const QString russian = QStringLiteral("APP_Com=Порт\r\nBtn_OK=Отмена\r\n");
        // One key=value per line, split at the first "=". The name must match exactly, blanks
        // included, except for case. The first line for a key wins. CR, LF and CRLF all end a
        // line. A key the file lacks ends up empty.
        QTest::newRow("utf-8 without mark") << QByteArray("APP_Com=Anschluss\r\nBtn_OK=Übernehmen\r\n") << "Btn_OK"
                                            << "Übernehmen";
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF" "APP_Com=Port\r\n") << "APP_Com" << "Port";
        QTest::newRow("utf-16le cyrillic") << Encode(QStringConverter::Utf16LE, russian) << "Btn_OK" << "Отмена";
        QTest::newRow("utf-16be cyrillic") << Encode(QStringConverter::Utf16BE, russian) << "APP_Com" << "Порт";
        QTest::newRow("first line wins") << QByteArray("APP_Com=first\nAPP_Com=second\n") << "APP_Com" << "first";
        QTest::newRow("first wins across case") << QByteArray("app_com=first\nAPP_Com=second\n") << "APP_Com"
                                                << "first";
        QTest::newRow("lower-case key") << QByteArray("app_com=Kom\n") << "APP_Com" << "Kom";
        QTest::newRow("blank-ended key") << QByteArray("APP_Uploading =Lade\n") << "APP_Uploading " << "Lade";
        QTest::newRow("blank-ended key written without blank") << QByteArray("APP_Uploading=Lade\n")
                                                               << "APP_Uploading " << "";
        QTest::newRow("blanks kept") << QByteArray("APP_Com=  Port \r\n") << "APP_Com" << "  Port ";
        QTest::newRow("blank before = is part of the name") << QByteArray("APP_Com =Port\n") << "APP_Com" << "";
        QTest::newRow("equals sign in value") << QByteArray("APP_Com=a=b\n") << "APP_Com" << "a=b";
        QTest::newRow("empty value") << QByteArray("APP_Com=\nBtn_OK=OK\n") << "APP_Com" << "";
        QTest::newRow("CR line ends") << QByteArray("APP_Com=one\rBtn_OK=two\r") << "Btn_OK" << "two";
        // A "\n\r" counts as two line ends, and the last line needs no end of its own.
        QTest::newRow("mixed line ends") << QByteArray("x\r\nAPP_Com=one\n\rBtn_OK=two") << "Btn_OK" << "two";
        QTest::newRow("no end of last line") << QByteArray("APP_Com=last") << "APP_Com" << "last";
        QTest::newRow("line without =") << QByteArray("APP_Com\nBtn_OK=x\n") << "APP_Com" << "";
        QTest::newRow("missing key") << QByteArray("APP_Com=x\n") << "Btn_OK" << "";
    }
    void languageFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The file name plays no part in how the contents are read.
        QVERIFY(LoadLanguageFile(WriteFile(QStringLiteral("Language.XYZ"), bytes)));
        LoadLanguageTexts();
        QCOMPARE(TextOf(key.toUtf8().constData()), value);
    }

    void fileNameWithoutRegardToCase()
    {
        WriteFile(QStringLiteral("language.deu"), "APP_Com=Anschluss\n");
        // Asking for "Language.DEU" finds "language.deu", and the existence check also ignores
        // case. A missing name still returns false.
        QVERIFY(LoadLanguageFile(FDir->filePath(QStringLiteral("Language.DEU"))));
        QCOMPARE(LanguageStrings().Value(u"APP_Com"), QStringLiteral("Anschluss"));
        QVERIFY(LanguageFileExists(FDir->filePath(QStringLiteral("LANGUAGE.Deu"))));
        QVERIFY(!LanguageFileExists(FDir->filePath(QStringLiteral("Language.FRA"))));
    }

    // Until a file is read the built-in English texts stay; a file, even
    // an empty one, gives every key it lacks an empty text.
    void textsAtStart_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no file") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("only a byte-order mark") << true << QByteArray("\xEF\xBB\xBF");
        QTest::newRow("broken byte-order mark") << true << QByteArray("\xEF\xBB" "APP_Com=x\r\n");
    }
    // With no file the English texts stay. Any file that is present makes every text empty: one
    // that is empty, one with only a byte-order mark, or one beginning with two of the three mark
    // bytes, whose APP_Com line is not read either.
    void textsAtStart()
    {
        QFETCH(bool, fileThere);
        QFETCH(QByteArray, bytes);
        const QString path = FDir->filePath(QStringLiteral("Language.DEU"));
        if (fileThere)
            WriteFile(QStringLiteral("Language.DEU"), bytes);
        QCOMPARE(LoadLanguageFile(path), fileThere);
        LoadLanguageTexts();
        for (const TNamedText &item : NamedTexts())
            QCOMPARE(*item.Text, fileThere ? QString() : item.English.toString());
    }

    void switchToLanguageWithoutFile()
    {
        // A key the file lacks is set to empty rather than being left in English.
        QVERIFY(LoadLanguageFile(WriteFile(QStringLiteral("Language.DEU"), "APP_Com=Anschluss\n")));
        LoadLanguageTexts();
        QCOMPARE(Txt::APP_Com, QStringLiteral("Anschluss"));
        // A key the file lacks does not get its English value back.
        QCOMPARE(Txt::Btn_OK, QString());

        // A missing file returns false and keeps the strings read before, so the German text
        // survives LoadLanguageTexts.
        QVERIFY(!LoadLanguageFile(FDir->filePath(QStringLiteral("Language.FRA"))));
        LoadLanguageTexts();
        QCOMPARE(Txt::APP_Com, QStringLiteral("Anschluss"));
    }

    void unreadableFileCountsAsMissing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }
    // A folder or FIFO under the language file's name counts as missing. Loading returns false,
    // writes one line naming the file in any case, keeps the strings read before, and the
    // existence check says no.
    void unreadableFileCountsAsMissing()
    {
        QFETCH(QString, kind);
        QVERIFY(LoadLanguageFile(WriteFile(QStringLiteral("Language.DEU"), "APP_Com=Anschluss\n")));
        const QString path = FDir->filePath(QStringLiteral("Language.RUS"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (!HasNamedPipes)
            QSKIP("no named pipes here");
        else
            QVERIFY(MakeNamedPipe(path));

        TStderrCapture capture;
        QVERIFY(!LoadLanguageFile(FDir->filePath(QStringLiteral("language.rus"))));
        const QByteArray said = capture.Text();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(QString::fromLocal8Bit(said).contains(QStringLiteral("Language.RUS"), FileNameCase), said.constData());
        QVERIFY(!LanguageFileExists(path));

        LoadLanguageTexts();
        QCOMPARE(Txt::APP_Com, QStringLiteral("Anschluss"));
    }

    // The shipped English file starts with a UTF-8 byte-order mark and ends every line, the last
    // included, with CRLF. It must hold every key in the table and no other.
    void shippedEnglishFile()
    {
        const QString path = QStringLiteral(VZR40_SOURCE_DIR "/lang/Language.ENU");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));

        QVERIFY(LoadLanguageFile(path));
        const TLanguageStrings &strings = LanguageStrings();
        // The messages keep their fixed wording; captions may read better
        // than the built-in ones (the working and display modes have no
        // English built-in text at all).
        for (const TNamedText &item : NamedTexts()) {
            QVERIFY2(strings.Contains(item.Key), qPrintable(item.Key.toString()));
            // Keys starting with "App", in any case, are messages, and their values must equal the
            // built-in English exactly.
            if (item.Key.startsWith(u"App", Qt::CaseInsensitive))
                QCOMPARE(strings.Value(item.Key), item.English.toString());
        }
        // Nothing else, and no key twice.
        QCOMPARE(strings.Count(), qsizetype(NamedTexts().size()));
        for (const auto &line : strings.Lines())
            QVERIFY2(FindNamedText(line.first), qPrintable(line.first));
    }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"
