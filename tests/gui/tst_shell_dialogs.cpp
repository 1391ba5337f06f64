/*
 * Tests the serial-port settings dialog and the splash screen on their own. Each test gets a
 * TGuiHarness whose program folder is started in init, and cleanup fails the test on any problem
 * the harness recorded. The port dialog reads and writes the Config globals (ConfigPort,
 * ConfigBaud, ConfigUseNetwork, ConfigNetAddress), so each test sets them, either through
 * Config.xml and StartUp or directly, before building the dialog. The splash tests place
 * Splash.bmp in the program folder before constructing TSplashForm, then check the 300 x 180
 * picture it produces.
 */
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplashScreen>

#include <sys/stat.h>

#include "app/config.h"
#include "gui/dialogs/comm_setting_form.h"
#include "gui/gui_harness.h"
#include "gui/dialogs/splash_form.h"
#include "l10n/language_str.h"

// The serial-port dialog and the splash on their own.
class TestShellDialogs : public QObject {
    Q_OBJECT

    TGuiHarness *FHarness = nullptr;

    // Gathers the box's item texts for failure messages.
    static QStringList Entries(const QComboBox &Box)
    {
        QStringList out;
        for (int i = 0; i < Box.count(); ++i)
            out << Box.itemText(i);
        return out;
    }

private slots:
    void init()
    {
        FHarness = new TGuiHarness;
        QVERIFY(FHarness->Folder.IsValid());
        FHarness->Folder.StartUp();
    }
    void cleanup()
    {
        // The problems are read before the harness is deleted. The check comes after the delete,
        // so a failure still frees the harness.
        const QString problems = FHarness->Problems();
        delete FHarness;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // The port of Config.xml is the selected entry, also one beyond COM12,
    // which is shown as an entry of its own rather than lost; OK stores the
    // chosen one and keeps the bus speed. The network is the last entry.
    void portChoice_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        // COM3 gives 13 entries, presumably COM1 to COM12 plus the network entry. COM15 adds its
        // own entry, giving 14.
        QTest::newRow("COM3, choose COM7") << 3 << 13 << "COM7" << true << 7;
        QTest::newRow("COM3, cancel") << 3 << 13 << "COM7" << false << 3;
        QTest::newRow("COM15 kept") << 15 << 14 << "COM15" << true << 15;
        QTest::newRow("COM15, choose COM2") << 15 << 14 << "COM2" << true << 2;
    }
    void portChoice()
    {
        QFETCH(int, configured);
        QFETCH(int, entries);
        QFETCH(QString, choose);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        // Config.xml is rewritten and reloaded, so ConfigPort comes from the file, as the next
        // check confirms.
        FHarness->Folder.WriteConfig(configured);
        FHarness->Folder.StartUp();
        QCOMPARE(ConfigPort, configured);
        TCommSettingForm dialog(FHarness->Prompts, nullptr);
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("Edit_ComPort"));
        QVERIFY(box);
        QCOMPARE(box->count(), entries);
        // A prefix match is used because each entry carries more text after the port name.
        QVERIFY2(box->currentText().startsWith(QStringLiteral("COM%1").arg(configured)), qPrintable(box->currentText()));
        QVERIFY(!dialog.findChild<QSpinBox *>(QStringLiteral("Edit_BaudRate"))->isVisibleTo(&dialog));
        QCOMPARE(box->accessibleName(), Txt::Label_ComPort);

        // The trailing blank keeps "COM1" from also matching "COM12".
        const int index = box->findText(choose + QLatin1Char(' '), Qt::MatchStartsWith);
        QVERIFY2(index >= 0, qPrintable(Entries(*box).join(QLatin1Char(','))));
        box->setCurrentIndex(index);
        dialog.findChild<QPushButton *>(ok ? QStringLiteral("Btn_OK") : QStringLiteral("Btn_Cancel"))->click();
        // OK accepts the dialog and Cancel rejects it. Only OK changes ConfigPort.
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(ConfigPort, stored);
        // The bus speed stays 9615 after both OK and Cancel.
        QCOMPARE(ConfigBaud, 9615);
    }

    // The network entry: its fields are filled from Config.xml's address,
    // OK stores the address typed; an address that is none keeps the dialog
    // open with the reason, and the choice as it was.
    void networkChoice_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("rfc2217");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("RFC 2217") << "10.0.0.5" << 4001 << true << "rfc2217://10.0.0.5:4001";
        QTest::newRow("raw, by name") << " ds-block-c.example " << 2001 << false << "socket://ds-block-c.example:2001";
        // An IPv6 host is stored in brackets, so its colons stay apart from the port.
        QTest::newRow("IPv6") << "fe80::1" << 7000 << false << "socket://[fe80::1]:7000";
        QTest::newRow("no host") << "" << 4001 << true << "";
        QTest::newRow("blank inside the host") << "ds block" << 4001 << true << "";
    }
    void networkChoice()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, rfc2217);
        QFETCH(QString, stored);
        // The globals are set directly, without Config.xml. The old address also fills the network
        // fields.
        ConfigPort = 2;
        ConfigUseNetwork = false;
        ConfigNetAddress = QStringLiteral("socket://old.example:3000");
        TCommSettingForm dialog(FHarness->Prompts, nullptr);
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("Edit_ComPort"));
        auto *hostEdit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit_NetHost"));
        auto *portEdit = dialog.findChild<QSpinBox *>(QStringLiteral("Edit_NetPort"));
        auto *protocol = dialog.findChild<QComboBox *>(QStringLiteral("Edit_NetProtocol"));
        QVERIFY(box && hostEdit && portEdit && protocol);
        QCOMPARE(hostEdit->text(), QStringLiteral("old.example"));
        QCOMPARE(portEdit->value(), 3000);
        // The network fields stay disabled until the network entry, the last one, is chosen.
        QVERIFY(!hostEdit->isEnabled());
        QCOMPARE(box->itemText(box->count() - 1), Txt::Label_Network);
        box->setCurrentIndex(box->count() - 1);
        QVERIFY(hostEdit->isEnabled());
        hostEdit->setText(host);
        portEdit->setValue(port);
        protocol->setCurrentIndex(rfc2217 ? 1 : 0);
        dialog.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->click();
        // A refused address shows exactly one error, leaves the dialog unaccepted and leaves both
        // network globals as they were.
        if (stored.isEmpty()) {
            QCOMPARE(FHarness->Prompts.Errors(), QStringList {Txt::APP_NetBadAddress});
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(!ConfigUseNetwork);
            QCOMPARE(ConfigNetAddress, QStringLiteral("socket://old.example:3000"));
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(ConfigUseNetwork);
        QCOMPARE(ConfigNetAddress, stored);
        // Choosing the network leaves the serial port setting untouched.
        QCOMPARE(ConfigPort, 2);
    }

    // Beside each port: the device it stands for here, marked when present.
    void portTargets()
    {
        const QString dir = FHarness->PortDir();
        QVERIFY(WriteBytes(dir + QStringLiteral("/tty-fake"), QByteArray()));
        // COM2 is a link to an existing file, so entry 1 (COM2, since entries start at COM1) names
        // the target and is marked present under UserRole + 1.
        QVERIFY(QFile::link(dir + QStringLiteral("/tty-fake"), dir + QStringLiteral("/COM2")));
        // MissingPort(4) is expected to leave COM4 pointing at a device that does not exist, so
        // entry 3 is marked absent.
        QVERIFY(FHarness->MissingPort(4));
        ConfigPort = 1;
        TCommSettingForm dialog(FHarness->Prompts, nullptr);
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("Edit_ComPort"));
        QVERIFY(box);
        QVERIFY2(box->itemText(1).contains(QStringLiteral("tty-fake")), qPrintable(box->itemText(1)));
        QCOMPARE(box->itemData(1, Qt::UserRole + 1).toBool(), true);
        QVERIFY2(box->itemText(3).contains(QStringLiteral("no-such-device")), qPrintable(box->itemText(3)));
        QCOMPARE(box->itemData(3, Qt::UserRole + 1).toBool(), false);
        // COM5 has no link: the converter's device node is meant.
        QVERIFY2(box->itemText(4).contains(QStringLiteral("/dev/ttyUSB4")), qPrintable(box->itemText(4)));
    }

    // Splash.bmp replaces the built-in picture only when it is a regular
    // file holding a picture; it is centred, cut on every side when larger.
    void splashPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("user");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("colour");
        // Each non-picture kind falls back to the built-in picture, and a null probe skips the
        // colour check.
        QTest::newRow("none") << "none" << false << QPoint() << QColor();
        QTest::newRow("not a picture") << "text" << false << QPoint() << QColor();
        QTest::newRow("empty file") << "empty" << false << QPoint() << QColor();
        QTest::newRow("a folder") << "folder" << false << QPoint() << QColor();
        QTest::newRow("a named pipe") << "fifo" << false << QPoint() << QColor();
        // Filled red with a blue 10 by 10 square at its top left.
        QTest::newRow("100 x 60, its corner") << "100x60" << true << QPoint(102, 62) << QColor(Qt::blue);
        // (98, 58) lies just outside the picture, on the white background.
        QTest::newRow("100 x 60, outside") << "100x60" << true << QPoint(98, 58) << QColor(Qt::white);
        // A 400 x 300 picture is offset by (-50, -60), so (2, 2) shows its point (52, 62), which
        // is red.
        QTest::newRow("400 x 300, cut") << "400x300" << true << QPoint(2, 2) << QColor(Qt::red);
    }
    void splashPicture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, user);
        QFETCH(QPoint, probe);
        QFETCH(QColor, colour);
        const QString path = FHarness->Folder.FilePath(QStringLiteral("Splash.bmp"));
        if (kind == QLatin1String("text")) {
            // The file starts with "BM" but holds no bitmap, so it must be refused.
            QVERIFY(WriteBytes(path, "BM this is no bitmap at all"));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(WriteBytes(path, QByteArray()));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("fifo")) {
            // A named pipe is not a regular file, so it must be skipped rather than read.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind != QLatin1String("none")) {
            // A kind such as "100x60" is split into width and height.
            const QStringList size = kind.split(QLatin1Char('x'));
            QImage image(size[0].toInt(), size[1].toInt(), QImage::Format_RGB32);
            image.fill(Qt::red);
            QPainter(&image).fillRect(0, 0, 10, 10, Qt::blue);
            QVERIFY(image.save(path, "BMP"));
        }
        TSplashForm splash(false);
        QCOMPARE(splash.UsesUserPicture(), user);
        const QImage picture = splash.Picture().toImage();
        // The picture is 300 x 180 whatever file was found.
        QCOMPARE(picture.size(), QSize(300, 180));
        if (!probe.isNull())
            QCOMPARE(QColor(picture.pixel(probe)), colour);
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShellDialogs)
#include "tst_shell_dialogs.moc"
