/*
 * Converts the arguments from the local 8-bit encoding and creates a QGuiApplication only when a
 * PDF will be written. Otherwise it creates a QCoreApplication, and Cli::Main gets the arguments
 * after the program name.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include "cli/cli.h"
#include "cli/console.h"
#include "common/platform.h"

int main(int argc, char *argv[])
{
    MarkProgramRunning();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (Cli::WritesPdf(args)) {
        // Reports are drawn with Qt GUI.
        Cli::UseReportPlatform();
        QGuiApplication app(argc, argv);
        return Cli::Main(app.arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return Cli::Main(app.arguments().mid(1));
}
