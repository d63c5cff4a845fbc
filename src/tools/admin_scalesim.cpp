/*
 * Turns a weight into the bytes a given scale type would send and repeats them on a
 * pseudo-terminal. A type name selects a shape (decimals and digit room), the weight is rounded
 * and checked against it, and the frame is built from the rounded value. run_scale_sim checks the
 * options, opens the pty, optionally points weigher.ini at it, then loops: it waits one interval
 * for typed input and sends the current frame when none came. A refused weight leaves the current
 * frame in place.
 */
#include "admin_scalesim.h"

#include "inifile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Types are matched by these exact strings, and scale_sim_write_weigher_ini uses the same string
// as the section name.
const QString qvr1 = QStringLiteral("QVR1");
const QString jcj1 = QStringLiteral("霽川捷1");
const QString fz1 = QStringLiteral("楓渚1");
const QString fz2 = QStringLiteral("楓渚2");
const QString fz3 = QStringLiteral("楓渚3");
const QString fz4 = QStringLiteral("楓渚4");

// The decimals a type's frame carries and the digits it has room for.
struct FrameShape {
    int decimals = 2;
    // Counted without the decimal point: 12.50 has four.
    int digits = 6;
};

std::optional<FrameShape> shape_of(const QString& type)
{
    // Seven digits and the point fill the eight characters, so 99999.99 is the largest weight that
    // fits.
    if (type == qvr1)
        return FrameShape{2, 7};  // " 12.50" right-aligned in 8 characters
    if (type == jcj1 || type == fz1)
        return FrameShape{2, 6};
    if (type == fz2)
        return FrameShape{2, 6};  // "0012.50": seven characters, point included
    // One decimal: 12.5 counts as 125 units, where a two-decimal type counts 1250.
    if (type == fz3 || type == fz4)
        return FrameShape{1, 6};
    return std::nullopt;
}

QString set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return text;
}

} // namespace

QStringList scale_sim_types()
{
    // A type added here also needs a shape in shape_of and a branch in scale_sim_frame, which
    // builds the 楓渚2 frame for whatever its tests leave over.
    return {qvr1, jcj1, fz1, fz2, fz3, fz4};
}

std::optional<Decimal> scale_sim_shown_weight(const QString& type, const Decimal& weight, QString* error)
{
    const std::optional<FrameShape> shape = shape_of(type);
    if (!shape) {
        set_error(error, QStringLiteral("unknown scale type \"%1\" (one of %2)").arg(type, scale_sim_types().join(u' ')));
        return std::nullopt;
    }
    // Refusing negatives here also keeps a minus sign out of the digit count below.
    if (weight.is_overflow() || weight.sign() < 0) {
        set_error(error, QStringLiteral("a weight is 0 or more"));
        return std::nullopt;
    }
    const Decimal shown = weight.rounded(shape->decimals);
    // Counted after rounding, which can add a digit: with six digits 9999.996 becomes 10000.00,
    // 1000000 units, and is refused.
    if (QString::number(shown.units()).size() > shape->digits) {
        set_error(error, QStringLiteral("a %1 scale shows at most %2 digits").arg(type).arg(shape->digits));
        return std::nullopt;
    }
    return shown;
}

std::optional<QByteArray> scale_sim_frame(const QString& type, const Decimal& weight, QString* error)
{
    const std::optional<Decimal> shown = scale_sim_shown_weight(type, weight, error);
    if (!shown)
        return std::nullopt;
    const QByteArray stx("\x02");
    // Units padded to six, with no point: 12.5 gives "001250" at two decimals and "000125" at one.
    // rightJustified does not cut longer text, so the width rests on the digit check above.
    const QByteArray digits = QByteArray::number(shown->units()).rightJustified(6, '0');
    if (type == qvr1)
        return stx + shown->to_string().toLatin1().rightJustified(8, ' ') + "kg\r\n";
    if (type == jcj1)
        return digits + "\r\n";
    if (type == fz1 || type == fz4)
        return stx + "GS," + digits + "kg\r\n";
    // This frame has no line end; only the STX of the next one marks where it stopped.
    if (type == fz3)
        return stx + "+" + digits + "kg";
    // 楓渚2 sends its weight backwards, least significant first.
    QByteArray text = shown->to_string().toLatin1().rightJustified(7, '0');
    // 12.5 is padded to "0012.50" and goes out as "=05.2100".
    std::reverse(text.begin(), text.end());
    return "=" + text + "\r\n";
}

ScaleSimPty::~ScaleSimPty()
{
    if (m_master >= 0)
        ::close(m_master);
}

// Meant to be called once per object, as m_master holds a single descriptor. The device name is
// set only on success.
bool ScaleSimPty::open(QString* error)
{
    int slave = -1;
    char name[256] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
        set_error(error, QStringLiteral("cannot open a pty: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    // Raw, so that the line discipline neither echoes nor turns CR into LF.
    termios t{};
    // The mode belongs to the terminal, not to this descriptor, so it is set through the slave
    // before that is closed and holds for the program that opens the device later.
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    ::close(slave);
    const int flags = fcntl(m_master, F_GETFL);
    // A blocking write on a full buffer would also stop run_scale_sim from reading new weights.
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    m_device = QString::fromLocal8Bit(name);
    return true;
}

void ScaleSimPty::write(const QByteArray& bytes)
{
    if (m_master < 0)
        return;
    // A short or failed write is not retried, since the caller sends the whole frame again at the
    // next interval.
    const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    Q_UNUSED(n);
}

bool scale_sim_write_weigher_ini(const QString& weigher_ini, const QString& type, const QString& device,
                                 QString* error)
{
    IniFile ini(weigher_ini);
    const QString section = QStringLiteral("WEIGHER");
    QStringList types;
    // Blank items are dropped and the order kept: "QVR1, ,楓渚1" with 楓渚2 added becomes
    // "QVR1,楓渚1,楓渚2".
    for (const QString& item : ini.read_string(section, QStringLiteral("TYPE")).split(QLatin1Char(',')))
        if (const QString t = item.trimmed(); !t.isEmpty())
            types << t;
    if (!types.contains(type))
        types << type;
    // The first write that fails skips all later ones, through && here and the tests of ok below.
    bool ok = ini.write_string(section, QStringLiteral("TYPE"), types.join(QLatin1Char(',')))
        && ini.write_string(section, QStringLiteral("CURRTYPE"), type);
    // The settings dialog shows RATE and COM; DEVICE takes the place of COM.
    if (ok && ini.read_string(type, QStringLiteral("RATE")).trimmed().isEmpty())
        ok = ini.write_string(type, QStringLiteral("RATE"), QStringLiteral("9600"));
    // RATE and COM are filled only when blank, so values already set survive; DEVICE is replaced
    // on every run.
    if (ok && ini.read_string(type, QStringLiteral("COM")).trimmed().isEmpty())
        ok = ini.write_string(type, QStringLiteral("COM"), QStringLiteral("1"));
    if (ok)
        ok = ini.write_string(type, QStringLiteral("DEVICE"), device);
    if (!ok)
        set_error(error, QStringLiteral("cannot write %1").arg(QFileInfo(weigher_ini).absoluteFilePath()));
    return ok;
}

int run_scale_sim(const ScaleSimOptions& options, const std::function<void(const QString&)>& say,
                  const std::function<void(const QString&)>& complain)
{
    QString error;
    // Checked before the pty is opened and weigher.ini touched, so a bad type or weight changes
    // nothing. Bad options return 2, failures of the system 1.
    std::optional<QByteArray> frame = scale_sim_frame(options.type, options.weight, &error);
    if (!frame) {
        complain(error);
        return 2;
    }
    if (options.interval_ms < 10 || options.interval_ms > 10000) {
        complain(QStringLiteral("the interval is 10 to 10000 ms"));
        return 2;
    }
    // Must live as long as the loop: its destructor closes the master, and the device goes with
    // it.
    ScaleSimPty pty;
    if (!pty.open(&error)) {
        complain(error);
        return 1;
    }
    if (!options.weigher_ini.isEmpty()) {
        if (!scale_sim_write_weigher_ini(options.weigher_ini, options.type, pty.device(), &error)) {
            complain(error);
            return 1;
        }
        say(QStringLiteral("%1 now reads the %2 scale at %3")
                .arg(QFileInfo(options.weigher_ini).absoluteFilePath(), options.type, pty.device()));
    }
    say(QStringLiteral("device: %1").arg(pty.device()));
    say(QStringLiteral("weigher.ini: CURRTYPE=%1, and in its [%1] section DEVICE=%2").arg(options.type, pty.device()));
    // The result holds a value, because scale_sim_frame accepted the same type and weight above.
    say(QStringLiteral("weight: %1 kg (type a new weight and Enter to change it; Ctrl+C stops)")
            .arg(scale_sim_shown_weight(options.type, options.weight)->to_string()));

    QByteArray line;
    bool stdin_open = true;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // Once standard input has ended it would be reported ready at once every time, and the
        // loop would spin without reaching the write; polling no descriptors is then a plain
        // sleep.
        const int ready = stdin_open ? ::poll(&in, 1, options.interval_ms) : ::poll(nullptr, 0, options.interval_ms);
        // An interrupted poll is no fault: it falls through and the frame goes out a little early.
        if (ready < 0 && errno != EINTR) {
            complain(QStringLiteral("poll: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            return 1;
        }
        // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and ends the
        // input.
        if (ready > 0 && (in.revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                stdin_open = false;  // standard input closed: keep the weight
            } else {
                // A read may end in mid-line, so "12." and then "5\n" still make 12.5. Decoding
                // waits for the whole line, which keeps multibyte characters in one piece.
                line.append(buffer, n);
                qsizetype end;
                // One read can bring several lines; each is answered, but only the last accepted
                // weight is sent.
                while ((end = line.indexOf('\n')) >= 0) {
                    const QString text = QString::fromLocal8Bit(line.left(end)).trimmed();
                    line.remove(0, end + 1);
                    if (text.isEmpty())
                        continue;
                    const std::optional<Decimal> weight = Decimal::parse(text);
                    std::optional<QByteArray> next;
                    if (!weight)
                        error = QStringLiteral("\"%1\" is no weight").arg(text);
                    else
                        next = scale_sim_frame(options.type, *weight, &error);
                    // Empty for text that does not parse as well as for a weight the type cannot
                    // show; error was set in either case.
                    if (!next) {
                        complain(error + QStringLiteral("; the weight stays"));
                        continue;
                    }
                    frame = next;
                    say(QStringLiteral("weight: %1 kg").arg(scale_sim_shown_weight(options.type, *weight)->to_string()));
                }
            }
            continue;  // the frame goes out at the next interval
        }
        // frame always holds a value here: the start made sure of it, and only an accepted weight
        // replaces it.
        pty.write(*frame);
    }
}
