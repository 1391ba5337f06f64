/*
 * Checks how CusLabel.ini is read and searched: the file lines and the label lookup that the
 * program uses. The labels test writes the same lines in UTF-8 with or without a byte-order mark,
 * and in UTF-16 of either byte order, with each of three line ends. Every variant must give the
 * same lookups: the first match ignoring case wins, the value is split at the first '=', and an
 * unknown or null key falls back as shown. Two further tests cover a file that is absent or is a
 * folder, and a file holding no text or ending in an odd byte.
 */
#include <QtTest>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/utility.h"
#include "workspace/custom_label.h"

namespace {

// Turns the text into the bytes of the named encoding. Each encoding with "bom" in its name gets
// its byte-order mark in front. Any name that is neither UTF-8 variant is encoded as UTF-16,
// little-endian only for "utf-16le bom".
QByteArray Encode(const QString &text, const QString &encoding)
{
    if (encoding == QLatin1String("utf-8"))
        return text.toUtf8();
    if (encoding == QLatin1String("utf-8 bom"))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    const bool le = encoding == QLatin1String("utf-16le bom");
    QStringEncoder encode(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The byte-order mark is written by hand because QStringEncoder, built without flags as here,
    // does not add one.
    return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encode(text));
}

}  // namespace

class TestCustomLabel : public QObject {
    Q_OBJECT
private slots:
    void labels_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnd");
        for (const char *encoding : {"utf-8", "utf-8 bom", "utf-16le bom", "utf-16be bom"}) {
            for (const char *end : {"\r\n", "\n", "\r"}) {
                // Row names spell out the line end: a two-character end is "CR LF", otherwise the
                // single character picks "LF" or "CR".
                const QString name = QStringLiteral("%1, %2").arg(QLatin1String(encoding),
                    end[1] ? QStringLiteral("CR LF") : end[0] == '\n' ? QStringLiteral("LF") : QStringLiteral("CR"));
                QTest::newRow(qPrintable(name)) << QString::fromLatin1(encoding) << QString::fromLatin1(end);
            }
        }
    }
    void labels()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnd);
        // The lines test the lookup rules. "MODEL-A" comes before "model-a", so the first match
        // wins. "HW1" has no '=' and is passed over. "SW=2=x" splits at the first '='. "EMPTY="
        // gives an empty value. " SPACED" keeps its leading blank and so matches nothing. The
        // trailing empty string leaves the file ending in a line end.
        const QStringList lines = {
            "MODEL-A=Door Panel A",
            "model-a=Second",
            "HW1",
            "hw1=Board 1",
            "SW=2=x",
            "EMPTY=",
            " SPACED=no",
            "T\u00DCR=T\u00FCrmodul",
            "",
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("CusLabel.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Encode(lines.join(lineEnd), encoding));
        file.close();

        const std::optional<QStringList> list = LoadCusLabelList(path);
        QVERIFY(list.has_value());
        QCOMPARE(CustomLabel(list, QStringLiteral("model-a")), QStringLiteral("Door Panel A"));
        QCOMPARE(CustomLabel(list, QStringLiteral("HW1")), QStringLiteral("Board 1"));
        QCOMPARE(CustomLabel(list, QStringLiteral("sw")), QStringLiteral("2=x"));
        QCOMPARE(CustomLabel(list, QStringLiteral("EMPTY")), QString());
        // No line matches "SPACED" exactly, so the key itself comes back, just as for "V1.02",
        // which is in no line at all.
        QCOMPARE(CustomLabel(list, QStringLiteral("SPACED")), QStringLiteral("SPACED"));
        QCOMPARE(CustomLabel(list, QStringLiteral("t\u00FCr")), QStringLiteral("T\u00FCrmodul"));
        QCOMPARE(CustomLabel(list, QStringLiteral("V1.02")), QStringLiteral("V1.02"));
        // A null key gives a null result, never a key of its own.
        QCOMPARE(CustomLabel(list, QString()), QString());
    }

    void noFileNoList()
    {
        QTemporaryDir dir;
        SetAppPathForTesting(dir.path() + QLatin1Char('/'));
        QCOMPARE(CusLabelFileName(), dir.filePath(QStringLiteral("CusLabel.ini")));
        const std::optional<QStringList> list = LoadCusLabelList(CusLabelFileName());
        // The absent file gives no list at all, which differs from an empty one. The lookup then
        // returns the key unchanged.
        QVERIFY(!list.has_value());
        QCOMPARE(CustomLabel(list, QStringLiteral("VZR40-A")), QStringLiteral("VZR40-A"));
        // A folder at the path also yields no list.
        QVERIFY(!LoadCusLabelList(dir.path()).has_value());
    }

    void emptyFileMatchesNothing()
    {
        // A byte-order mark alone gives no lines, and a null key still finds nothing.
        const QStringList lines = CusLabelLines(QByteArray("\xFF\xFE"));
        QVERIFY(lines.isEmpty());
        QCOMPARE(CustomLabel(lines, QString()), QString());
        // A stray odd byte of UTF-16 does not stop the lines before it.
        QCOMPARE(CustomLabel(CusLabelLines(QByteArray("\xFF\xFE" "A\0=\0B\0\n\0C", 11)), QStringLiteral("a")),
                 QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TestCustomLabel)
#include "tst_custom_label.moc"
