/*
 * Checks that a device-file save and a card-file save each fail cleanly under four causes: a
 * read-only folder, a read-only file, a file size limit and a missing folder. Each data row writes
 * an old file, sets up the failure, then runs the new save through RunInChild, where the user
 * switch and the size limit are set. The child passes back a byte report of the error text and the
 * record's file name. The parent compares that report with the row's expected reason, then checks
 * that the old file's bytes are unchanged and that the folder holds only the old file.
 */
#include <functional>

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/errors.h"
#include "device/device_data.h"
#include "file_helpers.h"
#include "support/run_in_child.h"

// A save that cannot be completed reports why and leaves the old file as it
// was, with no temporary file beside it.

namespace {

// Picks the save path under test: the record's own SaveToFile, or the static SaveCardList.
enum class TKind { Device, Cards };
enum class TFailure {
    ReadOnlyFolder,  // checked by an unprivileged user: root writes anywhere
    ReadOnlyFile,    // in a folder that may be written
    SizeLimit,       // RLIMIT_FSIZE below the new file's size
    MissingFolder,
};

// Returned by the child when no EFileError was thrown; having no newline, it splits into one line
// and fails the two-line check.
const char *const NoError = "saved";

// Card numbers are 100000 + i padded to eight digits, so i = 0 gives "00100000".
TCardList Cards(int Count)
{
    TCardList cards;
    for (int i = 0; i < Count; ++i)
        cards.push_back({QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0')), QStringLiteral("01"), {}});
    return cards;
}

// Some 40 KB as a device file.
void FillNames(TDevice_VZR40 &D)
{
    // Three hundred names whose second value cycles 1 to 32, so i = 33 gives 2.
    TNameList names;
    for (int i = 0; i < 300; ++i)
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Occupant number %1").arg(i), i % 32 + 1,
                                                        QStringLiteral("%1").arg(i)));
    D.SetNameList(names);
}

} // namespace

Q_DECLARE_METATYPE(TKind)
Q_DECLARE_METATYPE(TFailure)

class TestFileSave : public QObject {
    Q_OBJECT

private slots:
    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<TFailure>("failure");
        QTest::addColumn<QString>("reason");
        // Each kind gets all four failures, named for example "card file, missing folder"; reason
        // is a substring that the error message must contain.
        for (const auto &[kind, name] : {std::pair{TKind::Device, "device file"}, std::pair{TKind::Cards, "card file"}}) {
            QTest::addRow("%s, read-only folder", name) << kind << TFailure::ReadOnlyFolder << "Permission denied";
            QTest::addRow("%s, read-only file", name) << kind << TFailure::ReadOnlyFile << "is not writable";
            QTest::addRow("%s, file size limit", name) << kind << TFailure::SizeLimit << "File too large";
            QTest::addRow("%s, missing folder", name) << kind << TFailure::MissingFolder << "No such file or directory";
        }
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(TKind, kind);
        QFETCH(TFailure, failure);
        QFETCH(QString, reason);

        QTemporaryDir top;
        QVERIFY(top.isValid());
        // Group and others may read and enter the top folder, so a child that has dropped to an
        // unprivileged user can still reach the site folder.
        QVERIFY(QFile::setPermissions(top.path(), QFile::permissions(top.path()) | QFile::ExeOther | QFile::ExeGroup
                                                      | QFile::ReadOther | QFile::ReadGroup));
        QString folder = top.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkdir(folder));
        const QString oldName = kind == TKind::Device ? QStringLiteral("old.ddx") : QStringLiteral("old.acd");
        const QString oldPath = folder + QLatin1Char('/') + oldName;

        // The first save of an empty record is the old file; FillNames later makes the record's
        // new save about 40 KB.
        TDevice_VZR40 device;
        const TCardList oldCards = Cards(2);
        if (kind == TKind::Device)
            device.SaveToFile(oldPath);
        else
            TDevice_VZR40::SaveCardList(oldCards, QString(), QString(), oldPath);
        const QByteArray oldBytes = ReadBytes(oldPath);
        QVERIFY(!oldBytes.isEmpty());

        FillNames(device);
        const TCardList newCards = Cards(1000);
        QString target = oldPath;
        // Aims the save into a subfolder that is never created.
        if (failure == TFailure::MissingFolder)
            target = folder + QStringLiteral("/gone/") + oldName;
        // Only the permission cases need an unprivileged user, since root passes the permission
        // checks.
        const bool unprivileged = failure == TFailure::ReadOnlyFolder || failure == TFailure::ReadOnlyFile;
        // The file itself is read-only, while the folder is writable by anyone, so only the file's
        // own mode can stop the save.
        if (failure == TFailure::ReadOnlyFile) {
            QVERIFY(QFile::setPermissions(oldPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteGroup | QFile::WriteOther));
        }
        // The reverse case: the file is writable by anyone, but nobody may write in the folder, so
        // no new file can be made there.
        if (failure == TFailure::ReadOnlyFolder) {
            QVERIFY(QFile::setPermissions(oldPath, QFile::permissions(oldPath) | QFile::WriteOther | QFile::WriteGroup));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        }

        // The child reports the error text, then the record's file name.
        const QByteArray report = RunInChild([&]() -> QByteArray {
            // The group is dropped before the user, because after setuid the process may no longer
            // change its group.
            if (unprivileged && geteuid() == 0) {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    return "skip: cannot drop to an unprivileged user";
            }
            if (failure == TFailure::SizeLimit) {
                // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead
                // of killing the child.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit {};
                // Keeps the hard limit as read and lowers only the soft limit, to 16 KB.
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 16 * 1024;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return "skip: cannot set a file size limit";
            }
            try {
                if (kind == TKind::Device)
                    device.SaveToFile(target);
                else
                    TDevice_VZR40::SaveCardList(newCards, QStringLiteral("1"), QStringLiteral("2"), target);
                return NoError;
            } catch (const EFileError &e) {
                // The second line is the record's file name after the failed save.
                return e.Message().toUtf8() + '\n' + device.DeviceFile().toUtf8();
            }
        });
        // Gives the owner write access back so that QTemporaryDir can remove the folder; this runs
        // before QSKIP, so skipped rows are cleaned up too.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (report.startsWith("skip: "))
            QSKIP(report.constData());

        const QStringList lines = QString::fromUtf8(report).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(reason), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QDir::toNativeSeparators(target)), qPrintable(lines[0]));
        // Only the device save may move the record's file name, so only that case checks it stayed
        // the old path.
        if (kind == TKind::Device)
            QCOMPARE(lines[1], oldPath);
        QCOMPARE(ReadBytes(oldPath), oldBytes);
        // A single entry means neither a temporary file nor the missing subfolder was left behind.
        QCOMPARE(FolderEntries(folder), QStringList{oldName});
    }

    // The same saves without a limit go through, so the failures above are the limits' doing.
    void saveReplacesOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.ddx"));
        TDevice_VZR40 device;
        device.SaveToFile(path);
        FillNames(device);
        device.SaveToFile(path);
        // Above the 16 KB limit used by the size-limit rows.
        QVERIFY(ReadBytes(path).size() > 16 * 1024);
        QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("new.ddx")});
        TDevice_VZR40 loaded;
        loaded.LoadFromFile(path);
        QCOMPARE(loaded.NameList().size(), size_t(300));
    }
};

QTEST_GUILESS_MAIN(TestFileSave)
#include "tst_file_save.moc"
