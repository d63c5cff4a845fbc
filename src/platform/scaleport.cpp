/*
 * Turns the bytes of a serial scale into one latest weight text that weighing windows poll. Bytes
 * pass from read_arrived() through receive() to the frame reader, and the texts it completes go to
 * take_readings(). Each arrival restarts the m_quiet timer, whose timeout lets the reader finish a
 * frame by silence. Call set_settings() before open(), which takes the device and rate from it;
 * while there is no reader, bytes mark data as seen but yield no weight.
 */
#include "scaleport.h"

#include "scaleframes.h"

#include <QSerialPort>
#include <QTimer>

#include <algorithm>

ScalePort::ScalePort(QObject* parent)
    : QObject(parent), m_port(new QSerialPort(this)), m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    connect(m_port, &QSerialPort::readyRead, this, &ScalePort::read_arrived);
    connect(m_port, &QSerialPort::errorOccurred, this, &ScalePort::port_error);
    connect(m_quiet, &QTimer::timeout, this, &ScalePort::line_quiet);
}

ScalePort::~ScalePort() = default;

void ScalePort::set_settings(const ScaleSettings& settings)
{
    if (!m_reader || settings.scale_type != m_settings.scale_type)
        m_reader = make_scale_frame_reader(settings.scale_type);
    m_settings = settings;
}

bool ScalePort::open(QString* error)
{
    // Runs even when the port is already open, so a second window also starts from no weight until
    // the next reading comes in.
    m_scale_data_seen = false;
    m_latest_weight_text = no_weight;
    if (m_port->isOpen())
        return true;
    const QString device = scale_device_path(m_settings);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (device.isEmpty())
        return fail(QStringLiteral("COM%1: no such port").arg(m_settings.scale_port));
    if (m_settings.scale_rate <= 0)
        return fail(QStringLiteral("%1: baud rate %2 is not valid").arg(device).arg(m_settings.scale_rate));
    m_port->setPortName(device);
    m_port->setBaudRate(m_settings.scale_rate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadOnly))
        return fail(device + QStringLiteral(": ") + m_port->errorString());
    m_port->clearError();
    return true;
}

void ScalePort::close()
{
    if (m_port->isOpen())
        m_port->close();
    // A timeout still pending would otherwise reach line_quiet() after the port has closed.
    m_quiet->stop();
    m_scale_data_seen = false;
    m_reader = make_scale_frame_reader(m_settings.scale_type);
}

bool ScalePort::is_open() const
{
    return m_port->isOpen();
}

QString ScalePort::scale_frame() const
{
    return m_reader ? m_reader->frame() : QString();
}

void ScalePort::read_arrived()
{
    const QByteArray bytes = m_port->readAll();
    m_bytes_read += bytes.size();
    if (!bytes.isEmpty())
        receive(bytes);
}

void ScalePort::port_error()
{
    // A device that went away (a pulled adapter, a hung-up line) keeps
    // failing every read in a busy loop; reading stops until a window opens
    // the port again.
    const QSerialPort::SerialPortError error = m_port->error();
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && m_port->isOpen()) {
        // Closing comes before the signal, so a slot of lost() finds the port closed and can open
        // it again. Errors of other kinds leave the port open.
        close();
        emit lost();
    }
}

void ScalePort::receive(const QByteArray& bytes)
{
    m_scale_data_seen = true;
    m_quiet->start(quiet_interval());
    // One character a byte, so that frame positions count bytes.
    if (m_reader)
        take_readings(m_reader->feed(QString::fromLatin1(bytes)));
}

void ScalePort::line_quiet()
{
    // Matters when this is called directly: a timer still running would fire a second time, and
    // line_busy() would stay true.
    m_quiet->stop();
    if (m_reader)
        take_readings(m_reader->line_quiet());
}

void ScalePort::set_quiet_interval(int ms)
{
    m_quiet_ms = std::max(0, ms);
}

int ScalePort::quiet_interval() const
{
    if (m_quiet_ms > 0)
        return m_quiet_ms;
    // Ten bits a character (start, eight data, stop).
    const int rate = std::max(1, m_settings.scale_rate);
    // Forty bits in milliseconds, rounded up: 300 baud gives 134 ms, while 4800 baud gives 9 ms
    // and is raised to 50.
    return std::max(min_quiet_ms, (4 * 10 * 1000 + rate - 1) / rate);
}

bool ScalePort::line_busy() const
{
    return m_quiet->isActive();
}

void ScalePort::take_readings(const QStringList& readings)
{
    for (const QString& reading : readings) {
        // Text that is no weight leaves the previous one standing, whereas a weight of zero, below
        // zero or above the limit resets it to "0.00". With several readings the last weight wins.
        if (!is_weight_text(reading))
            continue;
        // A weight text too long for any number is as much noise as one above
        // the limit.
        const std::optional<Decimal> weight = Decimal::parse(reading);
        m_latest_weight_text = weight && weight->sign() > 0 && *weight <= max_weight() ? reading : no_weight;
    }
}

std::optional<Decimal> ScalePort::next_stable_weight(QString& oldest, QString& newest, QString& middle) const
{
    if (!is_open())
        return std::nullopt;
    // Shift from the oldest end, or a reading is overwritten before it is copied. From three
    // "0.00" readings, a steady "12.50" returns 0 on two ticks and 12.50 on the third.
    oldest = middle;
    middle = newest;
    newest = m_latest_weight_text;
    if (!m_scale_data_seen)
        return std::nullopt;
    if (oldest == middle && middle == newest) {
        if (const std::optional<Decimal> weight = Decimal::parse(newest))
            return *weight;
    }
    return Decimal::from_int(0);
}
