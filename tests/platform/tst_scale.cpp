// The scale: weigher.ini, the frame readers of the six scale types fed
// through a real pty, the quiet of the line, the stable-weight rule, a
// missing device and noise.

#include "scaleframes.h"
#include "scaleport.h"
#include "weigherini.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The parsers take decoded text and the port takes bytes, so the start character is kept in both
// forms.
const QString stx = QString(scale_stx);
// Kept apart from the text that follows it: in one literal the escape would also take up following
// letters that are hex digits, so "\x02ERR" would not begin with this byte and then "ERR".
const QByteArray stx_byte(1, '\x02');

// A pty pair: the test writes into the master, the port reads the slave by
// its path. The slave stays open here too, so the pair lives while the port
// is opened and closed.
class Pty {
public:
    // Tests must check ok() first: when openpty fails the path stays empty, and an empty path is
    // the one sign of the failure.
    Pty()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_path = QString::fromLocal8Bit(name);
    }
    // The master goes first, through close_master(), so a test that has already closed it does not
    // close the same number twice. The -1 guards cover a pair that was never made.
    ~Pty() { close_master(); if (m_slave >= 0) ::close(m_slave); }
    // The object owns two descriptors. A copy would close them a second time, perhaps after the
    // numbers had been given to another file.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    bool write(const QByteArray& bytes)
    {
        // A short write counts as a failure and is not retried. The caller then fails at once,
        // where it would otherwise wait for bytes that never went out.
        return ::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    void close_master()
    {
        if (m_master >= 0)
            ::close(m_master);
        // Marks the descriptor as gone, which makes a second call do nothing.
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

ScaleSettings settings_for(const QString& type, const QString& device, int rate = 9600)
{
    // The COM number keeps its default. It plays no part while device is set, because the device
    // path goes before it.
    ScaleSettings s;
    s.scale_type = type;
    s.scale_rate = rate;
    s.device = device;
    return s;
}

// Writes bytes and waits until the port has read all of them.
bool send_bytes(Pty& pty, ScalePort& port, const QByteArray& bytes)
{
    // bytes_read() is a running total, so the goal is fixed before writing: with 10 bytes read and
    // 5 to send, the wait ends at 15. The wait runs the event loop, in which the port does its
    // reading; 30 seconds is a limit, not a delay.
    const qint64 until = port.bytes_read() + bytes.size();
    return pty.write(bytes) && QTest::qWaitFor([&] { return port.bytes_read() >= until; }, 30000);
}

// Writes one piece, then waits until the port has read it and the line has
// gone quiet after it.
bool send_piece(Pty& pty, ScalePort& port, const QByteArray& piece)
{
    // The order matters. A line that has been silent is not busy, so asking for quiet before the
    // bytes are read could succeed too early and leave the frame unjudged.
    return send_bytes(pty, port, piece) && QTest::qWaitFor([&] { return !port.line_busy(); }, 30000);
}

// Long enough that the line never goes quiet within a case.
constexpr int never_quiet_ms = 600000;

QByteArray random_bytes(QRandomGenerator& rng, qsizetype n, bool digits_allowed)
{
    QByteArray bytes;
    // Refused digits add nothing and the loop draws again, so the result has exactly n bytes, and
    // none for n = 0. Any other byte value may come up, including NUL, line ends and the start
    // byte.
    while (bytes.size() < n) {
        const char c = char(rng.bounded(256));
        if (!digits_allowed && c >= '0' && c <= '9')
            continue;
        bytes += c;
    }
    return bytes;
}

// The noise tests run once for each of these names. The names are compared exactly, so a changed
// letter here would test the unknown type instead.
const QStringList all_types{
    QStringLiteral("QVR1"), QStringLiteral("霽川捷1"), QStringLiteral("楓渚1"),
    QStringLiteral("楓渚4"), QStringLiteral("楓渚2"), QStringLiteral("楓渚3"),
};

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills the table, and the slot without
// the suffix then runs once per row. Renaming one of a pair alone leaves the test without its
// rows.
class TestScale : public QObject
{
    Q_OBJECT

private slots:
    void settings_file_data();
    void settings_file();

    void weight_text_data();
    void weight_text();
    void parsers_data();
    void parsers();

    void frames_through_a_pty_data();
    void frames_through_a_pty();
    void frames_whatever_the_split_data();
    void frames_whatever_the_split();
    void frame_rules_per_type_data();
    void frame_rules_per_type();
    void unknown_type_reads_nothing();
    void reopening_forgets_the_frame();
    void quiet_interval_data();
    void quiet_interval();

    void stable_weight_data();
    void stable_weight();
    void stable_weight_needs_open_port_and_data();

    void missing_device();
    void vanished_device_closes_the_port();

    void random_bytes_never_crash_data();
    void random_bytes_never_crash();
    void garbage_never_gives_a_weight_data();
    void garbage_never_gives_a_weight();
};

// ------------------------------------------------------------- settings

void TestScale::settings_file_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");

    // The current type is written in lower case between blanks, yet the rows expect QVR1. Rows
    // that add to this head therefore also check that the name is trimmed and its case evened out
    // before its section is looked up.
    const QByteArray head = "[WEIGHER]\r\nTYPE=QVR1,楓渚1\r\nCURRTYPE= qvr1 \r\n";
    // The defaults that the failing rows below fall back to. COM ports count from 1 and the ttyS
    // devices from 0, so port 1 is /dev/ttyS0 and port 3 is /dev/ttyS2.
    QTest::newRow("no file") << QByteArray() << "" << 4800 << 1 << "/dev/ttyS0";
    QTest::newRow("type, rate and port") << head + "[QVR1]\r\nRATE=9600\r\nCOM=3\r\n"
                                         << "QVR1" << 9600 << 3 << "/dev/ttyS2";
    QTest::newRow("names in any case, values with blanks")
        << QByteArray("[weigher]\ncurrtype=qvr1\n[Qvr1]\nrate =  19200 \ncom= 2\n") << "QVR1" << 19200 << 2
        << "/dev/ttyS1";
    QTest::newRow("a chinese type") << QByteArray("[WEIGHER]\nCURRTYPE=楓渚1\n[楓渚1]\nRATE=2400\nCOM=4\n")
                                    << "楓渚1" << 2400 << 4 << "/dev/ttyS3";
    // The rate ends in two letters O. Rate and port stand or fall together: COM=3 is readable
    // here, but with the rate unreadable both go back to 4800 and 1.
    QTest::newRow("rate not a number, port valid") << head + "[QVR1]\r\nRATE=96OO\r\nCOM=3\r\n"
                                                   << "QVR1" << 4800 << 1 << "/dev/ttyS0";
    QTest::newRow("port not a whole number") << head + "[QVR1]\r\nRATE=9600\r\nCOM=3.5\r\n"
                                             << "QVR1" << 4800 << 1 << "/dev/ttyS0";
    QTest::newRow("port missing") << head + "[QVR1]\r\nRATE=9600\r\n" << "QVR1" << 4800 << 1 << "/dev/ttyS0";
    QTest::newRow("section missing") << head + "[楓渚1]\r\nRATE=9600\r\nCOM=3\r\n"
                                     << "QVR1" << 4800 << 1 << "/dev/ttyS0";
    // The TYPE list alone chooses nothing. With no current type the QVR1 section is not used
    // either, although its values are good.
    QTest::newRow("no current type") << QByteArray("[WEIGHER]\nTYPE=QVR1\n[QVR1]\nRATE=9600\nCOM=3\n")
                                     << "" << 4800 << 1 << "/dev/ttyS0";
    // Zero is a whole number, so it is no reading failure: rate 9600 and port 0 are both kept. It
    // is the step from port to device path that gives an empty text.
    QTest::newRow("port 0 names no port") << head + "[QVR1]\r\nRATE=9600\r\nCOM=0\r\n"
                                          << "QVR1" << 9600 << 0 << "";
    // DEVICE decides the path, while the port number is still read and kept as 3.
    QTest::newRow("a device path") << head + "[QVR1]\r\nRATE=9600\r\nCOM=3\r\nDEVICE=/dev/ttyUSB0\r\n"
                                   << "QVR1" << 9600 << 3 << "/dev/ttyUSB0";
    // The device path does not depend on the pair: the empty rate resets rate and port, and DEVICE
    // still holds.
    QTest::newRow("a device path, rate unreadable")
        << head + "[QVR1]\r\nRATE=\r\nCOM=3\r\nDEVICE=/dev/ttyUSB0\r\n" << "QVR1" << 4800 << 1 << "/dev/ttyUSB0";
}

void TestScale::settings_file()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    QFETCH(int, rate);
    QFETCH(int, port);
    QFETCH(QString, device);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("weigher.ini"));
    // With empty content nothing is created, so the path names a file that does not exist and the
    // defaults must come back without an error.
    if (!content.isEmpty()) {
        // The file object ends with this block, which flushes and closes it. Reading the settings
        // inside the block could find the bytes still in the buffer.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const ScaleSettings s = read_scale_settings(path);
    QCOMPARE(s.scale_type, type);
    QCOMPARE(s.scale_rate, rate);
    QCOMPARE(s.scale_port, port);
    QCOMPARE(scale_device_path(s), device);
}

// ------------------------------------------------------------- parsers

void TestScale::weight_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("weight");
    // A weight text is made of ASCII digits with at most one point, and needs at least one digit.
    // The port uses such texts as weights, so signs and inner blanks have to be refused here.
    QTest::newRow("digits") << "0012" << true;
    QTest::newRow("one point") << "12.50" << true;
    QTest::newRow("point at an end") << ".5" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("point alone") << "." << false;
    QTest::newRow("two points") << "12..50" << false;
    QTest::newRow("sign") << "-12" << false;
    QTest::newRow("blank inside") << "12 5" << false;
    // Unicode counts the full-width form as a digit too, so a check built on the general digit
    // property would let this text through.
    QTest::newRow("full-width digit") << "１2" << false;
}

void TestScale::weight_text()
{
    QFETCH(QString, text);
    QFETCH(bool, weight);
    QCOMPARE(is_weight_text(text), weight);
}

void TestScale::parsers_data()
{
    QTest::addColumn<int>("parser");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("result");
    // The order must match the array of functions in parsers(), since the value is used as its
    // index. A parser put in the middle has to go in the same place in both.
    enum { kg, plain, field2, field1, reversed, stxframe };

    // The 8 characters before the unit are three blanks and 12.34, so the start character already
    // lies outside them and trimming leaves 12.34.
    QTest::newRow("kg: blanks and controls trimmed") << int(kg) << stx + "   12.34kg\r\n" << "12.34";
    QTest::newRow("kg: only the 8 before it") << int(kg) << "123456789kg" << "23456789";
    // The 8 characters before the second unit are four blanks and 2.50. The first weight is not
    // reached.
    QTest::newRow("kg: the last one counts") << int(kg) << "1.00kg    2.50kg" << "2.50";
    QTest::newRow("kg: none") << int(kg) << stx + "   12.34" << "0";
    QTest::newRow("kg: upper case is no unit") << int(kg) << "12.34KG" << "0";

    QTest::newRow("plain: two implied decimals") << int(plain) << "001250" << "0012.50";
    QTest::newRow("plain: trimmed") << int(plain) << "\r\n1234\r\n" << "12.34";
    // The point is put before the last two characters whatever they are: "12.50" becomes "12." and
    // "." and "50". The result is deliberately no weight text, and the port then keeps the weight
    // it had, unlike the "0" that junk gives.
    QTest::newRow("plain: a point gives no number") << int(plain) << "12.50" << "12..50";
    // With one digit there is nothing left of the implied point, hence ".5" and not "0.05".
    QTest::newRow("plain: one digit") << int(plain) << "5" << ".5";
    QTest::newRow("plain: junk") << int(plain) << "12a4" << "0";

    // The six digits follow the start character and "GS,". With two decimals 001250 is 12.50; the
    // one-decimal parser further down reads the same digits as 125.0. Both pairs of rows also pin
    // how many leading zeros stay: 0.05 here, 00.5 there.
    QTest::newRow("field2: 001250") << int(field2) << stx + "GS,001250kg" << "12.50";
    QTest::newRow("field2: 000005") << int(field2) << stx + "GS,000005kg" << "0.05";
    QTest::newRow("field2: zeros") << int(field2) << stx + "GS,000000kg" << "0.00";
    // Without the start character and the line end this is 10 characters, one fewer than
    // GS,001250kg. It reads 0.00 although all six digits have arrived.
    QTest::newRow("field2: too short") << int(field2) << stx + "GS,001250k\r\n" << "0.00";
    QTest::newRow("field2: not digits") << int(field2) << stx + "GS,+01250kg" << "0.00";
    QTest::newRow("field1: 001250") << int(field1) << stx + "GS,001250kg" << "125.0";
    QTest::newRow("field1: 000005") << int(field1) << stx + "GS,000005kg" << "00.5";

    // The digits come last first. Without "=" the text is 5.210000, turned round it is 000012.5,
    // and dropping the leading zeros gives 12.5.
    QTest::newRow("reversed: =5.210000") << int(reversed) << "=5.210000" << "12.5";
    // The part after "=" is put before the part in front of it: 5.2 and 10000 make 5.210000, the
    // same frame as in the row above. So a read that starts in the middle of a repeating stream
    // can still be used.
    QTest::newRow("reversed: 10000=5.2") << int(reversed) << "10000=5.2" << "12.5";
    QTest::newRow("reversed: =05.2100") << int(reversed) << "=05.2100\r\n" << "12.50";
    QTest::newRow("reversed: 2100=05.") << int(reversed) << "2100=05." << "12.50";
    QTest::newRow("reversed: no =") << int(reversed) << "05.21" << "12.50";
    // Dropping the leading zeros leaves nothing at all, and the parser then answers "0" in place
    // of an empty text.
    QTest::newRow("reversed: only zeros") << int(reversed) << "=0000" << "0";
    QTest::newRow("reversed: junk") << int(reversed) << "=1.2.3" << "0";

    // The sign is skipped, the last of the six digits is the decimal and a zero is added: 012345
    // becomes 01234.50 and then 1234.50.
    QTest::newRow("stx: +012345X") << int(stxframe) << stx + "+012345X\r" << "1234.50";
    QTest::newRow("stx: 001234") << int(stxframe) << "+001234X" << "123.40";
    // The zeros are dropped right up to the point. The port turns such a text into 0.00 before
    // showing it, as the frame tests below expect.
    QTest::newRow("stx: zeros up to the point") << int(stxframe) << "+000000X" << ".00";
    // The character after the six digits is missing. It carries no part of the number, but the
    // frame is too short without it.
    QTest::newRow("stx: too short") << int(stxframe) << stx + "+012345\r" << "0";
    QTest::newRow("stx: not digits") << int(stxframe) << "+01-345X" << "0";
}

void TestScale::parsers()
{
    QFETCH(int, parser);
    QFETCH(QString, frame);
    QFETCH(QString, result);
    // Same order as the enum in parsers_data(). All the parsers share one signature, so a plain
    // table of functions is enough.
    QString (*const parsers[])(const QString&) = {
        parse_weight_kg_suffix, parse_weight_plain_2dp, parse_weight_field_2dp,
        parse_weight_field_1dp, parse_weight_reversed,  parse_weight_stx_frame,
    };
    QCOMPARE(parsers[parser](frame), result);
}

// ------------------------------------------------------------- frames

// Each piece is followed by the quiet of the line, as a scale that sends a
// frame now and then.
void TestScale::frames_through_a_pty_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArrayList>("pieces");
    // The latest weight after each piece.
    QTest::addColumn<QStringList>("latest");

    QTest::newRow("QVR1: STX waits, the next piece is read")
        << "QVR1" << QByteArrayList{stx_byte, "   12.34kg"} << QStringList{"0.00", "12.34"};
    QTest::newRow("QVR1: a whole frame in one piece")
        << "QVR1" << QByteArrayList{stx_byte + "   12.34kg\r\n"} << QStringList{"12.34"};
    QTest::newRow("QVR1: the unit arrives last")
        << "QVR1" << QByteArrayList{stx_byte + "   12.5", "0kg"} << QStringList{"0.00", "12.50"};
    QTest::newRow("QVR1: what follows the unit changes nothing")
        << "QVR1" << QByteArrayList{stx_byte, "  7.5kg", "\r\n"} << QStringList{"0.00", "7.5", "7.5"};
    QTest::newRow("QVR1: the last unit of a frame counts")
        << "QVR1" << QByteArrayList{stx_byte + " 1.00kg", "    2.50kg"} << QStringList{"1.00", "2.50"};
    // The third piece is a lone start character followed by quiet, and it leaves 12.34 standing.
    // Only when text without a unit has come in and the line rests does the weight drop to 0.00.
    QTest::newRow("QVR1: a frame without the unit reads 0 once the line is quiet")
        << "QVR1" << QByteArrayList{stx_byte, "   12.34kg", stx_byte, "   12.34", stx_byte}
        << QStringList{"0.00", "12.34", "12.34", "0.00", "0.00"};
    QTest::newRow("QVR1: zero") << "QVR1" << QByteArrayList{stx_byte, " 3.10kg", stx_byte, " 0.00kg"}
                                << QStringList{"0.00", "3.10", "3.10", "0.00"};
    // Opening the port in the middle of a frame: its tail is no frame.
    QTest::newRow("QVR1: bytes before the first STX")
        << "QVR1" << QByteArrayList{"2.50kg\r\n", stx_byte + " 12.50kg"} << QStringList{"0.00", "12.50"};
    // The return alone closes the second line, so the line feed that begins the next piece makes
    // an empty line and no reading. 12.50 then gives no number and 0012.50 stays, while the zeros
    // are a real reading of 0.00.
    QTest::newRow("霽川捷1: a line is a frame")
        << "霽川捷1" << QByteArrayList{"1234\r\n", "001250\r", "\n12.50\r\n", "000000\r\n"}
        << QStringList{"12.34", "0012.50", "0012.50", "0.00"};
    // 1234 is read at the quiet, without a line end. The line end that arrives later must not
    // count as another, empty reading, or 12.34 would be lost before 0875 comes.
    QTest::newRow("霽川捷1: what comes before the line goes quiet is a frame")
        << "霽川捷1" << QByteArrayList{"1234", "\r\n  0875", "\r", "001250"} << QStringList{"12.34", "08.75", "08.75", "0012.50"};
    QTest::newRow("霽川捷1: blank lines are no frames, junk reads 0")
        << "霽川捷1" << QByteArrayList{"1234\r\n", "   \r\n", "12a4\r\n"} << QStringList{"12.34", "12.34", "0.00"};
    QTest::newRow("楓渚1: a frame is read when the next begins, the last when the line goes quiet")
        << "楓渚1" << QByteArrayList{stx_byte + "GS,001250kg\r\n" + stx_byte + "GS,000005kg\r\n", stx_byte + "GS,000300kg\r\n"}
        << QStringList{"0.05", "3.00"};
    // A frame that goes on after a quiet is read again.
    QTest::newRow("楓渚1: zeros and a short frame")
        << "楓渚1"
        << QByteArrayList{stx_byte + "GS,001250kg", stx_byte + "GS,000000kg", stx_byte + "GS,0050", stx_byte + "GS,",
                          "000300kg", stx_byte + "GS,0012", stx_byte}
        << QStringList{"12.50", "0.00", "0.00", "0.00", "3.00", "0.00", "0.00"};
    // The digits in the first piece are complete, but no start character came before them, so they
    // are skipped. The lone start character at the end changes nothing either.
    QTest::newRow("楓渚1: bytes before the first STX")
        << "楓渚1" << QByteArrayList{"S,001250kg", stx_byte + "GS,000300kg", stx_byte} << QStringList{"0.00", "3.00", "3.00"};
    QTest::newRow("楓渚4: one implied decimal")
        << "楓渚4" << QByteArrayList{stx_byte + "GS,001250kg", stx_byte + "GS,000005kg", stx_byte}
        << QStringList{"125.0", "00.5", "00.5"};
    // A frame starts at "="; a line without one is a frame by itself.
    QTest::newRow("楓渚2: a frame begins at =")
        << "楓渚2" << QByteArrayList{"=5.210000", "=05.3100", "2100=05.", "=5.21", "2100", "=y\r", "=5.21\r\n"}
        << QStringList{"12.5", "13.50", "12.50", "12.5", "12", "0.00", "12.5"};
    // A read that begins inside a frame is the frame turned round, unless
    // the frame turns out whole.
    QTest::newRow("楓渚2: a read begun inside a frame")
        << "楓渚2" << QByteArrayList{"2100=05.", "=05.3100", "3100=05.", "0=05.3100", "junkjunk", "=05.3100", "junkjunk=05.21"}
        << QStringList{"12.50", "13.50", "13.50", "13.50", "0.00", "13.50", "12.50"};
    // The start character, the sign, six digits, one more character and the return make ten. The
    // first piece brings 4 of them and the second the other 6, and the quiet between the two does
    // not throw the first 4 away.
    QTest::newRow("楓渚3: ten characters make a frame")
        << "楓渚3" << QByteArrayList{stx_byte + "+01", "2345X\r", stx_byte + "+001234X\r", stx_byte + "+000105X\r"}
        << QStringList{"0.00", "1234.50", "123.40", "10.50"};
    // A frame cut short is read with the start of the next, which is then
    // found at its STX.
    QTest::newRow("楓渚3: a frame cut short")
        << "楓渚3" << QByteArrayList{stx_byte + "+012345X\r", stx_byte + "+01", stx_byte + "+001234X\r"}
        << QStringList{"1234.50", "0.00", "123.40"};
    QTest::newRow("楓渚3: nine characters, then quiet")
        << "楓渚3" << QByteArrayList{stx_byte + "+012345X"} << QStringList{"1234.50"};
    // Everything up to the start character is dropped. The frame then has 5 characters, and the
    // next piece fills it to ten with its return; the line feed is left over.
    QTest::newRow("楓渚3: bytes before the first STX")
        << "楓渚3" << QByteArrayList{"2345X\r" + stx_byte + "+001", "234X\r\n"} << QStringList{"0.00", "123.40"};

    // What the scale sends when it has no weight to send, after a weight:
    // the weight does not stay.
    const struct {
        // One good reading per type. Each is sent first so that the 0.00 expected afterwards is a
        // change; starting from 0.00, a port that ignored the bad frame would pass too.
        const char* type;
        QByteArray reading;
        const char* weight;
    } readings[] = {
        {"QVR1", stx_byte + "   12.34kg\r\n", "12.34"},
        {"霽川捷1", "1234\r\n", "12.34"},
        {"楓渚1", stx_byte + "GS,001234kg\r\n", "12.34"},
        {"楓渚4", stx_byte + "GS,001234kg\r\n", "123.4"},
        {"楓渚2", "=43.2100\r\n", "12.34"},
        {"楓渚3", stx_byte + "+001234X\r", "123.40"},
    };
    const QList<std::pair<const char*, QByteArrayList>> no_weight{
        {"QVR1", {"hello world\r\n", "hello world", stx_byte + "ERR 05\r\n", stx_byte + "ERR 05"}},
        {"霽川捷1", {"hello world\r\n", "ERR 05", "ERR 05\r\n"}},
        {"楓渚1", {stx_byte + "ERR 05\r\n", stx_byte + "GS,ERR 005kg\r\n"}},
        {"楓渚4", {stx_byte + "ERR 05\r\n"}},
        {"楓渚2", {"hello world\r\n", "hello world", "ERR 05", "ERR 05\r\n", "=ERR 05"}},
        {"楓渚3", {"hello world\r", "hello world", stx_byte + "ERR 05\r", stx_byte + "ERR 05 X\r"}},
    };
    for (const auto& [type, frames] : no_weight) {
        // Compares the names by content, since equal literals need not share an address. The
        // result is used without a check for the end, so a type listed in no_weight needs an entry
        // in readings as well.
        const auto* r = std::find_if(std::begin(readings), std::end(readings),
                                     [&](const auto& x) { return qstrcmp(x.type, type) == 0; });
        // Percent encoding makes control bytes visible in the row name and keeps the names
        // distinct: the same text with and without a line end differs by %0D%0A.
        for (const QByteArray& frame : frames)
            QTest::newRow(qPrintable(QStringLiteral("%1: no weight after a reading: %2")
                                         .arg(QString::fromUtf8(type), QString::fromLatin1(frame.toPercentEncoding()))))
                << QString::fromUtf8(type) << QByteArrayList{r->reading, frame} << QStringList{r->weight, "0.00"};
    }
}

void TestScale::frames_through_a_pty()
{
    QFETCH(QString, type);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, latest);
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(type, pty.path()));
    QString error;
    QVERIFY2(port.open(&error), qPrintable(error));
    QVERIFY(port.is_open());
    // The state of a freshly opened port. Without this check an expected 0.00 after the first
    // piece would say little.
    QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));
    QVERIFY(!port.scale_data_seen());
    QStringList seen;
    for (const QByteArray& piece : pieces) {
        // Waits for the quiet after each piece, so the expected list also shows what the port
        // makes of a frame that is still incomplete at that moment.
        QVERIFY(send_piece(pty, port, piece));
        seen << port.latest_weight_text();
    }
    QCOMPARE(seen, latest);
    QVERIFY(port.scale_data_seen());
}

namespace {

// The ways the bytes of a stream of frames may come in reads: a frame per
// read (a UART buffer, a USB-serial adapter), all of them in one, each frame
// cut in two at every place, reads of a few bytes that straddle frames, and a
// byte per read.
QList<std::pair<QString, QByteArrayList>> splittings(const QByteArrayList& frames)
{
    // Each way of cutting below must join to exactly these bytes. The test depends on it, because
    // it expects the same readings from all of them.
    const QByteArray stream = frames.join();
    QList<std::pair<QString, QByteArrayList>> list;
    list.append({QStringLiteral("a frame per read"), frames});
    list.append({QStringLiteral("all in one read"), {stream}});
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Cuts from 1 to size - 1, so neither half is empty: a frame of 8 bytes gives 7 ways, and
        // a lone start character gives none.
        for (qsizetype cut = 1; cut < frames.at(i).size(); ++cut) {
            // The frames before the cut one stay whole, then come its two halves, then the frames
            // after it. One frame is cut at a time, so a failing row names the place.
            QByteArrayList pieces = frames.mid(0, i);
            pieces << frames.at(i).left(cut) << frames.at(i).mid(cut);
            pieces += frames.mid(i + 1);
            list.append({QStringLiteral("frame %1 cut after %2 bytes").arg(i + 1).arg(cut), pieces});
        }
    }
    QByteArrayList fives;
    // The last read takes what is left: 33 bytes give six reads of 5 and one of 3.
    for (qsizetype at = 0; at < stream.size(); at += 5)
        fives << stream.mid(at, 5);
    list.append({QStringLiteral("reads of 5 bytes"), fives});
    QByteArrayList bytes;
    for (char c : stream)
        bytes << QByteArray(1, c);
    list.append({QStringLiteral("a byte per read"), bytes});
    return list;
}

} // namespace

void TestScale::frames_whatever_the_split_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QByteArrayList>("pieces");
    // The latest weight once each frame has arrived whole.
    QTest::addColumn<QStringList>("latest");
    // Every weight text the frame reader gives, in order.
    QTest::addColumn<QStringList>("readings");

    // latest has one entry per frame, readings one per text that the reader hands out. They differ
    // where a frame is read only when the next begins, and where a text such as 12..50 or 0 is
    // handed out but the port shows something else.
    struct Stream {
        QString type;
        QByteArrayList frames;
        QStringList latest;
        QStringList readings;
    };
    const QList<Stream> streams{
        {QStringLiteral("QVR1"),
         {stx_byte + "   12.34kg\r\n", stx_byte + "  105.2kg\r\n", stx_byte + " ERR 05\r\n", stx_byte + "    0.00kg\r\n",
          stx_byte + " 7.50kg\r\n"},
         {"12.34", "105.2", "0.00", "0.00", "7.50"},
         {"12.34", "105.2", "0", "0.00", "7.50"}},
        // A decimal point in the frame gives no number: the weight stays.
        {QStringLiteral("霽川捷1"),
         {"001250\r\n", "  1234\r\n", "12.50\r\n", "ERR 05\r\n", "000000\r\n", "0875\r"},
         {"0012.50", "12.34", "12.34", "0.00", "0.00", "08.75"},
         {"0012.50", "12.34", "12..50", "0", "0000.00", "08.75"}},
        // A frame is read when the next begins.
        {QStringLiteral("楓渚1"),
         {stx_byte + "GS,001250kg\r\n", stx_byte + "GS,000005kg\r\n", stx_byte + "GS,0012\r\n",
          stx_byte + "GS,000300kg\r\n", stx_byte},
         {"0.00", "12.50", "0.05", "0.00", "3.00"},
         {"12.50", "0.05", "0.00", "3.00"}},
        {QStringLiteral("楓渚4"),
         {stx_byte + "GS,001250kg\r\n", stx_byte + "GS,000005kg\r\n", stx_byte},
         {"0.00", "125.0", "00.5"},
         {"125.0", "00.5"}},
        // Seven characters after "=" at most; a line end closes a shorter frame.
        {QStringLiteral("楓渚2"),
         {"=05.2100", "=5.210000", "=05.3100", "=5.21\r\n", "ERR 05\r\n", "=00.0000", "=5.87000"},
         {"12.50", "12.5", "13.50", "12.5", "0.00", "0.00", "78.5"},
         {"12.50", "12.5", "13.50", "12.5", "0", ".00", "78.5"}},
        {QStringLiteral("楓渚3"),
         {stx_byte + "+012345X\r", stx_byte + "+001234X\r\n", "ERR 05\r", stx_byte + "+01-345X\r", stx_byte + "+000105X\r"},
         {"1234.50", "123.40", "0.00", "0.00", "10.50"},
         {"1234.50", "123.40", "0", "0", "10.50"}},
    };
    for (const Stream& s : streams) {
        for (const auto& [name, pieces] : splittings(s.frames))
            QTest::newRow(qPrintable(s.type + QStringLiteral(": ") + name))
                << s.type << s.frames << pieces << s.latest << s.readings;
    }
}

void TestScale::frames_whatever_the_split()
{
    QFETCH(QString, type);
    QFETCH(QByteArrayList, frames);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, latest);
    QFETCH(QStringList, readings);
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(type, pty.path()));
    // The reads of one stream: the line is never quiet between them.
    port.set_quiet_interval(never_quiet_ms);
    QVERIFY(port.open());
    // The same reads straight into a reader: each frame is read once.
    const std::unique_ptr<ScaleFrameReader> reader = make_scale_frame_reader(type);
    // Gathers what the reader returns over all the pieces. The port shows only its latest weight,
    // so a frame read twice would go unnoticed there, but it makes this list too long.
    QStringList read;

    // Running totals of the frame sizes: frames of 8 and 9 bytes end at 8 and 17. With 11 bytes
    // arrived one frame is whole and the second is under way.
    QList<qsizetype> frame_ends;
    qsizetype end = 0;
    for (const QByteArray& frame : frames)
        frame_ends << (end += frame.size());
    qsizetype arrived = 0;
    for (const QByteArray& piece : pieces) {
        QVERIFY(send_bytes(pty, port, piece));
        // Latin-1 maps each byte to one character, so the lengths and positions the reader counts
        // are those of the bytes.
        read += reader->feed(QString::fromLatin1(piece));
        arrived += piece.size();
        const qsizetype whole = std::count_if(frame_ends.cbegin(), frame_ends.cend(),
                                              [&](qsizetype e) { return e <= arrived; });
        const QString before = whole == 0 ? QStringLiteral("0.00") : latest.at(whole - 1);
        // Pieces are never empty, so with no whole frame yet the answer is no. When it is no,
        // bytes of a further frame are still to come, which is what keeps latest.at(whole) below
        // within the list.
        const bool between_frames = whole == 0 ? arrived == 0 : frame_ends.at(whole - 1) == arrived;
        const QString now = port.latest_weight_text();
        // Between frames the weight is that of the last whole frame; inside a
        // frame it may already be the frame's own (its unit or its tenth
        // character may come before its line end), never anything else.
        if (between_frames)
            QVERIFY2(now == before, qPrintable(QStringLiteral("after %1 bytes: %2, not %3").arg(arrived).arg(now, before)));
        else
            QVERIFY2(now == before || now == latest.at(whole),
                     qPrintable(QStringLiteral("after %1 bytes: %2").arg(arrived).arg(now)));
    }
    QCOMPARE(port.latest_weight_text(), latest.constLast());
    QCOMPARE(read, readings);
}

// The frames of each type as the port hands them over, read for read: the
// weight kept after each read. An empty piece is the line going quiet.
void TestScale::frame_rules_per_type_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QStringList>("latest");
    // Named so that the rows read in order of events. The test turns an empty piece into
    // line_quiet(), so it cannot stand for an empty read.
    const QByteArray quiet;

    QTest::newRow("QVR1: STX, then blanks and the weight")
        << "QVR1" << QByteArrayList{stx_byte, "   12.34kg"} << QStringList{"0.00", "12.34"};
    QTest::newRow("QVR1: only the 8 characters before kg")
        << "QVR1" << QByteArrayList{stx_byte, "1234567890.5kg"} << QStringList{"0.00", "567890.5"};
    // The frame without a unit stays open and 3.10 stays with it, because the unit might still
    // come. The next start character settles it, and the reading is 0.00.
    QTest::newRow("QVR1: no kg reads 0 at the next frame")
        << "QVR1" << QByteArrayList{stx_byte + " 3.10kg", stx_byte + " 3.10", stx_byte}
        << QStringList{"3.10", "3.10", "0.00"};
    QTest::newRow("QVR1: no kg reads 0 at the line end")
        << "QVR1" << QByteArrayList{stx_byte + " 3.10kg\r\n", stx_byte + " 3.10", "\r\n"}
        << QStringList{"3.10", "3.10", "0.00"};
    QTest::newRow("QVR1: no kg reads 0 when the line goes quiet")
        << "QVR1" << QByteArrayList{stx_byte + " 3.10kg", quiet, stx_byte + " 3.10", quiet}
        << QStringList{"3.10", "3.10", "3.10", "0.00"};
    // A line end straight after the start character finds nothing to close. If it ended the frame
    // here, the weight that follows would have no start and be skipped.
    QTest::newRow("QVR1: a line end before the weight keeps the frame open")
        << "QVR1" << QByteArrayList{stx_byte + "\r\n", "   4.20kg"} << QStringList{"0.00", "4.20"};
    QTest::newRow("霽川捷1: two implied decimals")
        << "霽川捷1" << QByteArrayList{"001250\r\n", "0005", quiet} << QStringList{"0012.50", "0012.50", "00.05"};
    QTest::newRow("霽川捷1: a point in the frame gives no reading")
        << "霽川捷1" << QByteArrayList{"001250\r\n", "12.50\r\n", "junk\r\n"} << QStringList{"0012.50", "0012.50", "0.00"};
    QTest::newRow("霽川捷1: a frame cut by a read")
        << "霽川捷1" << QByteArrayList{"12", "34\r\n", "ERR", " 05\r\n"} << QStringList{"0.00", "12.34", "12.34", "0.00"};
    QTest::newRow("楓渚1: characters 5 to 10, two decimals")
        << "楓渚1" << QByteArrayList{stx_byte + "GS,001250kg", stx_byte + "GS,000005kg", stx_byte}
        << QStringList{"0.00", "12.50", "0.05"};
    QTest::newRow("楓渚1: a frame shorter than 11 reads 0.00")
        << "楓渚1" << QByteArrayList{stx_byte + "GS,001250kg", stx_byte + "GS,00125", stx_byte}
        << QStringList{"0.00", "12.50", "0.00"};
    // The quiet hands over the open frame and uses it up. The later start character with quiet
    // after it has no text to judge, so 12.50 stays and is not replaced by 0.00.
    QTest::newRow("楓渚1: the quiet reads the last frame, once")
        << "楓渚1" << QByteArrayList{stx_byte + "GS,001250kg", quiet, stx_byte, quiet}
        << QStringList{"0.00", "12.50", "12.50", "12.50"};
    QTest::newRow("楓渚4: one decimal")
        << "楓渚4" << QByteArrayList{stx_byte + "GS,001250kg", stx_byte} << QStringList{"0.00", "125.0"};
    // A frame with seven characters after "=" is full and read at once, so its quiet adds nothing.
    // "2100=05." has only three after "=" and might go on; it waits, showing 13.50, until the
    // quiet lets it be turned round to 12.50.
    QTest::newRow("楓渚2: read backwards, either way round")
        << "楓渚2" << QByteArrayList{"=05.2100", quiet, "=05.3100", quiet, "2100=05.", quiet}
        << QStringList{"12.50", "12.50", "13.50", "13.50", "13.50", "12.50"};
    // Turned round when the next frame begins, too.
    QTest::newRow("楓渚2: a stream begun inside a frame")
        << "楓渚2" << QByteArrayList{"2100=05.", "=05.3100"} << QStringList{"0.00", "13.50"};
    QTest::newRow("楓渚3: ten characters")
        << "楓渚3" << QByteArrayList{stx_byte + "+012", "345X\r", stx_byte + "+000000X\r"}
        << QStringList{"0.00", "1234.50", "0.00"};
    QTest::newRow("a type of no table") << "楓渚9" << QByteArrayList{"001250", stx_byte + " 1.00kg", quiet}
                                        << QStringList{"0.00", "0.00", "0.00"};
}

void TestScale::frame_rules_per_type()
{
    QFETCH(QString, type);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QStringList, latest);
    ScalePort port;
    // The port is never opened. receive() and line_quiet() are called directly, so no timer or
    // device decides the order of events and each step can be checked by itself.
    port.set_settings(settings_for(type, QStringLiteral("/dev/null")));
    QStringList seen;
    for (const QByteArray& piece : pieces) {
        if (piece.isEmpty())
            port.line_quiet();
        else
            port.receive(piece);
        seen << port.latest_weight_text();
    }
    QCOMPARE(seen, latest);
    // Holds for the type of no table too: bytes count as data seen whether or not a reader can use
    // them.
    QVERIFY(port.scale_data_seen());
}

void TestScale::unknown_type_reads_nothing()
{
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("qvr1"), pty.path()));  // types compare exactly
    QVERIFY(port.open());
    QVERIFY(send_piece(pty, port, stx_byte));
    QVERIFY(send_piece(pty, port, "   12.34kg"));
    // Data seen and weight known are separate: the bytes were counted, but with no reader for the
    // type nothing replaces the 0.00.
    QVERIFY(port.scale_data_seen());
    QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));
}

void TestScale::reopening_forgets_the_frame()
{
    // A weighing window closes in the middle of a frame and the next one
    // opens the port in the middle of another: the bytes of the two make no
    // frame together.
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("楓渚3"), pty.path()));
    QVERIFY(port.open());
    // Six characters of a frame of ten. Together with the five sent after reopening they would be
    // enough for a frame, so a port that kept them would show a weight below.
    QVERIFY(send_bytes(pty, port, stx_byte + "+0012"));
    port.close();
    QVERIFY(!port.is_open());
    QCOMPARE(port.scale_frame(), QString());
    QVERIFY(port.open());
    // No start character has come since the port was opened, so this tail is skipped even though
    // the line goes quiet after it.
    QVERIFY(send_piece(pty, port, "345X\r"));
    QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));
    QVERIFY(send_piece(pty, port, stx_byte + "+000105X\r"));
    QCOMPARE(port.latest_weight_text(), QStringLiteral("10.50"));

    // A second window opening the port already open, or new settings of the
    // same type, keep the frame coming in; another type starts afresh.
    port.set_quiet_interval(never_quiet_ms);
    port.set_settings(settings_for(QStringLiteral("楓渚1"), pty.path()));
    // The quiet interval was raised above so that the line cannot rest here. A rest would judge
    // this half frame as too short before its second half arrives.
    QVERIFY(send_bytes(pty, port, stx_byte + "GS,0012"));
    QVERIFY(port.open());
    port.set_settings(settings_for(QStringLiteral("楓渚1"), pty.path(), 4800));
    QCOMPARE(port.scale_frame(), stx + "GS,0012");
    // Completes the digits to 001250. The start character at the end is needed as well, since this
    // type reads a frame when the next one begins.
    QVERIFY(send_bytes(pty, port, "50kg\r\n" + stx_byte));
    QCOMPARE(port.latest_weight_text(), QStringLiteral("12.50"));
    // Bytes gathered by the rules of one type mean nothing under another, so the start character
    // still pending from the last send has to go.
    port.set_settings(settings_for(QStringLiteral("楓渚4"), pty.path()));
    QCOMPARE(port.scale_frame(), QString());
}

void TestScale::quiet_interval_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("interval");
    // Four characters of ten bits at 9600 baud take about 4 ms, far too short to tell a rest from
    // a gap between reads, so the lower limit applies.
    QTest::newRow("9600 baud") << 9600 << 0 << int(ScalePort::min_quiet_ms);
    QTest::newRow("1200 baud: four characters are 34 ms") << 1200 << 0 << int(ScalePort::min_quiet_ms);
    // Four characters of ten bits are 40 bits: 40000 / 300 is 133.3, rounded up to 134 ms. At 110
    // baud the same sum is 363.6, hence 364.
    QTest::newRow("300 baud: four characters") << 300 << 0 << 134;
    QTest::newRow("110 baud: four characters") << 110 << 0 << 364;
    QTest::newRow("set") << 9600 << 2000 << 2000;
}

void TestScale::quiet_interval()
{
    QFETCH(int, rate);
    QFETCH(int, set);
    QFETCH(int, interval);
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("QVR1"), QString(), rate));
    // 0 gives the default back.
    port.set_quiet_interval(5000);
    // The 5000 before it matters for the rows with 0: without it they would pass even if 0 were
    // simply ignored.
    port.set_quiet_interval(set);
    QCOMPARE(port.quiet_interval(), interval);
}

// ------------------------------------------------------------- stable weight

void TestScale::stable_weight_data()
{
    QTest::addColumn<QByteArrayList>("readings");  // 霽川捷1 lines, one a tick
    QTest::addColumn<QStringList>("shown");

    // The three places start empty. After two ticks the oldest is still empty and differs, so
    // 12.50 first shows on the third tick.
    QTest::newRow("three equal readings")
        << QByteArrayList{"1250", "1250", "1250", "1250"} << QStringList{"0.00", "0.00", "12.50", "12.50"};
    // The last 12.30 has to leave the oldest place before all three agree, which happens on the
    // third reading of 12.35.
    QTest::newRow("settling: 12.30 then 12.35")
        << QByteArrayList{"1230", "1230", "1235", "1235", "1235"}
        << QStringList{"0.00", "0.00", "0.00", "0.00", "12.35"};
    // One differing reading is enough to fall back to 0.00; the last stable weight is not held.
    QTest::newRow("a different third reading")
        << QByteArrayList{"1250", "1250", "1250", "1260"} << QStringList{"0.00", "0.00", "12.50", "0.00"};
    QTest::newRow("a moving scale never settles")
        << QByteArrayList{"1250", "1260", "1250", "1260", "1250", "1260"}
        << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
    // The same number written differently is not the same reading.
    QTest::newRow("readings compare as text")
        << QByteArrayList{"1250", "001250", "1250"} << QStringList{"0.00", "0.00", "0.00"};
    // Each line is junk of its own, yet all three become the same 0.00, so this row ends stable at
    // zero and not unsettled.
    QTest::newRow("noise counts as 0.00") << QByteArrayList{"x", "y", "z"} << QStringList{"0.00", "0.00", "0.00"};
}

void TestScale::stable_weight()
{
    QFETCH(QByteArrayList, readings);
    QFETCH(QStringList, shown);
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("霽川捷1"), pty.path()));
    QVERIFY(port.open());
    // The caller keeps the three readings between ticks and the port moves them on. They are
    // passed as oldest, newest, middle, which is not their order in time; swapping two would go
    // unnoticed by the compiler.
    QString oldest, newest, middle;
    QStringList got;
    for (const QByteArray& line : readings) {
        QVERIFY(send_piece(pty, port, line + "\r\n"));
        const std::optional<Decimal> weight = port.next_stable_weight(oldest, newest, middle);
        // An unsettled scale still gives a value, which is 0.00. An empty result is kept for a
        // closed port or one that has received nothing.
        QVERIFY(weight);
        got << weight->to_string(2);
    }
    QCOMPARE(got, shown);
}

void TestScale::stable_weight_needs_open_port_and_data()
{
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("霽川捷1"), pty.path()));
    // Three different letters, so that each place can be followed through a shift.
    QString oldest = QStringLiteral("a"), newest = QStringLiteral("b"), middle = QStringLiteral("c");

    // Closed: nothing moves.
    QVERIFY(!port.next_stable_weight(oldest, newest, middle));
    // Listed in order of time, oldest first, and not in the order of the arguments.
    QCOMPARE(QStringList({oldest, middle, newest}), QStringList({"a", "c", "b"}));

    // Open, no data yet: the readings move on, no weight is given.
    QVERIFY(port.open());
    QVERIFY(!port.next_stable_weight(oldest, newest, middle));
    // One step on: "a" has dropped out, "c" and "b" have each moved one place, and the port's 0.00
    // has come in as the newest.
    QCOMPARE(QStringList({oldest, middle, newest}), QStringList({"c", "b", "0.00"}));
    QVERIFY(!port.next_stable_weight(oldest, newest, middle));
    QVERIFY(!port.next_stable_weight(oldest, newest, middle));
    // Three equal readings are there and still no weight is given, because no byte has come from
    // the scale. A silent line must not pass for an empty scale.
    QCOMPARE(QStringList({oldest, middle, newest}), QStringList({"0.00", "0.00", "0.00"}));

    QVERIFY(send_piece(pty, port, "0875\r\n"));
    std::optional<Decimal> weight;
    // One line was sent and three ticks follow. A tick takes the latest weight, whether or not a
    // new frame has come, so the single 08.75 fills all three places.
    for (int tick = 0; tick < 3; ++tick)
        weight = port.next_stable_weight(oldest, newest, middle);
    QVERIFY(weight);
    QCOMPARE(weight->to_string(2), QStringLiteral("8.75"));

    // Opening again forgets the weight and the data seen.
    QVERIFY(port.open());
    // The port was still open when it was opened again: the weight and the mark for data go back
    // to their start all the same.
    QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));
    QVERIFY(!port.next_stable_weight(oldest, newest, middle));
    QCOMPARE(newest, QStringLiteral("0.00"));
}

// ------------------------------------------------------------- devices

void TestScale::missing_device()
{
    ScalePort port;
    ScaleSettings s = settings_for(QStringLiteral("QVR1"), QStringLiteral("/dev/kestrova-no-such-scale"));
    port.set_settings(s);
    QString error;
    QVERIFY(!port.open(&error));
    QVERIFY(!port.is_open());
    // Only the path and the colon are compared, since the reason after them is the system's own
    // text and may differ between machines and languages.
    QVERIFY2(error.startsWith(QStringLiteral("/dev/kestrova-no-such-scale: ")), qPrintable(error));
    QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));

    s.device.clear();
    // Without a device path the port number decides, and 0 gives no path. The message then names
    // the COM port, as there is no file to name.
    s.scale_port = 0;
    port.set_settings(s);
    QVERIFY(!port.open(&error));
    QCOMPARE(error, QStringLiteral("COM0: no such port"));

    Pty pty;
    QVERIFY(pty.ok());
    // A device that can be opened, so that the rate is the one thing left to fail.
    s.device = pty.path();
    s.scale_rate = 0;
    port.set_settings(s);
    QVERIFY(!port.open(&error));
    // A rate refused after the device was found must not leave the port half open.
    QVERIFY(!port.is_open());
    QVERIFY2(error.contains(QStringLiteral("baud rate 0")), qPrintable(error));
}

void TestScale::vanished_device_closes_the_port()
{
    Pty pty;
    QVERIFY(pty.ok());
    ScalePort port;
    port.set_settings(settings_for(QStringLiteral("QVR1"), pty.path()));
    QVERIFY(port.open());
    // Closing the master hangs up the line as pulling out an adapter would. The slave end that the
    // test holds does not keep the port connected.
    pty.close_master();
    // The port learns of the hang-up in the event loop, which this macro keeps running while it
    // asks again.
    QTRY_VERIFY_WITH_TIMEOUT(!port.is_open(), 30000);
    QVERIFY(!port.scale_data_seen());
}

// ------------------------------------------------------------- noise

void TestScale::random_bytes_never_crash_data()
{
    QTest::addColumn<QString>("type");
    for (const QString& type : all_types)
        QTest::newRow(qPrintable(type)) << type;
}

void TestScale::random_bytes_never_crash()
{
    QFETCH(QString, type);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator rng(20240917);
    ScalePort port;
    port.set_settings(settings_for(type, QString()));
    for (int i = 0; i < 5000; ++i) {
        // Mostly short pieces, now and then a long burst; STX and digits
        // often enough to make frames of every kind.
        const qsizetype n = rng.bounded(20) == 0 ? rng.bounded(3000) : rng.bounded(16);
        QByteArray piece = random_bytes(rng, n, true);
        // About one piece in four begins with a start character. Left to chance, one byte in 256
        // would be one, and the readers that need it would mostly skip.
        if (!piece.isEmpty() && rng.bounded(4) == 0)
            piece[0] = '\x02';
        port.receive(piece);
        if (rng.bounded(3) == 0)
            port.line_quiet();
        // Noise may never end a frame, so the reader has to limit what it gathers. Checked after
        // each step, because a later start character or quiet would empty the frame and hide the
        // excess.
        QVERIFY(port.scale_frame().size() <= ScaleFrameReader::max_frame_length);
        const QString latest = port.latest_weight_text();
        // Digits are allowed here, so a real weight can come up by chance. What must hold is its
        // form: either exactly 0.00 or a positive number.
        if (latest != QStringLiteral("0.00")) {
            QVERIFY2(is_weight_text(latest), qPrintable(latest));
            // A text that does not parse counts as zero and fails here as well. Zero in another
            // spelling, such as .00 or 0000.00, would fail too: the port must show it as 0.00.
            QVERIFY(Decimal::parse(latest).value_or(Decimal()).sign() > 0);
        }
    }
    // Every parser takes any text.
    for (int i = 0; i < 5000; ++i) {
        const QString text = QString::fromLatin1(random_bytes(rng, rng.bounded(40), true));
        // The parser looks at no more than the 8 characters before the unit, and trimming can only
        // shorten them.
        QVERIFY(parse_weight_kg_suffix(text).size() <= 8);
        for (const QString& r : {parse_weight_plain_2dp(text), parse_weight_field_2dp(text),
                                 parse_weight_field_1dp(text), parse_weight_reversed(text),
                                 parse_weight_stx_frame(text)})
            QVERIFY2(r == QStringLiteral("0") || r == QStringLiteral("0.00") || r.size() <= 12, qPrintable(r));
    }
}

void TestScale::garbage_never_gives_a_weight_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArrayList>("pieces");
    // The line goes quiet after each piece.
    QTest::addColumn<bool>("pauses");

    // Seeded once, so the types get different noise, but each run gets the same. The two rows of a
    // type share their pieces and differ only in the pauses.
    QRandomGenerator rng(77);
    for (const QString& type : all_types) {
        QByteArrayList noise;
        for (int i = 0; i < 2000; ++i) {
            // Without a digit in the stream no parser has anything to build a number from, so any
            // weight other than 0.00 would be left over or made up.
            QByteArray piece = random_bytes(rng, rng.bounded(30), false);
            if (!piece.isEmpty() && rng.bounded(3) == 0)
                piece[0] = '\x02';
            noise << piece;
        }
        QTest::newRow(qPrintable(type + QStringLiteral(": noise without digits"))) << type << noise << false;
        QTest::newRow(qPrintable(type + QStringLiteral(": noise without digits, pausing"))) << type << noise << true;
    }

    // Digits without end, the line never quiet: a scale of another kind, or
    // a line left open.
    QByteArrayList digits{stx_byte};
    // 4000 digits in pieces of 100, which has to overrun the frame limit along the way and not in
    // a single read.
    for (int i = 0; i < 40; ++i)
        digits << QByteArray(100, '7');
    // If the frame were merely trimmed to its last characters, the unit would find 77777777 before
    // it. The expected 0.00 means that an over-long frame is given up altogether.
    QTest::newRow("QVR1: over-long frame, then the unit") << "QVR1" << (digits + QByteArrayList{"kg"}) << false;
    QTest::newRow("楓渚1: over-long frame, then STX")
        << "楓渚1" << (QByteArrayList{stx_byte} + digits + QByteArrayList{stx_byte}) << false;
    QTest::newRow("楓渚4: over-long frame, then STX") << "楓渚4" << (digits + QByteArrayList{stx_byte}) << false;
    // The same overrun within one read, where the limit has to hold inside the loop over the
    // characters and not just between reads.
    QTest::newRow("楓渚1: one over-long piece")
        << "楓渚1" << QByteArrayList{stx_byte + QByteArray(5000, '1'), stx_byte} << true;
    // This line does end properly, so the closing line end alone must not turn what is left of it
    // into a reading.
    QTest::newRow("霽川捷1: an over-long line") << "霽川捷1" << QByteArrayList{QByteArray(5000, '1') + "\r\n"} << true;

    // Frames cut short.
    for (bool pauses : {false, true}) {
        // Each cut frame runs both ways: with pauses the quiet judges it, without them the next
        // start character does, or it stays open. The suffix keeps the row names apart.
        const QString how = pauses ? QStringLiteral(", pausing") : QString();
        // The second start character begins afresh, so "4" is not added to "12.3". Neither part
        // has a unit.
        QTest::newRow(qPrintable("QVR1: cut before the unit" + how))
            << "QVR1" << QByteArrayList{stx_byte, "   12.3", stx_byte, "4"} << pauses;
        QTest::newRow(qPrintable("楓渚1: cut short" + how))
            << "楓渚1" << QByteArrayList{stx_byte + "GS,0012", stx_byte + "GS,00", stx_byte} << pauses;
        // All six digits are there and only the unit is missing, which makes the frame too short;
        // reading it as 125.0 would trust a frame that was cut.
        QTest::newRow(qPrintable("楓渚4: cut short" + how)) << "楓渚4" << QByteArrayList{stx_byte + "GS,001250", stx_byte} << pauses;
        // Seven characters in all. Without pauses they wait for the rest, with pauses they are
        // read as too short, and both show 0.00.
        QTest::newRow(qPrintable("楓渚3: fewer than ten characters" + how))
            << "楓渚3" << QByteArrayList{stx_byte + "+01", "234"} << pauses;
    }
}

void TestScale::garbage_never_gives_a_weight()
{
    QFETCH(QString, type);
    QFETCH(QByteArrayList, pieces);
    QFETCH(bool, pauses);
    ScalePort port;
    port.set_settings(settings_for(type, QString()));
    for (const QByteArray& piece : pieces) {
        port.receive(piece);
        if (pauses)
            port.line_quiet();
        // Checked after each piece and not just at the end, so a weight that appears for a single
        // step fails too.
        QCOMPARE(port.latest_weight_text(), QStringLiteral("0.00"));
        QVERIFY(port.scale_frame().size() <= ScaleFrameReader::max_frame_length);
    }
}

// Supplies the application object that the waits above need for their event loop. The moc file
// after it is included by hand because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestScale)
#include "tst_scale.moc"
