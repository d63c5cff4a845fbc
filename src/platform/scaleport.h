#pragma once

// The workstation's one scale port. The weighing windows share it: it is
// opened when one of them starts weighing and reads weights for all of them.
// Whatever each read delivers goes to the frame reader of the scale type, and
// so does the quiet of the line after it; the latest weight is kept as text
// until a window asks for it.

#include "decimal.h"
#include "weigherini.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSerialPort;
class QTimer;
class ScaleFrameReader;

class ScalePort : public QObject {
    Q_OBJECT
public:
    static inline const QString no_weight = QStringLiteral("0.00");
    // The heaviest weight a scan record can hold (numeric(9,2) kilograms). A
    // frame reading more is noise, not a weight, and reads as no weight.
    static Decimal max_weight() { return Decimal(999999999, 2); }
    // The shortest quiet that ends what the scale sent: longer than a USB
    // adapter holds bytes back before passing them on.
    static constexpr int min_quiet_ms = 50;

    explicit ScalePort(QObject* parent = nullptr);
    ~ScalePort() override;

    // Takes effect the next time the port opens. The frame collected so far
    // is kept unless the scale type changes.
    void set_settings(const ScaleSettings& settings);
    const ScaleSettings& settings() const { return m_settings; }

    // Forgets earlier data and opens the port when it is closed: the
    // settings' rate, 8 data bits, no parity, 1 stop bit. False, with the
    // reason in `error`, when the device cannot be opened.
    bool open(QString* error = nullptr);
    // Closes the port when it is open; the data seen and the frame collected
    // so far are forgotten (what arrives after the next opening is no
    // continuation of them).
    void close();
    bool is_open() const;

    // The bytes of one read; every frame they complete is read in turn, and
    // the line's quiet is awaited afresh. Public, as is line_quiet(), so that
    // the reading rules can be driven without a device.
    void receive(const QByteArray& bytes);
    // Nothing has arrived for quiet_interval(): what has been collected is
    // whole and is read.
    void line_quiet();

    // How long the line must stay silent for line_quiet(): four characters'
    // time at the baud rate, at least min_quiet_ms; or what was set (0 sets
    // it back).
    void set_quiet_interval(int ms);
    int quiet_interval() const;
    // Bytes have arrived since the line was last quiet.
    bool line_busy() const;
    // Bytes read from the device so far.
    qint64 bytes_read() const { return m_bytes_read; }

    // The last weight read, "0.00" when none is above 0 (or when the last
    // frame read more than max_weight()).
    const QString& latest_weight_text() const { return m_latest_weight_text; }
    // Data have arrived since the port was opened.
    bool scale_data_seen() const { return m_scale_data_seen; }
    // The frame being collected.
    QString scale_frame() const;

    // One tick of a weighing window's reading timer. With the port open the
    // window's readings move on (oldest := middle, middle := newest,
    // newest := the latest weight). Once data have arrived the weight to show
    // is returned: the newest reading when all three are the same text,
    // otherwise 0. Nothing happens (nullopt) while the port is closed.
    std::optional<Decimal> next_stable_weight(QString& oldest, QString& newest, QString& middle) const;

signals:
    // The device went away while open (an unplugged adapter, a hung-up
    // line): the port has been closed.
    void lost();

private:
    void read_arrived();
    void port_error();
    void take_readings(const QStringList& readings);

    QSerialPort* m_port = nullptr;
    QTimer* m_quiet = nullptr;
    int m_quiet_ms = 0;
    qint64 m_bytes_read = 0;
    ScaleSettings m_settings;
    std::unique_ptr<ScaleFrameReader> m_reader;
    QString m_latest_weight_text = no_weight;
    bool m_scale_data_seen = false;
};
