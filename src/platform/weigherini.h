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
