#include "common/save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "common/errors.h"
#include "common/platform.h"
#include "common/user_file.h"

bool WriteFileAtomic(const QByteArray &Data, const QString &FileName, QString &Reason)
{
    // Renaming over a device (CON.ddx on Windows), a pipe or a folder
    // would not save anything.
    const TUserFile target = UserFile(FileName);
    if (target.Kind == TUserFileKind::Other || target.Kind == TUserFileKind::Folder) {
        Reason = QStringLiteral("it is %1").arg(target.What.isEmpty() ? target.Error : target.What);
        return false;
    }
    // Without a write to the folder nothing is written at all: no fallback to
    // overwriting the old file in place.
    QSaveFile file(FileName);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a failing write reports the system's reason
    // instead of a later flush's "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Reason = file.errorString();
        return false;
    }
    // A short write (full disk, size limit) carries no error; the next one
    // fails with the system's reason.
    for (qint64 done = 0; done < Data.size();) {
        const qint64 n = file.write(Data.constData() + done, Data.size() - done);
        if (n <= 0) {
            Reason = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += n;
    }
    if (!file.commit()) {
        Reason = file.errorString();
        return false;
    }
    return true;
}

namespace {

// A save first writes "<name>.XXXXXX" beside the file, within the file
// system's 255.
constexpr qsizetype MaxSavedNameLength = 255 - 7;

[[noreturn]] void ThrowCannotWrite(const QString &FileName, const QString &Reason)
{
    throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(FileName), Reason));
}

} // namespace

QString SaveTargetProblem(const QString &FileName)
{
    const TUserFile target = UserFile(FileName);
    if (target.Kind == TUserFileKind::Folder || target.Kind == TUserFileKind::Other)
        return target.What.isEmpty() ? target.Error : QStringLiteral("it is %1").arg(target.What);
    const QFileInfo info(FileName);
    if (FileNameLength(info.fileName()) > MaxSavedNameLength)
        return QStringLiteral("the file name is too long (at most %1 characters)").arg(MaxSavedNameLength);
    if (!info.absoluteDir().exists())
        return QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(info.absolutePath()));
    // Windows refuses to replace a read-only file only at the very end.
    if (target.Kind == TUserFileKind::Regular && !info.isWritable())
        return QStringLiteral("the file is read-only");
    // The file a save makes first, made and taken away again: the folder's
    // rights and the length of the name and the path are the system's to
    // judge.
    QSaveFile probe(FileName);
    probe.setDirectWriteFallback(false);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return QString();
}

void CheckSaveTarget(const QString &FileName)
{
    const QString problem = SaveTargetProblem(FileName);
    if (!problem.isEmpty())
        ThrowCannotWrite(FileName, problem);
}

void SaveFileAtomic(const QByteArray &Data, const QString &FileName)
{
    QString reason;
    if (!WriteFileAtomic(Data, FileName, reason))
        ThrowCannotWrite(FileName, reason);
}
