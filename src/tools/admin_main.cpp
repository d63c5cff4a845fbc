// kestrova-admin: sets up the central databases and workstation folders.

#include "admin_scalesim.h"
#include "admin_server.h"
#include "admin_station.h"
#include "admin_volume.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// The stream is built on first use and then shared by all callers, so there is a single buffer in
// front of stdout.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Warnings and errors go to stderr, apart from the progress lines, so redirecting stdout does not
// hide them.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Handed to the worker classes as their progress callback. Qt::endl flushes, so a line shows up
// while a long command is still running.
void log_line(const QString& line)
{
    out() << line << Qt::endl;
}

// What the administrator must still see to, the command having done its part.
void warn_line(const QString& message)
{
    err() << "kestrova-admin: warning: " << message << Qt::endl;
}

// Returns the exit code 1, so that a caller can report and leave in one statement: `return
// failure(...)`. Exit code 2 is kept for a missing or unknown command.
int failure(const QString& message)
{
    err() << "kestrova-admin: " << message << Qt::endl;
    return 1;
}

// Serves as the parser's description, so the same text appears for --help and in helpText(). It
// holds characters beyond ASCII and must be converted with fromUtf8().
const char* usage = R"(Commands:
  init-server                 create or upgrade the server and customs databases
                              and the station role kestrova_station; keeps bound
                              values out of the server log and gives every
                              station login its time limits (as a superuser; it
                              prints what a superuser must run otherwise)
  load-demo                   load the demo network (once)
  load-network FILE.sql...    load a network from SQL files (once each);
                              --logins FILE sets its users' passwords
  create-station-login NAME   create (or update) a login for workstations, a
                              member of kestrova_station; its password is
                              taken from KESTROVA_STATION_PASSWORD
  load-volume                 fill the database (made by init-server, once) with
                              a network-sized data set: --stations (200),
                              --waybills (1000000) and their scans (about 6.7
                              each) over --days (365) up to --until (now),
                              --seed; for benchmarks and trying the windows
  scale-sim                   a scale for a workstation without one: writes
                              frames of --type (QVR1, 霽川捷1, 楓渚1-4) carrying
                              --weight (kg) into a pty every --interval ms and
                              prints the device to name as DEVICE in the
                              type's section of weigher.ini (--weigher-ini
                              FILE writes it there); a line on standard input
                              is a new weight; Ctrl+C stops it
  init-station DIR            create or update a workstation folder whose
                              kestrova.ini logs in as --station-user, which
                              must be a station login (checked on the server
                              through --server/--user); --allow-owner writes a
                              superuser or the owner all the same. --sslrootcert
                              FILE (the authority that signed the server's
                              certificate) makes the link check the server's
                              identity (sslmode verify-full); without it the
                              link does not, and it says so

The server password is taken from PGPASSWORD; the password written
(scrambled) into a workstation's kestrova.ini from KESTROVA_STATION_PASSWORD
(with --allow-owner and no --station-user: PGPASSWORD when that is not set).
kestrova.ini is written readable by its owner only.)";

}  // namespace

// Declares the options, takes the first positional argument as the command and runs the matching
// block, each of which returns the exit code. scale-sim is handled before the server address is
// read; the commands after it run only once that address has proved valid.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-admin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(usage));
    parser.addHelpOption();
    // Joins the libpq variables into the "host,port" form that --server takes: PGHOST=db1 with
    // PGPORT=5433 gives "db1,5433", and PGPORT alone gives "localhost,5433".
    const QString default_server = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"))
        + (qEnvironmentVariableIsSet("PGPORT") ? QStringLiteral(",") + qEnvironmentVariable("PGPORT") : QString());
    // PGUSER wins over USER, and "postgres" is used only when neither is set.
    const QString default_user = qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER", QStringLiteral("postgres")));
    QCommandLineOption server({QStringLiteral("s"), QStringLiteral("server")},
                              QStringLiteral("Server: host, host,port or a socket folder."), QStringLiteral("server"),
                              default_server);
    QCommandLineOption user({QStringLiteral("U"), QStringLiteral("user")}, QStringLiteral("Database login."),
                            QStringLiteral("user"), default_user);
    QCommandLineOption database({QStringLiteral("d"), QStringLiteral("database")},
                                QStringLiteral("The program's database."), QStringLiteral("name"),
                                QStringLiteral("kestrova"));
    QCommandLineOption customs(QStringLiteral("customs-database"), QStringLiteral("The customs database."),
                               QStringLiteral("name"), QStringLiteral("customs"));
    QCommandLineOption logins(QStringLiteral("logins"), QStringLiteral("Logins file for load-network."),
                              QStringLiteral("file"));
    // Has no default value; init-station asks isSet() and falls back to --server.
    QCommandLineOption station_server(QStringLiteral("station-server"),
                                      QStringLiteral("SERVERNAME written for the workstation (default: --server)."),
                                      QStringLiteral("server"));
    QCommandLineOption station_user(QStringLiteral("station-user"),
                                    QStringLiteral("USERID written for the workstation: a station login."),
                                    QStringLiteral("user"));
    QCommandLineOption allow_owner(QStringLiteral("allow-owner"),
                                   QStringLiteral("init-station: write USERID unchecked, even a superuser or the "
                                                  "owner (default USERID then: --user)."));
    QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Connect time-out of the workstation."),
                               QStringLiteral("seconds"), QStringLiteral("7"));
    // Without a default, value() is empty when the option is not given, and init-station lets an
    // empty mode through.
    QCommandLineOption sslmode(QStringLiteral("sslmode"),
                               QStringLiteral("init-station: TLS of the workstation's link (libpq's ssl mode; "
                                              "verify-full on a real network)."),
                               QStringLiteral("mode"));
    QCommandLineOption sslrootcert(QStringLiteral("sslrootcert"),
                                   QStringLiteral("init-station: the certificate of the authority that signed the "
                                                  "server's certificate."),
                                   QStringLiteral("file"));
    // Numeric defaults are given as text because they take the same path as typed values and are
    // converted in the load-volume block.
    QCommandLineOption stations(QStringLiteral("stations"), QStringLiteral("load-volume: stations."),
                                QStringLiteral("count"), QStringLiteral("200"));
    QCommandLineOption waybills(QStringLiteral("waybills"), QStringLiteral("load-volume: waybills."),
                                QStringLiteral("count"), QStringLiteral("1000000"));
    QCommandLineOption days(QStringLiteral("days"), QStringLiteral("load-volume: days the scans spread over."),
                            QStringLiteral("days"), QStringLiteral("365"));
    QCommandLineOption until(QStringLiteral("until"),
                             QStringLiteral("load-volume: end of the period, yyyy-MM-ddTHH:mm (default now)."),
                             QStringLiteral("time"));
    QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("load-volume: seed of the rows."),
                            QStringLiteral("number"), QStringLiteral("31"));
    QCommandLineOption scale_type(QStringLiteral("type"), QStringLiteral("scale-sim: the scale type."),
                                  QStringLiteral("type"));
    QCommandLineOption scale_weight(QStringLiteral("weight"), QStringLiteral("scale-sim: the weight in kg."),
                                    QStringLiteral("kg"), QStringLiteral("1.00"));
    QCommandLineOption scale_interval(QStringLiteral("interval"), QStringLiteral("scale-sim: ms between frames."),
                                      QStringLiteral("ms"), QStringLiteral("200"));
    QCommandLineOption weigher_ini(QStringLiteral("weigher-ini"),
                                   QStringLiteral("scale-sim: the workstation's weigher.ini to point at the pty."),
                                   QStringLiteral("file"));
    // An option has to be listed here before process() runs, or the parser rejects it as unknown.
    parser.addOptions({server, user, database, customs, logins, station_server, station_user, allow_owner, timeout,
                       sslmode, sslrootcert, stations, waybills, days, until, seed, scale_type, scale_weight,
                       scale_interval, weigher_ini});
    // This only feeds the help text. The parser does not check the number of positional arguments,
    // so each command that takes some counts them itself.
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
    // For --help or an unknown option this call prints its message and ends the process, so
    // nothing below runs.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        err() << parser.helpText() << Qt::endl;
        return 2;
    }
    const QString command = args.first();

    // Needs no server.
    if (command == QLatin1String("scale-sim")) {
        // isSet() is true only for an option given on the command line, so a missing type is
        // caught here; the name itself is not compared with the list at this point.
        if (!parser.isSet(scale_type))
            return failure(QStringLiteral("scale-sim needs --type (one of %1)").arg(scale_sim_types().join(u' ')));
        ScaleSimOptions o;
        o.type = parser.value(scale_type).trimmed();
        // The default "1.00" goes through this conversion as well; text that is not a number stops
        // the command before the simulator starts.
        const std::optional<Decimal> weight = Decimal::parse(parser.value(scale_weight));
        if (!weight)
            return failure(QStringLiteral("invalid weight \"%1\"").arg(parser.value(scale_weight)));
        o.weight = *weight;
        bool ok = false;
        // ok only tells whether the text is an integer. Zero and negative values pass this test
        // and go on to run_scale_sim().
        o.interval_ms = parser.value(scale_interval).toInt(&ok);
        if (!ok)
            return failure(QStringLiteral("invalid interval \"%1\"").arg(parser.value(scale_interval)));
        // Stays empty when --weigher-ini is not given.
        o.weigher_ini = parser.value(weigher_ini);
        // Told at once: the simulator runs until it is stopped.
        return run_scale_sim(o, log_line, [](const QString& m) {
            // The temporary byte array lives until the end of the full expression, so constData()
            // is valid during fputs(). The newline is part of the same string, which keeps the
            // message in one write call.
            std::fputs((QStringLiteral("kestrova-admin: ") + m + QLatin1Char('\n')).toUtf8().constData(), stderr);
            std::fflush(stderr);
        });
    }

    AdminTarget target;
    // This check applies to each command below, including salvage-station, which makes no use of
    // the address.
    const ServerAddress address = parse_server_name(parser.value(server));
    if (!address.valid)
        return failure(QStringLiteral("invalid server \"%1\"").arg(parser.value(server)));
    target.server.host = address.host;
    target.server.port = address.port;
    target.server.user = parser.value(user);
    // The password has no command line option, since arguments can show up in process lists and
    // shell history. It is empty when PGPASSWORD is not set.
    target.server.password = qEnvironmentVariable("PGPASSWORD");
    target.server.database = parser.value(database);
    // Applies to the connections of this tool; --timeout is a separate value, written for the
    // workstation.
    target.server.connect_timeout = 10;
    target.customs_database = parser.value(customs);

    if (command == QLatin1String("init-server")) {
        // The same pattern serves the other ServerAdmin commands: the call returns a success flag,
        // and error() is read only after it has failed.
        ServerAdmin admin(target, log_line, warn_line);
        return admin.init_server() ? 0 : failure(admin.error());
    }
    if (command == QLatin1String("load-demo")) {
        ServerAdmin admin(target, log_line, warn_line);
        return admin.load_demo() ? 0 : failure(admin.error());
    }
    if (command == QLatin1String("load-volume")) {
        VolumeSize size;
        // Each conversion overwrites its flag, so with one shared flag only the last number would
        // be checked.
        bool ok_stations = false, ok_waybills = false, ok_days = false, ok_seed = false;
        size.stations = parser.value(stations).toInt(&ok_stations);
        // The waybill count is read as 64 bits, the station and day counts as int.
        size.waybills = parser.value(waybills).toLongLong(&ok_waybills);
        size.days = parser.value(days).toInt(&ok_days);
        size.seed = parser.value(seed).toULongLong(&ok_seed);
        if (!ok_stations || !ok_waybills || !ok_days || !ok_seed)
            return failure(QStringLiteral("load-volume: --stations, --waybills, --days and --seed take numbers"));
        // When --until is absent, size.until keeps the value VolumeSize was created with.
        if (parser.isSet(until)) {
            // A time without an offset is taken as local time of this machine. Text that cannot be
            // read gives an invalid QDateTime, which the next test turns into an error.
            size.until = QDateTime::fromString(parser.value(until), Qt::ISODate);
            if (!size.until.isValid())
                return failure(QStringLiteral("invalid time \"%1\" (yyyy-MM-ddTHH:mm)").arg(parser.value(until)));
        }
        // The loader receives the server part alone, so --customs-database has no effect on this
        // command.
        VolumeLoader loader(target.server, log_line);
        return loader.load(size) ? 0 : failure(loader.error());
    }
    if (command == QLatin1String("load-network")) {
        // Drops the command word; what is left are the SQL files in the order typed.
        const QStringList files = args.mid(1);
        if (files.isEmpty())
            return failure(QStringLiteral("load-network needs SQL files"));
        QList<Login> users;
        if (parser.isSet(logins)) {
            QString read_error;
            // The text is parsed before the read error is looked at; after a failed read the
            // parsed list is dropped by the return below. Without --logins the list stays empty.
            users = parse_logins(ServerAdmin::read_text(parser.value(logins), &read_error));
            if (!read_error.isEmpty())
                return failure(read_error);
        }
        // The label names the folder of the first file, not the files: "nets/a.sql" and
        // "nets/b.sql" started from /srv both give "network:/srv/nets". The absolute path makes it
        // independent of the current folder.
        const QString label = QStringLiteral("network:") + QFileInfo(files.first()).absolutePath();
        ServerAdmin admin(target, log_line, warn_line);
        return admin.load_network(label, files, users) ? 0 : failure(admin.error());
    }
    if (command == QLatin1String("create-station-login")) {
        // args still contains the command itself, so a size of 2 means exactly one login name.
        if (args.size() != 2)
            return failure(QStringLiteral("create-station-login needs one login name"));
        ServerAdmin admin(target, log_line, warn_line);
        // An unset variable arrives here as an empty password; main() does not test for it.
        return admin.create_station_login(args.at(1), qEnvironmentVariable("KESTROVA_STATION_PASSWORD"))
            ? 0
            : failure(admin.error());
    }
    if (command == QLatin1String("init-station")) {
        if (args.size() != 2)
            return failure(QStringLiteral("init-station needs one folder"));
        StationOptions o;
        o.folder = args.at(1);
        // A workstation may reach the server under another name than this machine does, hence the
        // separate option. The text is passed on as typed, not as the parsed address.
        o.servername = parser.isSet(station_server) ? parser.value(station_server) : parser.value(server);
        o.database = parser.value(database);
        o.allow_owner = parser.isSet(allow_owner);
        // The check logs in with --user and PGPASSWORD, not with the station's login that is being
        // written.
        o.check_server = target.server;
        // --station-user takes precedence even when --allow-owner is given; in that case
        // PGPASSWORD is not used as a substitute for the station password.
        if (parser.isSet(station_user)) {
            o.userid = parser.value(station_user);
            o.password = qEnvironmentVariable("KESTROVA_STATION_PASSWORD");
        } else if (o.allow_owner) {
            o.userid = parser.value(user);
            // Here the login written is --user, to which PGPASSWORD belongs, so it can stand in.
            // It does so only when KESTROVA_STATION_PASSWORD is unset; a variable that is set but
            // empty is used as it is.
            o.password = qEnvironmentVariable("KESTROVA_STATION_PASSWORD", qEnvironmentVariable("PGPASSWORD"));
        } else {
            return failure(QStringLiteral("init-station needs --station-user, a station login "
                                          "(kestrova-admin create-station-login NAME)"));
        }
        bool ok = false;
        o.timeout = parser.value(timeout).toInt(&ok);
        // Both "7s" and "0" are refused: the first is not a number, the second not positive.
        if (!ok || o.timeout <= 0)
            return failure(QStringLiteral("invalid time-out \"%1\"").arg(parser.value(timeout)));
        static const QStringList ssl_modes = {QStringLiteral("disable"), QStringLiteral("allow"),
                                              QStringLiteral("prefer"),  QStringLiteral("require"),
                                              QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        o.ssl_mode = parser.value(sslmode);
        // The comparison is case-sensitive, so "Require" is refused while "require" passes. An
        // empty value, as when --sslmode is left out, skips the test.
        if (!o.ssl_mode.isEmpty() && !ssl_modes.contains(o.ssl_mode))
            return failure(QStringLiteral("invalid ssl mode \"%1\" (one of %2)").arg(o.ssl_mode, ssl_modes.join(u' ')));
        if (parser.isSet(sslrootcert)) {
            const QFileInfo root(parser.value(sslrootcert));
            // Tested with the rights of the user running this tool.
            if (!root.isFile() || !root.isReadable())
                return failure(QStringLiteral("cannot read the root certificate %1").arg(root.filePath()));
            // Made absolute because the program reading it later may start from a different
            // folder, where a relative path would point elsewhere.
            o.ssl_root_cert = root.absoluteFilePath();
        }
        StationAdmin admin(log_line, warn_line);
        return admin.init_station(o) ? 0 : failure(admin.error());
    }
    // A damaged local database: its readable rows into a new one.
    if (command == QLatin1String("salvage-station")) {
        if (args.size() != 2)
            return failure(QStringLiteral("salvage-station needs one folder"));
        // Built with the progress callback alone, unlike in init-station, which also passes
        // warn_line.
        StationAdmin admin(log_line);
        StationAdmin::SalvageReport report;
        // The report is read only after success; on failure just the error text is printed.
        if (!admin.salvage_station(args.at(1), &report))
            return failure(admin.error());
        log_line(QStringLiteral("saved %1 rows, lost %2; the damaged file is kept as %3")
                     .arg(report.saved)
                     .arg(report.lost)
                     .arg(report.kept_as));
        return 0;
    }
    // Reached only when no block above matched, as each of them returns.
    err() << "kestrova-admin: unknown command \"" << command << "\"" << Qt::endl;
    err() << parser.helpText() << Qt::endl;
    return 2;
}
