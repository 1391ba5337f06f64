#include "common/save_file.h"

#include <QDir>
#include <QSaveFile>

#include "common/errors.h"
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

void SaveFileAtomic(const QByteArray &Data, const QString &FileName)
{
    QString reason;
    if (!WriteFileAtomic(Data, FileName, reason))
        throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(FileName), reason));
}
