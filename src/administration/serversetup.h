#pragma once

// What the server settings dialog reads and writes, without its window:
// the connection settings of kestrova.ini, and the entries that let other
// programs of the workstation reach the same server (the ODBC data source
// "exp_ado" in odbc.ini, read by unixODBC through ODBCINI, and the libpq
// service "exp_ado" in pg_service.conf, read through PGSERVICEFILE), both in
// the workstation folder.

#include <QString>

#include <optional>

struct ServerSettings;

// The fields of the dialog as kestrova.ini holds them (section KESTROVA).
struct ServerSetup {
    QString servername;
    QString database;
    QString server_www;
    QString userid;
    bool iswww = false;
    QString timeout;
};

// The fields of kestrova.ini at `ini_path`; empty when the file is missing.
// The password is never read here: the dialog does not show it.
ServerSetup read_server_setup(const QString& ini_path);

// What a connection time-out typed in the dialog is.
enum class TimeoutText { Empty, InRange, OutOfRange, NotDigits };
inline constexpr int min_timeout_seconds = 1;
inline constexpr int max_timeout_seconds = 50;
// Trimmed first; digits only ("0" to "9"), 1 to 50.
TimeoutText classify_timeout(const QString& text);

// Writes the settings into kestrova.ini, every value trimmed; the password
// (in the clear) is scrambled as the file keeps it, and written only when
// given, so the stored one stays otherwise. All keys or none: the file is
// changed on a copy that replaces it in one rename, readable by its owner
// only. Every other line of the file stays. False with `error` when it
// cannot be written.
bool write_server_setup(const QString& ini_path, const ServerSetup& setup, const std::optional<QString>& password,
                        QString* error = nullptr);

// The entries for other programs, from the settings as kestrova.ini now
// holds them, in this order: odbc.ini [ODBC Data Sources] exp_ado, then
// odbc.ini [exp_ado] (Driver, Servername, Port, Database, Username, SSLMode),
// then pg_service.conf [exp_ado] (host, port, dbname, user, sslmode,
// sslrootcert). No password goes into either file. Stops at the first entry
// that cannot be written: false, and `error` names the file.
bool register_server_entries(const QString& folder, const ServerSettings& settings, QString* error = nullptr);

// The names the entries are written under.
inline const QString odbc_ini_name = QStringLiteral("odbc.ini");
inline const QString service_file_name = QStringLiteral("pg_service.conf");
inline const QString data_source_name = QStringLiteral("exp_ado");
// The unixODBC name of PostgreSQL's ODBC driver (Debian's odbc-postgresql).
inline const QString odbc_driver_name = QStringLiteral("PostgreSQL Unicode");
