// Every template shipped in resources/report_kestrova against what the
// program declares it binds and fills (the report catalogue): the file
// parses, names only data sets the program binds and fields those carry,
// has every memo the program fills, and renders with fixture rows. Every
// declared print has its file.

#include "modules.h"
#include "pdftext.h"
#include "report.h"
#include "reportcatalogue.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FixtureRows final : public report::DataSource {
public:
    FixtureRows(QStringList fields, int rows) : fields_(std::move(fields)), rows_(rows) {}
    int row_count() const override { return rows_; }
    QStringList field_names() const override { return fields_; }
    // Each column gets a number on odd rows and a text on even ones, so that
    // sums, formats and texts all meet both kinds.
    QVariant value(int row, int field) const override
    {
        if (row % 2 == 0)
            return row * 10 + field;
        return QStringLiteral("%1-%2").arg(fields_.at(field)).arg(row);
    }

private:
    QStringList fields_;
    int rows_;
};

QDir template_dir()
{
    return QDir(qEnvironmentVariable("KESTROVA_SOURCE_DIR") + QStringLiteral("/resources/report_kestrova"));
}

}  // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { register_modules(); }

    void every_declared_print_has_its_file()
    {
        const QStringList files = template_dir().entryList({QStringLiteral("*.frf")}, QDir::Files);
        QVERIFY(!report::catalogue::entries().isEmpty());
        for (const auto& entry : report::catalogue::entries())
            QVERIFY2(files.contains(entry.file, Qt::CaseInsensitive), qPrintable(entry.file + QStringLiteral(" is missing")));
    }

    void templates_match_the_program_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList files =
            template_dir().entryList({QStringLiteral("*.frf"), QStringLiteral("*.FRF")}, QDir::Files, QDir::Name);
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void templates_match_the_program()
    {
        QFETCH(QString, file);
        const report::CatalogueEntry* entry = report::catalogue::find(file);
        QVERIFY2(entry, qPrintable(file + QStringLiteral(": no print of the program uses it")));

        report::Report r;
        QVERIFY2(r.load(template_dir().filePath(file)), qPrintable(r.error()));
        for (const QString& ds : r.dataset_names()) {
            const bool bound = std::any_of(entry->datasets.begin(), entry->datasets.end(), [&ds](const auto& d) {
                return d.name.compare(ds, Qt::CaseInsensitive) == 0;
            });
            QVERIFY2(bound, qPrintable(QStringLiteral("%1 reads data set %2, which the program does not bind").arg(file, ds)));
        }
        std::vector<std::unique_ptr<FixtureRows>> sources;
        for (const auto& d : entry->datasets) {
            sources.push_back(std::make_unique<FixtureRows>(d.columns, 3));
            r.bind(d.name, sources.back().get());
        }
        for (const QString& v : entry->variables)
            r.set_variable(v, QStringLiteral("v"));
        QVERIFY2(r.prepare(), qPrintable(r.error()));
        for (const QString& memo : entry->memos) {
            QVERIFY2(r.has_memo(memo), qPrintable(QStringLiteral("%1 has no memo %2").arg(file, memo)));
            QVERIFY(r.set_memo_text(memo, QStringLiteral("〔%1〕").arg(memo)));
        }

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY2(r.export_pdf(pdf), qPrintable(r.error()));
        QVERIFY(pdf_page_count(pdf) >= 1);
        const QString text = pdf_text(pdf).remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        for (const QString& memo : entry->memos)
            QVERIFY2(text.contains(QStringLiteral("〔%1〕").arg(memo)),
                     qPrintable(QStringLiteral("%1: the memo %2 does not print").arg(file, memo)));
    }
};

QTEST_MAIN(TestReportTemplates)
#include "tst_report_templates.moc"
