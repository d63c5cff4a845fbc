// Typing a search into the code/name lookup over a 100,000-row customer
// cache, against a bare scan of the same column.
//
// BM_lookup_typing types a name one keystroke at a time and runs the lookup's
// search at each (as typing does in a short list and Enter does in a long
// one); then a text that no row holds, which walks every row. The baseline
// walks a plain vector of the same values, in the same order, with the same
// rule: the first value that begins with the text (without regard to case)
// ends the walk, short of that the first that contains it. The ratio is
// time per keystroke against time per keystroke. The counter
// worst_key_ms is the slowest single keystroke.
//
// BM_lookup_first_search is the first search of a freshly opened lookup,
// which sorts the list by the column and prepares its values;
// BM_lookup_typed_key is a key typed into the search box of the long list
// (typing there does not search, so the window never waits on the rows).

#include "datagrid.h"
#include "datamodule_m.h"
#include "localcache.h"
#include "recordset.h"
#include "search_basicdlg.h"

#include "apppath.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int row_count = 100000;
constexpr int customer_kind = 10;

const QStringList towns = {QStringLiteral("台北"), QStringLiteral("台中"),  QStringLiteral("高雄"),
                           QStringLiteral("新竹"), QStringLiteral("Taipei"), QStringLiteral("Kaohsiung"),
                           QStringLiteral("tainan")};

// The keystrokes: a name typed one character at a time, then a text no row
// holds.
QStringList keystrokes()
{
    QStringList texts;
    const QString typed = QStringLiteral("tainan客戶0998");
    for (int i = 1; i <= typed.size(); ++i)
        texts << typed.left(i);
    texts << QStringLiteral("無此客戶");
    return texts;
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TDataModule_m> module;
    std::unique_ptr<Tsearch_basicdialog> dialog;
    // The name column in the order the lookup shows it after the search sorted it.
    std::vector<QString> names;
    bool ok = false;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool build_fixture()
{
    Fixture& f = fixture();
    set_app_dir(f.dir.path());
    QDir(f.dir.path()).mkpath(QStringLiteral("datas"));
    RowSet rows;
    rows.set_fields({{QStringLiteral("stano"), FieldKind::Text, 10, -1},
                     {QStringLiteral("station"), FieldKind::Text, 40, -1},
                     {QStringLiteral("isagent"), FieldKind::Boolean, -1, -1}});
    for (int i = 0; i < row_count; ++i)
        rows.append_row({QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("%1客戶%2").arg(towns.at(i % towns.size())).arg(i / towns.size(), 5, 10,
                                                                                          QLatin1Char('0')),
                         i % 10 == 0});
    QString error;
    if (!write_cache_file(cache_file_path(QStringLiteral("cust")), rows, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    f.module = std::make_unique<TDataModule_m>();
    f.dialog = std::make_unique<Tsearch_basicdialog>(customer_kind, 0);
    f.dialog->show();
    f.dialog->findChild<QRadioButton*>(QStringLiteral("Radio_11"))->setChecked(true);
    if (f.dialog->list()->record_count() != row_count)
        return false;
    // The first search sorts by the name column; the baseline reads that order.
    f.dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->setEditText(QStringLiteral("x"));
    f.dialog->incremental_search();
    const RecordSet* list = f.dialog->list();
    f.names.reserve(row_count);
    for (int row = 0; row < list->record_count(); ++row)
        f.names.push_back(list->value(row, QStringLiteral("station")).toString());
    f.ok = true;
    return true;
}

// Every run reports the same counters (the CSV output needs them alike): the
// keystrokes of one iteration and the slowest single keystroke seen.
void report(benchmark::State& state, int keys, qint64 worst_ns)
{
    state.counters["keys"] = keys;
    state.counters["worst_key_ms"] = double(worst_ns) / 1e6;
}

void BM_lookup_typing(benchmark::State& state)
{
    Fixture& f = fixture();
    const QStringList texts = keystrokes();
    qint64 worst_ns = 0;
    QElapsedTimer timer;
    int found = 0;
    // A lookup opened elsewhere in between may have re-sorted the shared list;
    // that cost belongs to the first search, measured on its own.
    for (const QString& text : texts) {
        f.dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->setEditText(text);
        f.dialog->incremental_search();
    }
    for (auto _ : state) {
        for (const QString& text : texts) {
            timer.start();
            f.dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->setEditText(text);
            found += f.dialog->incremental_search() ? 1 : 0;
            worst_ns = std::max(worst_ns, timer.nsecsElapsed());
        }
    }
    benchmark::DoNotOptimize(found);
    report(state, int(texts.size()), worst_ns);
}

void BM_bare_scan_baseline(benchmark::State& state)
{
    const Fixture& f = fixture();
    const QStringList texts = keystrokes();
    qint64 worst_ns = 0;
    QElapsedTimer timer;
    int found = 0;
    for (auto _ : state) {
        for (const QString& text : texts) {
            timer.start();
            int hit = -1;
            int contained = -1;
            for (int row = 0; row < int(f.names.size()); ++row) {
                const QString& name = f.names[size_t(row)];
                if (name.startsWith(text, Qt::CaseInsensitive)) {
                    hit = row;
                    break;
                }
                if (contained < 0 && name.contains(text, Qt::CaseInsensitive))
                    contained = row;
            }
            found += hit >= 0 ? 1 : (contained >= 0 ? 2 : 0);
            worst_ns = std::max(worst_ns, timer.nsecsElapsed());
        }
    }
    benchmark::DoNotOptimize(found);
    report(state, int(texts.size()), worst_ns);
}

void BM_lookup_first_search(benchmark::State& state)
{
    qint64 worst_ns = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<Tsearch_basicdialog>(customer_kind, 0);
        dialog->findChild<QRadioButton*>(QStringLiteral("Radio_11"))->setChecked(true);
        // Another order than the search wants, as another form may leave it.
        dialog->list()->set_sort(QStringLiteral("stano DESC"));
        dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->setEditText(QStringLiteral("tainan客戶0998"));
        state.ResumeTiming();
        timer.start();
        benchmark::DoNotOptimize(dialog->incremental_search());
        worst_ns = std::max(worst_ns, timer.nsecsElapsed());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    report(state, 1, worst_ns);
}

void BM_lookup_typed_key(benchmark::State& state)
{
    Fixture& f = fixture();
    QLineEdit* edit = f.dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->lineEdit();
    f.dialog->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->setEditText(QString());
    edit->setFocus();
    qint64 worst_ns = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
        QApplication::sendEvent(edit, &press);
        worst_ns = std::max(worst_ns, timer.nsecsElapsed());
        timer.start();
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &back);
        worst_ns = std::max(worst_ns, timer.nsecsElapsed());
    }
    report(state, 2, worst_ns);
}

// The slowest repetition, for the worst keystroke.
double max_of(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

BENCHMARK(BM_lookup_typing)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ComputeStatistics("max", max_of);
BENCHMARK(BM_bare_scan_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ComputeStatistics("max", max_of);
BENCHMARK(BM_lookup_first_search)->Unit(benchmark::kMillisecond)->Iterations(5)->ComputeStatistics("max", max_of);
BENCHMARK(BM_lookup_typed_key)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->ComputeStatistics("max", max_of);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!build_fixture()) {
        qWarning("bench_lookup: the customer cache could not be set up");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().dialog.reset();
    fixture().module.reset();
    return 0;
}
