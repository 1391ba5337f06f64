// vzr40-config: the configuration and service tool's window.

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "app/startup.h"
#include "gui/main_form.h"
#include "gui/widgets/pictures.h"
#include "gui/dialogs/splash_form.h"
#include "common/prompts.h"
#include "l10n/language_str.h"

int main(int argc, char *argv[])
{
    StartUpBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vzr40-config"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vzr40.Config"));
    QApplication::setWindowIcon(ProgramIcon());
    StartUpConfiguration();

    TSplashForm splash;
    app.processEvents();
    TMainForm window;
    QObject::connect(&window, &TMainForm::FirstShown, &splash, &TSplashForm::Hide);
    // For the start-up benchmark: say when the window is up, then leave.
    if (qEnvironmentVariableIsSet("VZR40_QUIT_WHEN_SHOWN")) {
        QObject::connect(&window, &TMainForm::FirstShown, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }
    // "vzr40-config FILE": a device or access-card file, as the desktop
    // entry passes a file opened from the file manager.
    QStringList arguments = QCoreApplication::arguments();
    // "--demo": a simulated door station instead of the configured port.
    if (arguments.removeAll(QStringLiteral("--demo")) > 0) {
        QString why;
        if (!window.StartDemo(why)) {
            window.Prompts().ShowError(Txt::APP_DemoFailed.arg(why));
            return 1;
        }
    }
    if (arguments.size() > 1)
        window.OpenWhenShown(arguments.at(1));
    window.show();
    return app.exec();
}
