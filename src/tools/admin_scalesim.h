#pragma once

// A scale that is not there: frames of one scale type written into a pty, so
// that a workstation without a scale can weigh (the demo, trying the
// weighing windows by hand). The workstation's weigher.ini names the pty's
// device.

#include "decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The types the program reads, in the order the settings dialog lists them.
QStringList scale_sim_types();

// The weight as the scale of `type` shows it: rounded to the decimals its
// frame carries. nullopt (with `error`) for an unknown type, a negative
// weight or one the frame has no room for.
std::optional<Decimal> scale_sim_shown_weight(const QString& type, const Decimal& weight, QString* error = nullptr);

// One frame of `type` carrying `weight` (rounded as above). Some types are
// read only when the next frame begins, so a scale sends them over and over.
std::optional<QByteArray> scale_sim_frame(const QString& type, const Decimal& weight, QString* error = nullptr);

// The master side of a pty whose slave a workstation opens as its scale.
class ScaleSimPty {
public:
    ScaleSimPty() = default;
    ScaleSimPty(const ScaleSimPty&) = delete;
    ScaleSimPty& operator=(const ScaleSimPty&) = delete;
    ~ScaleSimPty();

    bool open(QString* error);
    QString device() const { return m_device; }
    // Never blocks: while nobody reads the slave the pty's buffer fills and
    // frames are dropped, as a scale's frames are on a closed port.
    void write(const QByteArray& bytes);
    int master() const { return m_master; }

private:
    int m_master = -1;
    QString m_device;
};

// Writes `weigher_ini` so that the workstation reads `type` from `device`:
// the type added to TYPE, made CURRTYPE, its DEVICE set (RATE 9600 when it
// has none). The file is created when missing.
bool scale_sim_write_weigher_ini(const QString& weigher_ini, const QString& type, const QString& device,
                                 QString* error);

struct ScaleSimOptions {
    QString type;
    Decimal weight;
    int interval_ms = 200;
    QString weigher_ini;  // empty: only print the device
};

// Runs the simulator until it is stopped (Ctrl+C): a frame every interval; a
// line on standard input is a new weight. Lines for the user go to `say`,
// faults to `complain`. Returns the exit code when it cannot start.
int run_scale_sim(const ScaleSimOptions& options, const std::function<void(const QString&)>& say,
                  const std::function<void(const QString&)>& complain);
