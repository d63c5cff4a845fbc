#pragma once

// The server settings of kestrova.ini and the connection they describe.

#include <QString>

class IniFile;

// Section "KESTROVA" of kestrova.ini, as read (the password stays scrambled).
struct ServerSettings {
    QString servername;
    QString database;
    QString userid;
    QString passwd;  // scrambled
    bool iswww = false;
    QString server_www;
    int timeout = default_timeout;
    // TLS of the link: libpq's ssl mode ("prefer" when unset, so a station
    // without TLS on its server keeps working) and the root certificate that
    // "verify-ca" and "verify-full" check the server against (a path relative
    // to the program's folder, or absolute).
    QString sslmode;
    QString sslrootcert;

    static constexpr int default_timeout = 7;

    static ServerSettings read(const IniFile& ini);
    // The time-out as kestrova.ini gives it: empty means 7 seconds; a value
    // that is not a positive whole number falls back to 7 as well.
    static int parse_timeout(const QString& text);
};

// Where and how to connect.
struct ConnectionSpec {
    QString host;  // a host name, an address, or a folder holding the unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password;  // plain
    int connect_timeout = ServerSettings::default_timeout;
    QString ssl_mode = QStringLiteral("prefer");
    QString ssl_root_cert;  // absolute path, or empty for libpq's default
    // The key of the user's login session, sent with the connection request
    // (kestrova.session) so the server knows who acts on the connection.
    // Held in memory only: never written to a file or a log.
    QString session_key;

    bool is_socket() const { return host.startsWith(QLatin1Char('/')); }
    // libpq connection options shared by every connection of the program, as
    // Qt's driver takes them (separated by ";"). Empty with `problem` set when
    // a setting cannot be expressed (a ";" in a path).
    QString connect_options(QString* problem = nullptr) const;
};

// "host", "host,port", "host:port", or a socket folder (optionally with a port
// the same way).
struct ServerAddress {
    QString host;
    int port = 5432;
    bool valid = true;
};
ServerAddress parse_server_name(const QString& servername);

// The connection the settings describe, with `servername` in place of the
// one read (the connection thread replaces it by a resolved address).
ConnectionSpec connection_spec(const ServerSettings& settings, const QString& servername);
