// Time from starting vzr40-config to its main window shown: the program is
// copied into a fresh program folder with the language files and a
// Config.xml whose port leads nowhere, started, and stopped as soon as it
// says the window is up (VZR40_QUIT_WHEN_SHOWN). Without a display it runs
// on the offscreen platform.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


// Starts the copied program runs times (argv[1], at least 1, default 10) and prints the min,
// median and max time until it reports its window shown.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("vzr40-config"));
    // VZR40_CONFIG_PATH and VZR40_SOURCE_DIR are string macros supplied at build time; the program
    // is copied so each start sees a fresh program folder.
    if (!dir.isValid() || !QFile::copy(QStringLiteral(VZR40_CONFIG_PATH), program)) {
        std::fprintf(stderr, "cannot copy %s\n", VZR40_CONFIG_PATH);
        return 1;
    }
    const QDir lang(QStringLiteral(VZR40_SOURCE_DIR "/lang"));
    for (const QString &name : lang.entryList(QDir::Files))
        QFile::copy(lang.filePath(name), dir.filePath(name));
    QDir(dir.path()).mkdir(QStringLiteral("ports"));
    // ports/COM1 links to ports/none, which is never created, so port 1 named in Config.xml opens
    // nothing.
    QFile::link(dir.filePath(QStringLiteral("ports/none")), dir.filePath(QStringLiteral("ports/COM1")));
    QFile config(dir.filePath(QStringLiteral("Config.xml")));
    if (!config.open(QIODevice::WriteOnly)
        || config.write("<Root>\n  <ComPort PortNum=\"1\" BaudRate=\"9615\" />\n  <Language Language=\"ENU\" />\n</Root>\n") < 0) {
        std::fprintf(stderr, "cannot write Config.xml\n");
        return 1;
    }
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VZR40_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("VZR40_PORT_DIR"), dir.filePath(QStringLiteral("ports")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Offscreen is chosen only when none of the three variables is set, so an explicit platform is
    // kept.
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY"))
        && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        // Merged channels let the marker be found whichever stream the program writes it to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        p.start(program, {});
        bool shown = false;
        QByteArray said;
        // Stops on the marker; waitForReadyRead returns false after 30 s of silence or when the
        // process exits, leaving shown false.
        while (!shown && p.waitForReadyRead(30000)) {
            said += p.readAll();
            shown = said.contains("shown\n");
        }
        // Timed at the marker, before waiting for exit, so shutdown is not counted.
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        p.waitForFinished(30000);
        if (!shown) {
            std::fprintf(stderr, "run %d: the window was not shown\n%s", i + 1, said.constData());
            return 1;
        }
        times << ms;
    }
    // After sorting, times[size / 2] is the median; with 10 runs it is index 5, the upper of the
    // middle two.
    std::sort(times.begin(), times.end());
    std::printf("start to main window shown (%s, %d runs): min %.1f ms, median %.1f ms, max %.1f ms\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default platform"))), runs,
                times.first(), times[times.size() / 2], times.last());
    return 0;
}
