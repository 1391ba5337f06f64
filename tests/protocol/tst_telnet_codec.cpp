// The Telnet layer of an RFC 2217 device server and the addresses that name
// one: what reaches the line, what is owed to the server, and what a
// malformed address is told.
#include <QtTest>

#include "protocol/net_address.h"
#include "protocol/telnet_codec.h"

namespace {

// QByteArray::fromHex skips the blanks used to group the Telnet commands in the vectors below.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

// Data collects what the session passes on to the line, and Reply collects what it owes the
// server; both are appended across pieces.
struct TReceived {
    QByteArray Data;
    QByteArray Reply;
};

// The stream in pieces of Piece bytes (0: whole), as the network may split it.
TReceived Receive(TRfc2217Session &Session, const QByteArray &Stream, int Piece = 0)
{
    TReceived r;
    // A piece size of 0 means the whole stream in one call; the max with 1 keeps an empty stream
    // from giving a step of 0.
    const qsizetype step = Piece > 0 ? Piece : std::max<qsizetype>(1, Stream.size());
    for (qsizetype i = 0; i < Stream.size(); i += step)
        Session.Receive(Stream.constData() + i, std::min(step, Stream.size() - i), r.Data, r.Reply);
    return r;
}

// The server's answers to the four line settings: baud, size, parity, stop.
QByteArray Answers(quint32 Baud, int Size, int Parity, int Stop)
{
    const char baud[] = {char(Baud >> 24), char(Baud >> 16), char(Baud >> 8), char(Baud)};
    // In RFC 2217 the server answers a client setting with the same subcommand plus 100, so 101 to
    // 104 answer baud, data size, parity and stop size. The baud goes most significant byte first.
    return Telnet::ComPortRequest(101, QByteArray(baud, 4)) + Telnet::ComPortRequest(102, QByteArray(1, char(Size)))
        + Telnet::ComPortRequest(103, QByteArray(1, char(Parity))) + Telnet::ComPortRequest(104, QByteArray(1, char(Stop)));
}

} // namespace

class TestTelnetCodec : public QObject {
    Q_OBJECT
private slots:
    // Whatever the server puts between the bytes of a frame, and however
    // the network splits it, the line sees the frame alone.
    void lineBytes_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("line");
        const QByteArray frame = Hex("0237304130565A5234302020202020E003");
        QTest::newRow("plain frame") << frame << frame;
        // IAC IAC stands for one 0xFF data byte, so 02 FF FF 03 reaches the line as 02 FF 03.
        QTest::newRow("doubled 255 is one data byte") << Hex("02FFFF03") << Hex("02FF03");
        QTest::newRow("NOP inside a frame") << Hex("0237FFF13041") << Hex("02373041");
        QTest::newRow("line-state notice inside a frame")
            << Hex("0237FFFA2C6A60FFF03041") << Hex("02373041");
        // Within a sub-negotiation a doubled FF is still part of it, so only FF F0 ends the
        // notice, and the two data bytes around it survive.
        QTest::newRow("modem-state notice with a doubled 255")
            << Hex("02FFFA2C6BFFFFFFF037") << Hex("0237");
        QTest::newRow("negotiation inside a frame") << Hex("02FFFB0137FFFD0303") << Hex("023703");
        // An IAC command other than SE inside an unfinished sub-negotiation ends it, so the byte
        // after the NOP counts as data again.
        QTest::newRow("command cuts an unfinished sub-negotiation")
            << Hex("02FFFA2C6A60FFF137") << Hex("0237");
        // The 500 bytes of an unterminated sub-negotiation never reach the line; only the byte
        // after its closing IAC SE does.
        QTest::newRow("endless sub-negotiation drops its bytes")
            << Hex("FFFA2C") + QByteArray(500, 'x') + Hex("FFF00A") << Hex("0A");
        // A trailing FF is held back until the next piece shows what follows it, so only the two
        // bytes before it are passed on.
        QTest::newRow("lone IAC at the end waits") << Hex("0A0BFF") << Hex("0A0B");
    }
    void lineBytes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, line);
        // The same stream is fed whole and in pieces of 1, 2 and 3 bytes, each into a fresh
        // session, and must always give the same line bytes.
        for (int piece : {0, 1, 2, 3}) {
            TRfc2217Session session;
            QCOMPARE(Receive(session, stream, piece).Data, line);
        }
    }

    // The host's bytes: 255 doubled, nothing else touched.
    void encode()
    {
        // Only 0xFF is doubled; STX and ETX pass through unchanged.
        QCOMPARE(TRfc2217Session::Encode(Hex("0A02FF03")), Hex("0A02FFFF03"));
        QCOMPARE(TRfc2217Session::Encode(Hex("02313031")), Hex("02313031"));
    }

    // The opening: binary both ways, COM-PORT, 9615 8N1, no flow control,
    // purge of both buffers.
    void start()
    {
        TRfc2217Session session;
        // 9615 is 0x258F, sent as four bytes. After the two WILL offers and the DO come the
        // settings: data size 8, parity none, one stop bit, no flow control, and purge of both
        // buffers.
        QCOMPARE(session.Start(9615),
                 Hex("FFFB00 FFFB2C FFFD00"
                     "FFFA2C01 0000258F FFF0"
                     "FFFA2C02 08 FFF0"
                     "FFFA2C03 01 FFF0"
                     "FFFA2C04 01 FFF0"
                     "FFFA2C05 01 FFF0"
                     "FFFA2C0C 03 FFF0"));
    }

    // What the server is answered: the options asked for need no second
    // answer, an echo and unknown options are refused, and nothing loops.
    void negotiation_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QByteArray>("reply");
        // Agreement to options the session asked for in Start needs no answer, which keeps the
        // negotiation from looping.
        QTest::newRow("server agrees to what was asked") << Hex("FFFD00 FFFD2C FFFB00") << QByteArray();
        QTest::newRow("server offers to echo") << Hex("FFFB01") << Hex("FFFE01");
        QTest::newRow("server asks for terminal type") << Hex("FFFD18") << Hex("FFFC18");
        QTest::newRow("server offers SGA") << Hex("FFFB03") << Hex("FFFD03");
        // The second identical offer gets no answer, because the session already agreed to it.
        QTest::newRow("SGA offered twice, answered once") << Hex("FFFB03 FFFB03") << Hex("FFFD03");
        // Once binary is agreed, a WONT from the server is acknowledged with DONT.
        QTest::newRow("server stops binary") << Hex("FFFB00 FFFC00") << Hex("FFFE00");
    }
    void negotiation()
    {
        QFETCH(QByteArray, server);
        QFETCH(QByteArray, reply);
        TRfc2217Session session;
        session.Start(9615);
        QCOMPARE(Receive(session, server).Reply, reply);
    }

    // The answers to the line settings are checked; a server may round the
    // odd speed, not change the frame.
    void settings_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("problem");
        // Parity 1 and stop size 1 are the RFC 2217 values for no parity and one stop bit.
        QTest::newRow("all as asked") << Answers(9615, 8, 1, 1) << true << false << QString();
        // A baud of 9600 against a request for 9615 counts as the odd speed rounded and is not
        // reported.
        QTest::newRow("rounded to 9600") << Answers(9600, 8, 1, 1) << true << false << QString();
        QTest::newRow("4800 baud") << Answers(4800, 8, 1, 1) << true << false
                                   << QStringLiteral("the server set 4800 baud instead of 9615");
        QTest::newRow("7 data bits") << Answers(9615, 7, 1, 1) << true << false
                                     << QStringLiteral("the server set 7 data bits instead of 8");
        QTest::newRow("even parity") << Answers(9615, 8, 3, 1) << true << false
                                     << QStringLiteral("the server set a parity instead of none");
        QTest::newRow("two stop bits") << Answers(9615, 8, 1, 2) << true << false
                                       << QStringLiteral("the server set other stop bits instead of one");
        // The first 10 bytes are IAC SB 2C 65, the four baud bytes and IAC SE. The speed alone
        // leaves the settings unanswered, with no problem yet.
        QTest::newRow("only the speed answered") << Answers(9615, 8, 1, 1).left(10) << false << false << QString();
        QTest::newRow("COM-PORT refused") << Hex("FFFE2C") << false << true << QString();
    }
    void settings()
    {
        QFETCH(QByteArray, server);
        QFETCH(bool, answered);
        QFETCH(bool, refused);
        QFETCH(QString, problem);
        TRfc2217Session session;
        session.Start(9615);
        // Fed one byte at a time, so each answer must be parsed across calls.
        const TReceived r = Receive(session, server, 1);
        // Answers to the settings are sub-negotiations and must never reach the line.
        QVERIFY(r.Data.isEmpty());
        QCOMPARE(session.SettingsAnswered(), answered);
        QCOMPARE(session.ComPortRefused(), refused);
        QCOMPARE(session.SettingsProblem(), problem);
    }

    void urls_data()
    {
        QTest::addColumn<QString>("text");
        // An empty url means the text must be refused, and then problem is a part the explanation
        // must contain.
        QTest::addColumn<QString>("url");       // empty: refused
        QTest::addColumn<QString>("problem");   // part of the reason
        QTest::newRow("raw") << "socket://10.0.0.5:4001" << "socket://10.0.0.5:4001" << "";
        QTest::newRow("rfc2217 by name") << "rfc2217://ds-block-b.example:2217" << "rfc2217://ds-block-b.example:2217" << "";
        QTest::newRow("IPv6") << "rfc2217://[fe80::1]:7000" << "rfc2217://[fe80::1]:7000" << "";
        QTest::newRow("scheme in capitals, blanks around") << " SOCKET://host:1 " << "socket://host:1" << "";
        QTest::newRow("pyserial options dropped") << "rfc2217://host:4001?logging=debug" << "rfc2217://host:4001" << "";
        QTest::newRow("no port") << "socket://host" << "" << "no port";
        QTest::newRow("empty port") << "socket://host:" << "" << "port must be";
        QTest::newRow("port 0") << "socket://host:0" << "" << "port must be";
        QTest::newRow("port too high") << "socket://host:65536" << "" << "port must be";
        QTest::newRow("no host") << "socket://:4001" << "" << "no host";
        QTest::newRow("blank in the host") << "socket://my host:4001" << "" << "not a host name";
        QTest::newRow("user in the host") << "socket://me@host:4001" << "" << "not a host name";
        QTest::newRow("unclosed IPv6") << "socket://[::1:4001" << "" << "]";
        QTest::newRow("IPv6 without port") << "socket://[::1]" << "" << "no port";
        QTest::newRow("unknown kind") << "http://host:80" << "" << "socket:// or rfc2217://";
        QTest::newRow("no scheme") << "host:4001" << "" << "socket://HOST:PORT";
    }
    void urls()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, problem);
        TNetAddress address;
        QString why;
        // The return value says whether the text was taken; a taken address must give back the
        // normalised url, a refused one must explain why.
        QCOMPARE(ParseNetUrl(text, address, &why), !url.isEmpty());
        if (url.isEmpty())
            QVERIFY2(why.contains(problem), qPrintable(why));
        else
            QCOMPARE(address.Url(), url);
    }
};

QTEST_GUILESS_MAIN(TestTelnetCodec)
#include "tst_telnet_codec.moc"
