/*
 * Reads and writes the server section of an ini file, judges a timeout text, and enters the
 * connection in the ODBC and service files. write_server_setup does not edit its target in place:
 * it copies the file into the same folder, changes the copy and renames it over the target, so a
 * failure before the rename leaves the old file as it was. register_server_entries works on its
 * two files directly and stops at the first key that fails.
 */
#include "serversetup.h"

#include "apppath.h"
#include "inifile.h"
#include "mycommon.h"
#include "serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const QString section = QStringLiteral("KESTROVA");

// Lets a caller set the text and return false in one statement; `error` may be nullptr.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

ServerSetup read_server_setup(const QString& ini_path)
{
    ServerSetup setup;
    // A missing file is not reported: the caller gets a setup with its default values.
    if (!QFileInfo(ini_path).isFile())
        return setup;
    const IniFile ini(ini_path);
    setup.servername = ini.read_string(section, QStringLiteral("SERVERNAME"));
    setup.database = ini.read_string(section, QStringLiteral("DATABASE"));
    setup.userid = ini.read_string(section, QStringLiteral("USERID"));
    // Only "1", blanks around it ignored, turns the flag on; a missing key, "true" or "01" leaves
    // it off.
    setup.iswww = ini.read_string(section, QStringLiteral("iswww")).trimmed() == QLatin1String("1");
    setup.server_www = ini.read_string(section, QStringLiteral("server_www"));
    setup.timeout = ini.read_string(section, QStringLiteral("timeout"));
    return setup;
}

TimeoutText classify_timeout(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TimeoutText::Empty;
    // The characters are checked before toInt because toInt would accept a sign: "+30" and "-5"
    // are NotDigits, not numbers in or out of range.
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return TimeoutText::NotDigits;
    }
    // Digits beyond int's range are out of range too.
    bool ok = false;
    const int seconds = t.toInt(&ok);
    return ok && seconds >= min_timeout_seconds && seconds <= max_timeout_seconds ? TimeoutText::InRange
                                                                                   : TimeoutText::OutOfRange;
}

bool write_server_setup(const QString& ini_path, const ServerSetup& setup, const std::optional<QString>& password,
                        QString* error)
{
    const QFileInfo target(ini_path);
    QByteArray original;
    // A target that does not exist yet is fine: `original` stays empty and the new file holds only
    // the keys written below.
    if (target.exists()) {
        QFile in(ini_path);
        if (!in.open(QIODevice::ReadOnly))
            return fail(error, in.errorString());
        // The whole old content goes into the copy, so sections and keys that this function does
        // not write are kept.
        original = in.readAll();
    }
    // The copy is the owner's alone from its first byte (it may hold the
    // scrambled password).
    QTemporaryFile copy(QDir(target.absolutePath()).filePath(QStringLiteral(".") + target.fileName()
                                                             + QStringLiteral(".new.XXXXXX")));
    // The copy must outlive this object to be renamed, so automatic removal is off and each
    // failure after a successful open() has to call drop_copy itself.
    copy.setAutoRemove(false);
    if (!copy.open())
        return fail(error, copy.errorString());
    const QString copy_path = copy.fileName();
    const auto drop_copy = [&copy_path] { QFile::remove(copy_path); };
    // write() may only fill a buffer, so the result of flush() counts too; a full disk may show up
    // only there.
    const bool copied = copy.write(original) == original.size() && copy.flush();
    copy.close();
    if (!copied) {
        drop_copy();
        return fail(error, QStringLiteral("cannot write %1").arg(copy_path));
    }

    IniFile ini(copy_path, IniFile::Access::OwnerOnly);
    // The password is scrambled with the key of the file it is kept in.
    load_scramble_key(ini);
    const auto write = [&ini](const char* key, const QString& value) {
        return ini.write_string(section, QString::fromLatin1(key), value);
    };
    bool ok = write("SERVERNAME", setup.servername.trimmed()) && write("database", setup.database.trimmed())
        && write("server_www", setup.server_www.trimmed()) && write("userid", setup.userid.trimmed());
    // Without a password the passwd key is not touched and keeps the value copied from the old
    // file; an empty password that is given is still written.
    if (ok && password)
        ok = write("passwd", scramble_ini_password(*password));
    ok = ok && write("ISWWW", setup.iswww ? QStringLiteral("1") : QStringLiteral("0"))
        && write("TIMEOUT", setup.timeout.trimmed());
    if (!ok) {
        drop_copy();
        return fail(error, QStringLiteral("cannot write %1").arg(copy_path));
    }
    // Both names lie in the same folder, so the rename stays within one file system and needs no
    // copying. std::rename is used because QFile::rename refuses a target that already exists.
    if (std::rename(QFile::encodeName(copy_path).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        drop_copy();
        return fail(error, QStringLiteral("cannot replace %1").arg(target.absoluteFilePath()));
    }
    return true;
}

bool register_server_entries(const QString& folder, const ServerSettings& settings, QString* error)
{
    // Both files are filled from this one spec, so they name the same host, port, database and
    // user.
    const ConnectionSpec spec = connection_spec(settings, settings.servername);
    const QString port = QString::number(spec.port);

    // An existing file keeps its spelling on disk.
    const QString odbc_path = resolve_path_nocase(folder, odbc_ini_name);
    IniFile odbc(odbc_path);
    const bool odbc_ok = odbc.write_string(QStringLiteral("ODBC Data Sources"), data_source_name, odbc_driver_name)
        && odbc.write_string(data_source_name, QStringLiteral("Driver"), odbc_driver_name)
        && odbc.write_string(data_source_name, QStringLiteral("Servername"), spec.host)
        && odbc.write_string(data_source_name, QStringLiteral("Port"), port)
        && odbc.write_string(data_source_name, QStringLiteral("Database"), spec.database)
        && odbc.write_string(data_source_name, QStringLiteral("Username"), spec.user)
        && odbc.write_string(data_source_name, QStringLiteral("SSLMode"), spec.ssl_mode);
    // The error text is just the path of the file that failed, not a sentence; the service file is
    // not tried after this.
    if (!odbc_ok)
        return fail(error, odbc_path);

    const QString service_path = resolve_path_nocase(folder, service_file_name);
    IniFile service(service_path);
    bool service_ok = service.write_string(data_source_name, QStringLiteral("host"), spec.host)
        && service.write_string(data_source_name, QStringLiteral("port"), port)
        && service.write_string(data_source_name, QStringLiteral("dbname"), spec.database)
        && service.write_string(data_source_name, QStringLiteral("user"), spec.user)
        && service.write_string(data_source_name, QStringLiteral("sslmode"), spec.ssl_mode);
    if (service_ok) {
        // An empty certificate path erases the key, since a path from an earlier setup would
        // otherwise stay beside the new host. The other keys are simply overwritten.
        service_ok = spec.ssl_root_cert.isEmpty()
            ? service.erase_key(data_source_name, QStringLiteral("sslrootcert"))
            : service.write_string(data_source_name, QStringLiteral("sslrootcert"), spec.ssl_root_cert);
    }
    if (!service_ok)
        return fail(error, service_path);
    return true;
}
