// The record set's sort and filter against the plain standard algorithms over
// the same values: what the record set adds to sorting a 200,000-row list by
// a text column (zh-TW collation) and to filtering it.
//
// Baselines: std::stable_sort of row numbers by the values' collation keys
// (computed in the timed loop, as the record set computes them at every
// sort), and std::stable_partition of row numbers by the same predicate the
// filter applies. No server is needed.

#include "decimal.h"
#include "recordset.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr int row_count = 200000;

// Codes as the caches hold them: Chinese station names with numbers, Latin
// codes in both cases, and digits.
std::vector<QString> make_codes()
{
    // Each branch of make_codes draws from one of three kinds: these names, "TP" codes, or three
    // random letters with a number.
    static const QString chinese[] = {QStringLiteral("台北"), QStringLiteral("新竹"), QStringLiteral("高雄"),
                                      QStringLiteral("桃園"), QStringLiteral("台中"), QStringLiteral("彰化"),
                                      QStringLiteral("嘉義"), QStringLiteral("花蓮")};
    static const char latin[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The fixed seed gives the same codes on every run, so figures from different runs compare the
    // same work.
    std::mt19937 random(20240601);
    std::vector<QString> codes;
    codes.reserve(row_count);
    for (int i = 0; i < row_count; ++i) {
        // One random number makes the whole code, its bit groups choosing the parts. With r =
        // 4800, r % 3 is 0, (r >> 4) % 8 is 4 and (r >> 8) % 1000 is 18, which gives "台中18".
        const unsigned r = random();
        QString code;
        switch (r % 3) {
        case 0:
            code = chinese[(r >> 4) % 8] + QString::number((r >> 8) % 1000);
            break;
        case 1:
            code = QStringLiteral("TP") + QLatin1Char(latin[(r >> 4) % 52]) + QString::number((r >> 10) % 10000);
            break;
        default:
            for (int k = 0; k < 3; ++k)
                code += QLatin1Char(latin[(r >> (4 + 5 * k)) % 52]);
            code += QString::number((r >> 20) % 1000);
            break;
        }
        codes.push_back(code);
    }
    return codes;
}

// Built on the first call and then shared: row i of the record set holds codes()[i], so the
// baselines work on exactly the values the record set holds.
const std::vector<QString>& codes()
{
    static const std::vector<QString> values = make_codes();
    return values;
}

QCollator make_collator()
{
    // Keys from this collator ignore case, so codes that differ in case alone tie, and a stable
    // sort leaves them in row order.
    QCollator c(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// A list of six columns holding the codes.
RecordSet& record_set()
{
    // Held by pointer and not destroyed, so no destructor of the set runs after main has torn down
    // the application object.
    static RecordSet* rs = [] {
        auto* set = new RecordSet;
        RowSet rows;
        // The values given to append_row below follow this field order. The benchmarks sort and
        // filter by "code" alone; the other columns give the rows a realistic width.
        rows.set_fields({{QStringLiteral("id"), FieldKind::Integer, -1, -1},
                         {QStringLiteral("code"), FieldKind::Text, 10, -1},
                         {QStringLiteral("name"), FieldKind::Text, 20, -1},
                         {QStringLiteral("amount"), FieldKind::Decimal, 9, 2},
                         {QStringLiteral("day"), FieldKind::Date, -1, -1},
                         {QStringLiteral("flag"), FieldKind::Boolean, -1, -1}});
        const QDate base(2024, 1, 1);
        for (int i = 0; i < row_count; ++i)
            rows.append_row({i, codes()[i], QStringLiteral("客戶%1").arg(i), Decimal(i % 9973, 2).to_variant(),
                             base.addDays(i % 365), (i % 2) == 0});
        set->load(std::move(rows));
        return set;
    }();
    return *rs;
}

void BM_recordset_sort(benchmark::State& state)
{
    RecordSet& rs = record_set();
    // The set is shared by several benchmarks, so a filter left on it would shrink the list being
    // sorted.
    rs.clear_filter();
    for (auto _ : state) {
        rs.set_sort(QStringLiteral("code"));
        benchmark::DoNotOptimize(rs.storage_row(0));
    }
    // Drops the sort column again, since the filter benchmarks that follow use the same set.
    rs.set_sort(QString());
}

void BM_stable_sort_baseline(benchmark::State& state)
{
    const std::vector<QString>& values = codes();
    const QCollator collator = make_collator();
    std::vector<int> order(values.size());
    for (auto _ : state) {
        // The keys are rebuilt in every pass, but the collator and the order vector are made once,
        // outside the timing. A sort key has no default constructor, hence reserve and push_back
        // instead of a sized vector.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(values.size());
        for (const QString& v : values)
            keys.push_back(collator.sortKey(v));
        // Without this reset the second pass would sort an order that is already sorted, which is
        // far less work.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
        benchmark::DoNotOptimize(order.front());
    }
}

// What building the keys alone takes, to read the two figures above.
void BM_collation_keys(benchmark::State& state)
{
    const std::vector<QString>& values = codes();
    const QCollator collator = make_collator();
    for (auto _ : state) {
        // The same key-building steps as in the sort baseline, so the difference between the two
        // times is roughly the comparing and moving of row numbers.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(values.size());
        for (const QString& v : values)
            keys.push_back(collator.sortKey(v));
        benchmark::DoNotOptimize(keys.back());
    }
}

// Lower case on purpose of the test: it finds the "TP" codes, about a third of the rows, only
// because case is ignored. The other value is rare: one code in 3 * 8 * 1000 = 24,000, so about 8
// of the 200,000 rows.
const QString prefix = QStringLiteral("tp");
const QString wanted = QStringLiteral("台北12");

void BM_recordset_filter_starts_with(benchmark::State& state)
{
    RecordSet& rs = record_set();
    const Filter filter = Filter::starts_with(QStringLiteral("code"), prefix);
    for (auto _ : state) {
        rs.set_filter(filter);
        benchmark::DoNotOptimize(rs.record_count());
    }
    // Leaves the shared set unfiltered for the next benchmark.
    rs.clear_filter();
}

void BM_partition_starts_with_baseline(benchmark::State& state)
{
    const std::vector<QString>& values = codes();
    std::vector<int> rows(values.size());
    for (auto _ : state) {
        // Starts every pass from row order. Otherwise the matches would already lie in front from
        // the second pass on, and the predicate would meet them in another pattern.
        std::iota(rows.begin(), rows.end(), 0);
        auto end = std::stable_partition(rows.begin(), rows.end(), [&values](int i) {
            return values[i].startsWith(prefix, Qt::CaseInsensitive);
        });
        // The partition puts the matching row numbers first, so this distance is their count, the
        // counterpart of record_count().
        benchmark::DoNotOptimize(end - rows.begin());
    }
}

void BM_recordset_filter_eq(benchmark::State& state)
{
    RecordSet& rs = record_set();
    const Filter filter = Filter::eq(QStringLiteral("code"), wanted);
    for (auto _ : state) {
        rs.set_filter(filter);
        benchmark::DoNotOptimize(rs.record_count());
    }
    rs.clear_filter();
}

// Shortens the view, not the string: "TP1  " becomes "TP1", and a text of blanks becomes empty.
// Tabs and other white space stay. The result points into the caller's string and must not outlive
// it.
QStringView chop_blanks(QStringView s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

void BM_partition_eq_baseline(benchmark::State& state)
{
    const std::vector<QString>& values = codes();
    std::vector<int> rows(values.size());
    for (auto _ : state) {
        std::iota(rows.begin(), rows.end(), 0);
        // The filter's equality: without regard to case, trailing blanks ignored.
        auto end = std::stable_partition(rows.begin(), rows.end(), [&values](int i) {
            const QStringView v = chop_blanks(values[i]);
            // The lengths are compared first, so "台北120" with five characters is dismissed without
            // comparing text. The wanted value has no trailing blanks and needs no chopping.
            return v.size() == wanted.size() && v.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        benchmark::DoNotOptimize(end - rows.begin());
    }
}

BENCHMARK(BM_recordset_sort)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_stable_sort_baseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_collation_keys)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_recordset_filter_starts_with)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_partition_starts_with_baseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_recordset_filter_eq)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_partition_eq_baseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so anything left is a mistyped option, and the
    // program ends before the costly data is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    record_set();  // built once, before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
