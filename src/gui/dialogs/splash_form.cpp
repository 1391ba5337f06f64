/*
 * Draws and shows the start-up splash: Splash.bmp from the program folder or a built-in picture,
 * with the program name and a loading line painted over it in the current language. ApplyLanguage
 * repaints the whole picture, so it can run again after a language change. It stores the result in
 * FPicture and on the QSplashScreen. The constructor's timer calls Hide after ShowMs, and Hide may
 * be called earlier.
 */
#include "gui/dialogs/splash_form.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSplashScreen>
#include <QTimer>

#include "app/config.h"
#include "common/user_file.h"
#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"

QImage UserSplashImage()
{
    QByteArray data;
    QString error;
    // A failed read gives a null image, and so does data QImage cannot decode; either way the
    // built-in picture is used.
    if (!ReadUserFile(ProgramFolder() + QStringLiteral("Splash.bmp"), QStringLiteral("a picture"), data, error))
        return QImage();
    return QImage::fromData(data);
}

TSplashForm::TSplashForm(bool Show, QObject *Parent) : QObject(Parent)
{
    setObjectName(QStringLiteral("TSplashForm"));
    FSplash = std::make_unique<QSplashScreen>();
    FSplash->setObjectName(QStringLiteral("SplashScreen"));
    FSplash->setFixedSize(SplashWidth, SplashHeight);
    ApplyLanguage();
    if (!Show)
        return;
    FSplash->show();
    FSplash->raise();
    // The timer has this holder as its context, so it does not fire once the holder is destroyed.
    QTimer::singleShot(ShowMs, this, &TSplashForm::Hide);
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::Hide()
{
    if (FSplash)
        FSplash->hide();
}

void TSplashForm::ApplyLanguage()
{
    QPixmap picture(SplashWidth, SplashHeight);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QImage user = UserSplashImage();
    FUserPicture = !user.isNull();
    if (FUserPicture) {
        // Centred at its own size; a larger picture is cut on every side.
        p.drawImage((SplashWidth - user.width()) / 2, (SplashHeight - user.height()) / 2, user);
    } else {
        p.drawPixmap(0, 0, BuiltInSplashPicture(SplashWidth, SplashHeight));
    }

    QFont name(QStringLiteral("Tahoma"));
    name.setPixelSize(12);
    p.setFont(name);
    p.setPen(QColor(0x30, 0x30, 0x30));
    const QRect nameRect(15, SplashHeight - 26, SplashWidth - 30, 18);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, Txt::App_SplashAppName);

    QFont loading(QStringLiteral("Tahoma"));
    loading.setPixelSize(19);
    p.setFont(loading);
    p.setPen(Qt::black);
    p.drawText(QRect(110, 76, SplashWidth - 120, 28), Qt::AlignLeft | Qt::AlignVCenter, Txt::App_SplashLoading);
    p.end();

    FPicture = picture;
    FSplash->setPixmap(FPicture);
}
