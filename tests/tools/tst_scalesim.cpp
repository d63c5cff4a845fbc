// The scale simulator of kestrova-admin against the program's own frame
// readers: what it writes for each scale type must read back as the weight
// it shows, however the bytes arrive, and the running command must be a
// scale the workstation's port reads through the weigher.ini it wrote.

#include "admin_scalesim.h"
#include "scaleframes.h"
#include "scaleport.h"
#include "weigherini.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString admin_binary()
{
    return qEnvironmentVariable("KESTROVA_BINARY_DIR") + QStringLiteral("/src/tools/kestrova-admin");
}

Decimal dec(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text);
    return d ? *d : Decimal::overflow();
}

// Every reading of `reads`, fed to a fresh reader of `type`, and of the
// quiet after them.
QStringList read_all(const QString& type, const QList<QByteArray>& reads)
{
    const std::unique_ptr<ScaleFrameReader> reader = make_scale_frame_reader(type);
    QStringList readings;
    for (const QByteArray& r : reads)
        readings += reader->feed(QString::fromLatin1(r));
    return readings + reader->line_quiet();
}

} // namespace

class TestScaleSim : public QObject {
    Q_OBJECT

private slots:
    void frames_read_back_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("shown");
        const struct {
            const char* type;
            int decimals;
        } types[] = {{"QVR1", 2}, {"霽川捷1", 2}, {"楓渚1", 2}, {"楓渚2", 2}, {"楓渚3", 1}, {"楓渚4", 1}};
        for (const auto& t : types) {
            const QString type = QString::fromUtf8(t.type);
            const bool two = t.decimals == 2;
            QTest::newRow(qPrintable(type + " 12.34")) << type << "12.34" << (two ? "12.34" : "12.3");
            QTest::newRow(qPrintable(type + " 0.5")) << type << "0.5" << "0.5";
            QTest::newRow(qPrintable(type + " 7")) << type << "7" << "7";
            QTest::newRow(qPrintable(type + " 9999.99")) << type << "9999.99" << (two ? "9999.99" : "10000.0");
            // Half to even, as the program rounds.
            QTest::newRow(qPrintable(type + " 2.345")) << type << "2.345" << (two ? "2.34" : "2.3");
            QTest::newRow(qPrintable(type + " 0.05")) << type << "0.05" << (two ? "0.05" : "0.0");
        }
    }
    // Three frames in a row, delivered whole, frame by frame and a byte at
    // a time: every reading is the shown weight, and there is one.
    void frames_read_back()
    {
        QFETCH(QString, type);
        QFETCH(QString, weight);
        QFETCH(QString, shown);
        QString error;
        const std::optional<Decimal> shown_weight = scale_sim_shown_weight(type, dec(weight), &error);
        QVERIFY2(shown_weight, qPrintable(error));
        QCOMPARE(*shown_weight, dec(shown));
        const std::optional<QByteArray> frame = scale_sim_frame(type, dec(weight), &error);
        QVERIFY2(frame, qPrintable(error));

        QList<QList<QByteArray>> deliveries;
        deliveries << QList<QByteArray>{*frame + *frame + *frame} << QList<QByteArray>{*frame, *frame, *frame};
        QList<QByteArray> bytes;
        for (char c : *frame + *frame + *frame)
            bytes << QByteArray(1, c);
        deliveries << bytes;
        for (const QList<QByteArray>& pieces : deliveries) {
            const QStringList readings = read_all(type, pieces);
            QVERIFY2(!readings.isEmpty(), qPrintable(QString::fromLatin1(frame->toPercentEncoding())));
            for (const QString& r : readings)
                QVERIFY2(dec(r) == dec(shown),
                         qPrintable(QStringLiteral("%1 read %2 from %3")
                                        .arg(type, r, QString::fromLatin1(frame->toPercentEncoding()))));
        }
    }

    void refused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("weight");
        QTest::newRow("unknown type") << "XYZ" << "1";
        QTest::newRow("lower-case type") << "qvr1" << "1";
        QTest::newRow("negative") << "QVR1" << "-0.01";
        QTest::newRow("QVR1 too heavy") << "QVR1" << "100000";
        QTest::newRow("楓渚1 too heavy") << "楓渚1" << "10000";
        QTest::newRow("楓渚2 too heavy") << "楓渚2" << "10000";
        QTest::newRow("楓渚3 too heavy") << "楓渚3" << "100000";
        QTest::newRow("霽川捷1 rounds past the room") << "霽川捷1" << "9999.995";
    }
    // A weight the frame cannot carry is refused, never sent cut or wrapped.
    void refused()
    {
        QFETCH(QString, type);
        QFETCH(QString, weight);
        QString error;
        QVERIFY(!scale_sim_frame(type, dec(weight), &error));
        QVERIFY(!error.isEmpty());
    }

    // The heaviest weight each type carries still reads back.
    void heaviest()
    {
        QCOMPARE(read_all("QVR1", {*scale_sim_frame("QVR1", dec("99999.99"))}).value(0), QStringLiteral("99999.99"));
        const QString fz3 = QStringLiteral("楓渚3");
        const QByteArray f = *scale_sim_frame(fz3, dec("99999.9"));
        QCOMPARE(dec(read_all(fz3, {f + f}).value(0)), dec("99999.9"));
    }

    // weigher.ini: created when missing; an existing one keeps its types
    // and other lines, and the port reads the simulator's device.
    void weigher_ini()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("weigher.ini");
        QString error;
        QVERIFY2(scale_sim_write_weigher_ini(fresh, QStringLiteral("楓渚2"), "/dev/pts/77", &error), qPrintable(error));
        ScaleSettings s = read_scale_settings(fresh);
        QCOMPARE(s.scale_type, QStringLiteral("楓渚2"));
        QCOMPARE(scale_device_path(s), QStringLiteral("/dev/pts/77"));
        QCOMPARE(read_weigher_types(fresh), QStringList{QStringLiteral("楓渚2")});

        const QString kept = dir.filePath("kept.ini");
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[WEIGHER]\nTYPE=QVR1, 楓渚1\nCURRTYPE=QVR1\n[QVR1]\nRATE=4800\nCOM=3\n[楓渚1]\nRATE=2400\nCOM=2\n");
        f.close();
        QVERIFY(scale_sim_write_weigher_ini(kept, QStringLiteral("楓渚1"), "/dev/pts/5", &error));
        QCOMPARE(read_weigher_types(kept), (QStringList{"QVR1", QStringLiteral("楓渚1")}));
        s = read_scale_settings(kept);
        QCOMPARE(s.scale_type, QStringLiteral("楓渚1"));
        QCOMPARE(s.scale_rate, 2400);
        QCOMPARE(scale_device_path(s), QStringLiteral("/dev/pts/5"));
        QCOMPARE(read_weigher_type_values(kept, "QVR1").com, QStringLiteral("3"));
    }

    // The command itself: it writes weigher.ini, the workstation's port
    // opens the device it names and reads the weight; a line on standard
    // input changes it, a line that is no weight leaves it; the port opens
    // again after it was closed.
    void command_is_a_scale_data()
    {
        QTest::addColumn<QString>("type");
        for (const QString& type : scale_sim_types())
            QTest::newRow(qPrintable(type)) << type;
    }
    void command_is_a_scale()
    {
        QFETCH(QString, type);
        QTemporaryDir dir;
        const QString ini = dir.filePath("weigher.ini");
        QProcess sim;
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(admin_binary(), {"scale-sim", "--type", type, "--weight", "3.5", "--interval", "20",
                                   "--weigher-ini", ini});
        QVERIFY(sim.waitForStarted());
        QString device;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     sim.waitForReadyRead(50);
                                     while (sim.canReadLine()) {
                                         const QString l = QString::fromUtf8(sim.readLine()).trimmed();
                                         if (l.startsWith("device: "))
                                             device = l.mid(8);
                                     }
                                     return !device.isEmpty();
                                 }()),
                                 30000);
        QVERIFY(device.startsWith("/dev/"));
        const ScaleSettings settings = read_scale_settings(ini);
        QCOMPARE(scale_device_path(settings), device);

        ScalePort port;
        port.set_settings(settings);
        QString error;
        QVERIFY2(port.open(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(dec(port.latest_weight_text()), dec("3.5"), 30000);

        sim.write("junk\n");
        sim.write("7.25\n");
        const Decimal changed = type == "楓渚3" || type == "楓渚4" ? dec("7.2") : dec("7.25");
        QTRY_COMPARE_WITH_TIMEOUT(dec(port.latest_weight_text()), changed, 30000);
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += sim.readAllStandardError()).contains("\"junk\" is no weight"),
                                  said.constData(), 30000);
        // The weighing window closed and opened again: the same device
        // still reads, and reads the weight of now.
        port.close();
        sim.write("4\n");
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT((told += sim.readAllStandardOutput()).contains("weight: 4."), 30000);
        QVERIFY2(port.open(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(dec(port.latest_weight_text()), dec("4"), 30000);
        port.close();
        sim.kill();
        sim.waitForFinished();
    }

    // Options it cannot work with end it at once with a reason.
    void command_refuses()
    {
        const QList<QStringList> cases = {
            {"scale-sim"},
            {"scale-sim", "--type", "XYZ"},
            {"scale-sim", "--type", "QVR1", "--weight", "abc"},
            {"scale-sim", "--type", "QVR1", "--weight", "-1"},
            {"scale-sim", "--type", "QVR1", "--interval", "0"},
        };
        for (const QStringList& args : cases) {
            QProcess sim;
            sim.start(admin_binary(), args);
            QVERIFY(sim.waitForFinished(10000));
            QVERIFY2(sim.exitCode() != 0, qPrintable(args.join(' ')));
            QVERIFY2(!sim.readAllStandardError().isEmpty(), qPrintable(args.join(' ')));
        }
    }
};

QTEST_GUILESS_MAIN(TestScaleSim)
#include "tst_scalesim.moc"
