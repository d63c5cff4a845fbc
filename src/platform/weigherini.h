#pragma once

// The scale settings of the workstation, weigher.ini in the application
// folder:
//
//   [WEIGHER]
//   TYPE=QVR1,楓渚1        the scale types known at the station
//   CURRTYPE=QVR1          the one in use
//   [QVR1]
//   RATE=9600              baud rate
//   COM=1                  port number: COM n is /dev/ttyS<n-1>
//   DEVICE=/dev/ttyUSB0    optional: the device path, taking the place of COM
//
// The program never creates the file; the settings dialog changes it.

#include <QString>
#include <QStringList>

#include <functional>

struct ScaleSettings {
    static constexpr int default_rate = 4800;
    static constexpr int default_port = 1;

    // CURRTYPE, trimmed and upper-cased; empty when unreadable (no readings).
    QString scale_type;
    int scale_rate = default_rate;
    int scale_port = default_port;
    // A device path given for the type, used instead of the port number.
    QString device;
};

// Reads the settings file at `path`. Any failure - a missing file, section or
// key, a rate or port that is not a whole number - gives 4800 baud on port 1
// for both values; the type is read whatever happens.
ScaleSettings read_scale_settings(const QString& path);

// The device the settings name: DEVICE when given, else /dev/ttyS<port-1>.
// Empty for a port number below 1, which names no port.
QString scale_device_path(const ScaleSettings& settings);

// --- What the settings dialog reads and changes ------------------------------

// The types of TYPE in their order, each trimmed; empty items skipped.
QStringList read_weigher_types(const QString& path);
// CURRTYPE as written (trimmed).
QString read_weigher_current(const QString& path);
// RATE and COM of a type's section as written (trimmed); empty when missing.
struct WeigherTypeValues {
    QString rate;
    QString com;
};
WeigherTypeValues read_weigher_type_values(const QString& path, const QString& type);
// Write CURRTYPE, or RATE and COM of a type. The file is never created: false
// when it is missing or cannot be written.
bool write_weigher_current(const QString& path, const QString& type);
bool write_weigher_type_values(const QString& path, const QString& type, const WeigherTypeValues& values);

// The main window listens for changes of its settings file so that the next
// opening of the port uses them; the settings dialog tells it.
void set_weigher_settings_listener(std::function<void()> listener);
void weigher_settings_changed();
