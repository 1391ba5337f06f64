/*
 * Turns the simulator's command line into a TSimArgs and supplies its usage text. ParseSimArgs
 * walks the arguments once, taking each option as "--name value" or "--name=value". It hands the
 * values of --online, --fault and --listen to ParseAddressList, ParseFault and ParseListen, which
 * check their own syntax and ranges. Each parser writes its output only after the value passed its
 * checks; otherwise it leaves a message in Error, when one is given, and returns false.
 */
#include "sim/sim_args.h"

#include <QRegularExpression>

QString SimUsage()
{
    return QStringLiteral(
        "usage: vzr40-sim [--port N] [--port-dir DIR] [--listen [HOST:]PORT]\n"
        "                 [--state FILE.json] [--save-state FILE.json] [--quit-at-eof]\n"
        "                 [--cards N] [--model TEXT] [--serial DIGITS10] [--online LIST] [--pace]\n"
        "                 [--usb-latency MS] [--seed N] [--fault KIND[=VALUE]]...\n"
        "--usb-latency: a USB converter between host and line: the host's bytes take their\n"
        "               wire time, the door station's reach the host in packets of up to 62\n"
        "               bytes when its latency timer of MS fires (FTDI: 16)\n"
        "faults: drop-ack=RATE bad-checksum=RATE no-reply=RATE noise=RATE stuff absent slow-reply=MS\n"
        "LIST: addresses 1 to 32 such as 1-8,12,32\n"
        "--listen: serve one raw TCP client at a time on HOST:PORT instead of a\n"
        "          pseudo-terminal (HOST 127.0.0.1 unless given; PORT 0: a free one)\n"
        "standard input, one a line: card NNNNNNNN, unplug, plug, online LIST, offline LIST,\n"
        "                            trace N, bytes, save, quit\n");
}

// Each comma-separated part is trimmed and must be N or N-M with one or two digits. For example,
// "1-3, 2,32" yields 1, 2, 3, 32: the repeated 2 is dropped and the first-seen order is kept. An
// empty text or an empty part fails the match and refuses the whole list, and Out keeps its old
// value on any refusal.
bool ParseAddressList(const QString &Text, QList<int> &Out, QString *Error)
{
    static const QRegularExpression item(QStringLiteral("^(\\d{1,2})(?:-(\\d{1,2}))?$"));
    QList<int> list;
    for (const QString &part : Text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part.trimmed());
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        // A single N uses from as to. "5-3" fails on to < from, "0" fails on from < 1, and "30-33"
        // fails on to > 32.
        if (!m.hasMatch() || from < 1 || to > 32 || to < from) {
            if (Error)
                *Error = QStringLiteral("bad address list \"%1\": use addresses 1 to 32 such as 1-8,12,32").arg(Text);
            return false;
        }
        // The contains test drops addresses already taken from an earlier part.
        for (int a = from; a <= to; ++a)
            if (!list.contains(a))
                list.append(a);
    }
    Out = list;
    return true;
}

// Splits at the first '=' into kind and value. Rate kinds need a value from 0 to 1, so "noise"
// alone fails because the null value does not convert. Flag kinds refuse any '=', even "stuff=",
// and slow-reply takes 0 to 60000 milliseconds. Only the named field of Faults changes, so
// repeated --fault options add up and a later one of the same kind overwrites an earlier one.
bool ParseFault(const QString &Text, TSimFaults &Faults, QString *Error)
{
    const int eq = Text.indexOf(QLatin1Char('='));
    const QString kind = eq < 0 ? Text : Text.left(eq);
    const QString value = eq < 0 ? QString() : Text.mid(eq + 1);
    auto fail = [&](const QString &Why) {
        if (Error)
            *Error = QStringLiteral("bad fault \"%1\": %2").arg(Text, Why);
        return false;
    };
    // Shared by the four rate kinds; the field is written only after the range check.
    auto rate = [&](double &Field) {
        bool ok = false;
        const double r = value.toDouble(&ok);
        if (!ok || r < 0 || r > 1)
            return fail(QStringLiteral("%1 needs a rate from 0 to 1").arg(kind));
        Field = r;
        return true;
    };
    auto flag = [&](bool &Field) {
        if (eq >= 0)
            return fail(QStringLiteral("%1 takes no value").arg(kind));
        Field = true;
        return true;
    };
    if (kind == QLatin1String("drop-ack"))
        return rate(Faults.DropAck);
    if (kind == QLatin1String("bad-checksum"))
        return rate(Faults.BadChecksum);
    if (kind == QLatin1String("no-reply"))
        return rate(Faults.NoReply);
    if (kind == QLatin1String("noise"))
        return rate(Faults.Noise);
    if (kind == QLatin1String("stuff"))
        return flag(Faults.Stuff);
    if (kind == QLatin1String("absent"))
        return flag(Faults.Absent);
    if (kind == QLatin1String("slow-reply")) {
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (!ok || ms < 0 || ms > 60000)
            return fail(QStringLiteral("slow-reply needs milliseconds from 0 to 60000"));
        Faults.SlowReplyMs = ms;
        return true;
    }
    return fail(QStringLiteral("unknown kind"));
}

bool ParseListen(const QString &Text, QString &Out, QString *Error)
{
    // PORT, HOST:PORT or [IPv6]:PORT.
    static const QRegularExpression form(QStringLiteral("^(?:(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+):)?(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(Text);
    const int port = m.captured(2).toInt();
    if (!m.hasMatch() || port > 65535) {
        if (Error)
            *Error = QStringLiteral("bad --listen \"%1\": use [HOST:]PORT, PORT 0 to 65535").arg(Text);
        return false;
    }
    const QString host = m.captured(1).isEmpty() ? QStringLiteral("127.0.0.1") : m.captured(1);
    Out = QStringLiteral("%1:%2").arg(host).arg(port);
    return true;
}

// Parses into a local TSimArgs and copies it to Out only after every argument passed, so a refusal
// leaves Out as it was. --help only sets Help and parsing goes on, so a later bad argument still
// fails.
bool ParseSimArgs(const QStringList &Args, TSimArgs &Out, QString *Error)
{
    TSimArgs a;
    auto fail = [&](const QString &Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    for (int i = 0; i < Args.size(); ++i) {
        QString name = Args[i];
        QString value;
        bool hasValue = false;
        const int eq = name.indexOf(QLatin1Char('='));
        // Only arguments that start with "--" and have '=' after the first character are split.
        // "-h=1" therefore stays whole and is reported as unknown.
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // take consumes the next argument whatever it looks like, so "--state --pace" stores
        // "--pace" as the file name. It returns false only when no inline value was given and the
        // list has ended.
        auto take = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= Args.size())
                return false;
            value = Args[++i];
            return true;
        };
        // Reports "needs a value" when take fails and the allowed range when the text is not a
        // number within Min..Max.
        auto number = [&](qint64 Min, qint64 Max, qint64 &Result) {
            if (!take())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            bool ok = false;
            Result = value.toLongLong(&ok);
            if (!ok || Result < Min || Result > Max)
                return fail(QStringLiteral("%1 needs a number from %2 to %3").arg(name).arg(Min).arg(Max));
            return true;
        };
        qint64 n = 0;
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            a.Help = true;
        } else if (name == QLatin1String("--port")) {
            if (!number(1, 255, n))
                return false;
            a.Options.Port = int(n);
        } else if (name == QLatin1String("--listen")) {
            // When take fails there is no value and this branch's own message is given. When
            // ParseListen ran on an inline or non-empty value, its message is kept. An empty next
            // argument also ends with this branch's own message, which replaces ParseListen's.
            if (!take() || !ParseListen(value, a.Options.Listen, Error))
                return hasValue || !value.isEmpty() ? false : fail(QStringLiteral("--listen needs [HOST:]PORT"));
        } else if (name == QLatin1String("--cards")) {
            if (!number(0, 1000, n))
                return false;
            a.Options.Cards = int(n);
        } else if (name == QLatin1String("--seed")) {
            // The range covers every quint32 value, so the cast below keeps it whole.
            if (!number(0, 0xFFFFFFFFll, n))
                return false;
            a.Options.Seed = quint32(n);
        } else if (name == QLatin1String("--port-dir") || name == QLatin1String("--state")
                   || name == QLatin1String("--save-state")) {
            // An empty value, inline or taken, is refused for all three options; the conditional
            // expression below picks which string receives it.
            if (!take() || value.isEmpty())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            (name == QLatin1String("--port-dir") ? a.Options.PortDir
             : name == QLatin1String("--state")  ? a.StateFile
                                                 : a.Options.SaveStateFile) = value;
        } else if (name == QLatin1String("--model")) {
            // A missing value leaves latin1 false, so it falls into the same refusal as text
            // outside 0x20..0xFF or longer than 10 characters.
            bool latin1 = take();
            for (QChar c : value)
                latin1 = latin1 && c.unicode() >= 0x20 && c.unicode() <= 0xFF;
            if (!latin1 || value.isEmpty() || value.size() > 10)
                return fail(QStringLiteral("--model needs a text of 1 to 10 characters"));
            a.Options.Model = value;
            a.ModelGiven = true;
        } else if (name == QLatin1String("--serial")) {
            static const QRegularExpression digits(QStringLiteral("^\\d{10}$"));
            if (!take() || !digits.match(value).hasMatch())
                return fail(QStringLiteral("--serial needs ten decimal digits"));
            a.Options.Serial = value;
            a.SerialGiven = true;
        } else if (name == QLatin1String("--online")) {
            if (!take())
                return fail(QStringLiteral("--online needs a value"));
            if (!ParseAddressList(value, a.Options.Online, Error))
                return false;
            a.OnlineGiven = true;
        } else if (name == QLatin1String("--quit-at-eof")) {
            // The two flags refuse an inline value but do not consume the next argument, which is
            // then parsed as an option of its own.
            if (hasValue)
                return fail(QStringLiteral("--quit-at-eof takes no value"));
            a.QuitAtEof = true;
        } else if (name == QLatin1String("--pace")) {
            if (hasValue)
                return fail(QStringLiteral("--pace takes no value"));
            a.Options.Pace = true;
        } else if (name == QLatin1String("--usb-latency")) {
            if (!number(1, 255, n))
                return false;
            a.Options.UsbLatencyMs = int(n);
        } else if (name == QLatin1String("--fault")) {
            if (!take())
                return fail(QStringLiteral("--fault needs a value"));
            // Faults accumulate in a.Options.Faults across repeated --fault options.
            if (!ParseFault(value, a.Options.Faults, Error))
                return false;
        } else {
            // The message quotes the argument as written, including any "=value".
            return fail(QStringLiteral("unknown argument \"%1\"").arg(Args[i]));
        }
    }
    Out = a;
    return true;
}
