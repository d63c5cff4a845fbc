#include "localcache.h"

#include "appclock.h"
#include "apppath.h"
#include "decimal.h"
#include "recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What marks a file as ours. The version changes whenever the layout of the
// tables or the storage of a kind changes; an older file is refused and
// downloaded again, never guessed at.
const QString format_id = QStringLiteral("kestrova-master-cache");
constexpr int format_version = 1;
const QString cache_suffix = QStringLiteral(".cache");

// The rows of a file are stored in key order at rowids this far apart, so
// that a row added by a later download takes a rowid between its
// neighbours' and the file is updated in place (update_in_place()).
constexpr qint64 row_spacing = qint64(1) << 32;

const QString error_missing = QStringLiteral("緩存文件不存在：%1");
const QString error_open = QStringLiteral("無法打開緩存文件：%1（%2）");
const QString error_foreign = QStringLiteral("不是本程序的緩存文件：%1");
const QString error_version = QStringLiteral("緩存文件版本不符：%1（文件版本%2，程序版本%3）");
const QString error_corrupt = QStringLiteral("緩存文件已損壞：%1（%2）");
const QString error_write = QStringLiteral("寫入緩存文件失敗：%1（%2）");
const QString error_value = QStringLiteral("欄位%1的值無效：%2");

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString sql_text(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t.isEmpty() ? QStringLiteral("未知錯誤") : t;
}

// --- Kinds and how each is stored ------------------------------------------

struct KindName {
    FieldKind kind;
    const char* name;
};

constexpr KindName kind_names[] = {
    {FieldKind::Text, "text"},         {FieldKind::Integer, "integer"}, {FieldKind::Boolean, "boolean"},
    {FieldKind::DateTime, "datetime"}, {FieldKind::Date, "date"},       {FieldKind::Time, "time"},
    {FieldKind::Decimal, "decimal"},   {FieldKind::Float, "float"},     {FieldKind::Bytes, "bytes"},
    {FieldKind::Other, "other"},
};

QString kind_name(FieldKind kind)
{
    for (const KindName& k : kind_names) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return QStringLiteral("other");
}

std::optional<FieldKind> kind_of_name(const QString& name)
{
    for (const KindName& k : kind_names) {
        if (name == QLatin1String(k.name))
            return k.kind;
    }
    return std::nullopt;
}

// The local form of a column's values.
enum class Store {
    Text,         // TEXT
    Integer,      // INTEGER
    Flag,         // INTEGER 1/0
    Units,        // INTEGER, the decimal in units of its column's scale
    DecimalText,  // TEXT, a decimal of a column without a fixed scale
    Real,         // REAL
    DateTime,     // TEXT "yyyy-MM-dd HH:mm:ss"
    Date,         // TEXT "yyyy-MM-dd"
    Time,         // TEXT "HH:mm:ss"
    Blob,         // BLOB
    Other,        // as text, or bytes
};

struct Column {
    Store store = Store::Other;
    int scale = 0;  // Units only
    QVariant null;  // how a NULL of the column reads back
};

Column column_of(const FieldDef& f)
{
    Column c;
    switch (f.kind) {
    case FieldKind::Text:
        c.store = Store::Text;
        c.null = QVariant(QMetaType::fromType<QString>());
        break;
    case FieldKind::Integer:
        c.store = Store::Integer;
        c.null = QVariant(QMetaType::fromType<qlonglong>());
        break;
    case FieldKind::Boolean:
        c.store = Store::Flag;
        c.null = QVariant(QMetaType::fromType<bool>());
        break;
    case FieldKind::Decimal:
        // Decimal holds at most six places; a column declared with more
        // arrives rounded to six and is kept so.
        if (f.scale >= 0) {
            c.store = Store::Units;
            c.scale = qMin(f.scale, int(Decimal::max_scale));
        } else {
            c.store = Store::DecimalText;
        }
        c.null = QVariant(QMetaType::fromType<Decimal>());
        break;
    case FieldKind::Float:
        c.store = Store::Real;
        c.null = QVariant(QMetaType::fromType<double>());
        break;
    case FieldKind::DateTime:
        c.store = Store::DateTime;
        c.null = QVariant(QMetaType::fromType<QDateTime>());
        break;
    case FieldKind::Date:
        c.store = Store::Date;
        c.null = QVariant(QMetaType::fromType<QDate>());
        break;
    case FieldKind::Time:
        c.store = Store::Time;
        c.null = QVariant(QMetaType::fromType<QTime>());
        break;
    case FieldKind::Bytes:
        c.store = Store::Blob;
        c.null = QVariant(QMetaType::fromType<QByteArray>());
        break;
    case FieldKind::Other:
        c.store = Store::Other;
        break;
    }
    return c;
}

const char* declared_type(Store s)
{
    switch (s) {
    case Store::Text:
    case Store::DecimalText:
    case Store::DateTime:
    case Store::Date:
    case Store::Time: return "TEXT";
    case Store::Integer:
    case Store::Flag:
    case Store::Units: return "INTEGER";
    case Store::Real: return "REAL";
    case Store::Blob: return "BLOB";
    case Store::Other: return "";  // no affinity: kept as bound
    }
    return "";
}

QString row_column(qsizetype i)
{
    return QLatin1Char('c') + QString::number(i);
}

template <typename T>
inline const T* peek(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(v.constData()) : nullptr;
}

// Fixed-width texts built by hand: a format string would be parsed for
// every value.
QString two_digits_joined(int a, int b, int c, char sep)
{
    char buffer[16];
    const int n = std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%02d", a, sep, b, sep, c);
    return QString::fromLatin1(buffer, n);
}

QString date_text(const QDate& d)
{
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(buffer, n);
}

QString date_time_text(const QDate& d, const QTime& t)
{
    char buffer[40];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buffer, n);
}

// The local value of one non-NULL value; nothing when it does not fit the
// column's kind.
std::optional<QVariant> to_local(const QVariant& v, const Column& c)
{
    switch (c.store) {
    case Store::Text:
        if (peek<QString>(v))
            return v;
        if (const QByteArray* b = peek<QByteArray>(v))
            return QVariant(QString::fromUtf8(*b));
        if (const Decimal* d = peek<Decimal>(v))
            return QVariant(d->to_string());
        return QVariant(v.toString());
    case Store::Integer: {
        if (is_integral_value(v))
            return QVariant(v.toLongLong());
        if (const bool* b = peek<bool>(v))
            return QVariant(qlonglong(*b ? 1 : 0));
        if (const auto d = Decimal::from_variant(v)) {
            const Decimal whole = d->truncated(0);
            if (!d->is_overflow() && whole == *d)
                return QVariant(qlonglong(whole.units()));
        }
        return std::nullopt;
    }
    case Store::Flag: {
        if (const bool* b = peek<bool>(v))
            return QVariant(qlonglong(*b ? 1 : 0));
        if (is_integral_value(v))
            return QVariant(qlonglong(v.toLongLong() != 0 ? 1 : 0));
        if (const QString* s = peek<QString>(v)) {
            const QString t = s->trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(1));
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(0));
        }
        if (const auto d = Decimal::from_variant(v))
            return QVariant(qlonglong(d->is_zero() ? 0 : 1));
        return std::nullopt;
    }
    case Store::Units: {
        const Decimal* p = peek<Decimal>(v);
        const std::optional<Decimal> parsed = p ? std::optional<Decimal>(*p) : Decimal::from_variant(v);
        if (!parsed || parsed->is_overflow())
            return std::nullopt;
        const Decimal d = parsed->scale() == c.scale ? *parsed : parsed->rounded(c.scale);
        if (d.is_overflow())
            return std::nullopt;
        return QVariant(qlonglong(d.units()));
    }
    case Store::DecimalText: {
        const auto d = Decimal::from_variant(v);
        if (!d || d->is_overflow())
            return std::nullopt;
        return QVariant(d->to_string());
    }
    case Store::Real: {
        if (peek<double>(v))
            return v;
        if (const Decimal* d = peek<Decimal>(v))
            return QVariant(d->to_double());
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(x);
    }
    case Store::DateTime:
        if (const QDateTime* dt = peek<QDateTime>(v)) {
            if (!dt->isValid())
                return std::nullopt;
            // The wall-clock time the server handed over (timestamps hold the
            // station's local time).
            return QVariant(date_time_text(dt->date(), dt->time()));
        }
        if (const QDate* d = peek<QDate>(v)) {
            if (!d->isValid())
                return std::nullopt;
            return QVariant(date_time_text(*d, QTime(0, 0)));
        }
        return std::nullopt;
    case Store::Date:
        if (const QDate* d = peek<QDate>(v))
            return d->isValid() ? std::optional<QVariant>(QVariant(date_text(*d))) : std::nullopt;
        if (const QDateTime* dt = peek<QDateTime>(v))
            return dt->isValid() ? std::optional<QVariant>(QVariant(date_text(dt->date()))) : std::nullopt;
        return std::nullopt;
    case Store::Time:
        if (const QTime* t = peek<QTime>(v))
            return t->isValid() ? std::optional<QVariant>(QVariant(two_digits_joined(t->hour(), t->minute(), t->second(), ':')))
                                : std::nullopt;
        if (const QDateTime* dt = peek<QDateTime>(v)) {
            if (!dt->isValid())
                return std::nullopt;
            const QTime t = dt->time();
            return QVariant(two_digits_joined(t.hour(), t.minute(), t.second(), ':'));
        }
        return std::nullopt;
    case Store::Blob:
        if (peek<QByteArray>(v))
            return v;
        if (const QString* s = peek<QString>(v))
            return QVariant(s->toUtf8());
        return std::nullopt;
    case Store::Other:
        if (peek<QByteArray>(v) || peek<QString>(v))
            return v;
        return QVariant(v.toString());
    }
    return std::nullopt;
}

inline bool is_null_value(const QVariant& v)
{
    if (v.isNull())
        return true;
    // The SQLite driver binds a null text as NULL; say so here too.
    const QString* s = peek<QString>(v);
    return s && s->isNull();
}

inline int digit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') ? int(u - u'0') : -1;
}

// Reads `count` digits at `at`; -1 when any is not a digit.
inline int number_at(const QString& s, qsizetype at, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int d = digit(s.at(at + i));
        if (d < 0)
            return -1;
        n = n * 10 + d;
    }
    return n;
}

std::optional<QDate> parse_date(const QString& s)
{
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const QDate d(number_at(s, 0, 4), number_at(s, 5, 2), number_at(s, 8, 2));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> parse_time(const QString& s, qsizetype at)
{
    if (s.size() != at + 8 || s.at(at + 2) != QLatin1Char(':') || s.at(at + 5) != QLatin1Char(':'))
        return std::nullopt;
    const QTime t(number_at(s, at, 2), number_at(s, at + 3, 2), number_at(s, at + 6, 2));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// The program's value of one stored value; nothing when the stored value
// cannot have been written for the column (a damaged or foreign file).
std::optional<QVariant> from_local(QVariant&& v, const Column& c)
{
    // The driver's values are plain types, whose null flag says it all.
    if (v.data_ptr().is_null)
        return c.null;
    switch (c.store) {
    case Store::Text:
        if (peek<QString>(v))
            return std::move(v);
        return std::nullopt;
    case Store::Integer:
        if (peek<qlonglong>(v))
            return std::move(v);
        return std::nullopt;
    case Store::Flag:
        if (const qlonglong* n = peek<qlonglong>(v))
            return QVariant(*n != 0);
        return std::nullopt;
    case Store::Units:
        if (const qlonglong* n = peek<qlonglong>(v))
            return QVariant::fromValue(Decimal(*n, c.scale));
        return std::nullopt;
    case Store::DecimalText:
        if (const QString* s = peek<QString>(v)) {
            if (const auto d = Decimal::parse(*s))
                return d->to_variant();
        }
        return std::nullopt;
    case Store::Real:
        if (peek<double>(v))
            return std::move(v);
        if (const qlonglong* n = peek<qlonglong>(v))
            return QVariant(double(*n));
        return std::nullopt;
    case Store::DateTime:
        if (const QString* s = peek<QString>(v)) {
            if (s->size() == 19 && s->at(10) == QLatin1Char(' ')) {
                const auto d = parse_date(*s);
                const auto t = parse_time(*s, 11);
                if (d && t)
                    return QVariant(QDateTime(*d, *t));
            }
        }
        return std::nullopt;
    case Store::Date:
        if (const QString* s = peek<QString>(v)) {
            if (s->size() == 10) {
                if (const auto d = parse_date(*s))
                    return QVariant(*d);
            }
        }
        return std::nullopt;
    case Store::Time:
        if (const QString* s = peek<QString>(v)) {
            if (const auto t = parse_time(*s, 0))
                return QVariant(*t);
        }
        return std::nullopt;
    case Store::Blob:
        if (peek<QByteArray>(v))
            return std::move(v);
        return std::nullopt;
    case Store::Other:
        return std::move(v);
    }
    return std::nullopt;
}

// --- Files -----------------------------------------------------------------

// One SQLite connection of the calling thread, removed with the object.
class LocalFile {
public:
    LocalFile(const QString& path, bool read_only)
    {
        static std::atomic<quint64> serial{0};
        name_ = QStringLiteral("kestrova.cache.%1").arg(++serial);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        // Read-only never creates a file that is not there.
        if (read_only)
            db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db_.open())
            error_ = sql_text(db_.lastError());
    }
    ~LocalFile()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool is_open() const { return db_.isOpen(); }
    const QString& open_error() const { return error_; }
    const QSqlDatabase& db() const { return db_; }
    void close() { db_.close(); }

private:
    QString name_;
    QSqlDatabase db_;
    QString error_;
};

// A text value that is not NULL, or nothing.
inline const QString* text_of(const QVariant& v)
{
    return v.data_ptr().is_null ? nullptr : peek<QString>(v);
}

// Texts repeat down a column (codes of a station, cities, the user of the
// last change) and across a row (the alias columns stano and station copy a
// code and a name). A text equal to one already held shares it: one block
// less to hold and to free. Each text column tries both ways on its first
// rows and keeps those that pay.
struct Sharing {
    static constexpr qlonglong trial_rows = 64;
    int partner = -1;  // an earlier column of the same row that this one copies
    bool above = true;
    int partner_hits = 0;
    int above_hits = 0;

    bool active(qlonglong row) const { return row < trial_rows || partner >= 0 || above; }

    void settle()
    {
        if (partner_hits < trial_rows * 3 / 4)
            partner = -1;
        if (above_hits < trial_rows / 8)
            above = false;
    }

    // A value held already that equals `text`: the same row's partner
    // column (out[g].last(), appended before column f), or the row above.
    const QVariant* find(const QString& text, const QVariantList* out, qsizetype f, qlonglong row,
                         const Column* store)
    {
        if (text.isEmpty())
            return nullptr;
        if (partner >= 0) {
            const QVariant& p = out[partner].constLast();
            const QString* t = text_of(p);
            if (t && *t == text) {
                ++partner_hits;
                return &p;
            }
        }
        if (above && row > 0) {
            const QVariant& a = out[f].constLast();
            const QString* t = text_of(a);
            if (t && *t == text) {
                ++above_hits;
                return &a;
            }
        }
        if (row == 0) {
            for (qsizetype g = 0; g < f; ++g) {
                if (store[g].store != Store::Text)
                    continue;
                const QVariant& p = out[g].constLast();
                const QString* t = text_of(p);
                if (t && *t == text) {
                    partner = int(g);
                    ++partner_hits;
                    return &p;
                }
            }
        }
        return nullptr;
    }
};

// An update in place that was cut off (the program killed, the power gone)
// leaves its journal beside the file; the file is whole again only once the
// journal is played back, which a read-only connection refuses to do (the
// file would read as damaged). Plays it back; false when a journal remains.
bool settle_interrupted_update(const QString& path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return true;
    {
        LocalFile file(path, false);
        if (file.is_open()) {
            QSqlQuery q(file.db());
            q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
    }
    return !QFileInfo::exists(path + QStringLiteral("-journal"));
}

// Checks the marker, the column definitions and the rows table of an open
// file; its fields and row count, or the reason it is not a cache file of
// this program (foreign, another version) or is damaged.
bool read_header(QSqlQuery& q, const QString& path, QList<FieldDef>* fields, qlonglong* rows, QString* why,
                 bool* foreign, int* version)
{
    auto corrupt = [&](const QString& detail) {
        *why = error_corrupt.arg(QDir::toNativeSeparators(path), detail);
        return false;
    };
    // The first read of the file: a file that is not SQLite at all, or whose
    // first pages are damaged, fails here.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return corrupt(sql_text(q.lastError()));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    if (q.lastError().isValid())
        return corrupt(sql_text(q.lastError()));
    if (!tables.contains(QStringLiteral("kestrova_cache"))) {
        *foreign = true;
        return false;
    }
    if (!q.exec(QStringLiteral("SELECT format, version, row_count FROM kestrova_cache")) || !q.next()) {
        if (q.lastError().isValid())
            return corrupt(sql_text(q.lastError()));
        *foreign = true;
        return false;
    }
    if (q.value(0).toString() != format_id) {
        *foreign = true;
        return false;
    }
    if (q.value(1).toInt() != format_version) {
        *version = q.value(1).toInt();
        return false;
    }
    bool count_ok = false;
    const qlonglong row_count = q.value(2).toLongLong(&count_ok);
    if (!count_ok || row_count < 0 || row_count > std::numeric_limits<int>::max())
        return corrupt(QStringLiteral("行數無效"));
    if (q.next())
        return corrupt(QStringLiteral("文件標記重複"));

    if (!tables.contains(QStringLiteral("cache_columns")) || !tables.contains(QStringLiteral("cache_rows")))
        return corrupt(QStringLiteral("缺少數據表"));
    if (!q.exec(QStringLiteral("SELECT position, name, kind, size, scale FROM cache_columns ORDER BY position")))
        return corrupt(sql_text(q.lastError()));
    QList<FieldDef> defs;
    while (q.next()) {
        const auto kind = kind_of_name(q.value(2).toString());
        const QString name = q.value(1).toString();
        if (q.value(0).toLongLong() != defs.size() || name.isEmpty() || !kind)
            return corrupt(QStringLiteral("欄位定義無效"));
        FieldDef f;
        f.name = name;
        f.kind = *kind;
        f.size = q.value(3).isNull() ? -1 : q.value(3).toInt();
        f.scale = q.value(4).isNull() ? -1 : q.value(4).toInt();
        defs.append(f);
    }
    if (q.lastError().isValid())
        return corrupt(sql_text(q.lastError()));

    // The rows table must have exactly the defined columns, in order.
    if (!q.exec(QStringLiteral("PRAGMA table_info(cache_rows)")))
        return corrupt(sql_text(q.lastError()));
    qsizetype seen = 0;
    bool columns_match = true;
    while (q.next()) {
        if (seen >= defs.size() || q.value(1).toString() != row_column(seen))
            columns_match = false;
        ++seen;
    }
    if (q.lastError().isValid())
        return corrupt(sql_text(q.lastError()));
    if (!columns_match || seen != defs.size() || defs.isEmpty())
        return corrupt(QStringLiteral("欄位定義與數據表不符"));
    *fields = std::move(defs);
    *rows = row_count;
    return true;
}

// Reads the file's tables into fields and columns; the reason when it is not
// a cache file of this program or is damaged.
bool read_file(const QString& path, QList<FieldDef>* fields, QList<QVariantList>* columns, QString* why,
               bool* foreign, int* version)
{
    settle_interrupted_update(path);
    LocalFile file(path, true);
    if (!file.is_open()) {
        *why = error_open.arg(QDir::toNativeSeparators(path), file.open_error());
        return false;
    }
    auto corrupt = [&](const QString& detail) {
        *why = error_corrupt.arg(QDir::toNativeSeparators(path), detail);
        return false;
    };
    QSqlQuery q(file.db());
    q.setForwardOnly(true);
    QList<FieldDef> defs;
    qlonglong row_count = 0;
    if (!read_header(q, path, &defs, &row_count, why, foreign, version))
        return false;

    QList<Column> kinds;
    kinds.reserve(defs.size());
    for (const FieldDef& f : defs)
        kinds.append(column_of(f));

    QStringList names;
    for (qsizetype i = 0; i < defs.size(); ++i)
        names << row_column(i);
    if (!q.exec(QStringLiteral("SELECT %1 FROM cache_rows ORDER BY rowid").arg(names.join(QLatin1Char(',')))))
        return corrupt(sql_text(q.lastError()));
    const qsizetype width = defs.size();
    QList<QVariantList> values(width);
    // A row takes more than a byte of the file: a damaged count cannot make
    // the lists reserve more than the file could hold.
    const qlonglong expected = qMin(row_count, QFileInfo(path).size());
    for (QVariantList& c : values)
        c.reserve(expected);
    QVariantList* out = values.data();
    const Column* store = kinds.constData();
    QList<Sharing> sharing(width);
    Sharing* share = sharing.data();
    qlonglong rows = 0;
    while (q.next()) {
        if (rows == row_count)
            return corrupt(QStringLiteral("行數與標記不符"));
        if (rows == Sharing::trial_rows) {
            for (Sharing& s : sharing)
                s.settle();
        }
        for (qsizetype f = 0; f < width; ++f) {
            QVariant raw = q.value(int(f));
            if (store[f].store == Store::Text) {
                // Texts, the most of every table, need no conversion.
                if (const QString* text = text_of(raw)) {
                    if (share[f].active(rows)) {
                        if (const QVariant* same = share[f].find(*text, out, f, rows, store)) {
                            out[f].append(*same);
                            continue;
                        }
                    }
                    out[f].append(std::move(raw));
                    continue;
                }
            }
            std::optional<QVariant> v = from_local(std::move(raw), store[f]);
            if (!v)
                return corrupt(error_value.arg(defs.at(f).name, q.value(int(f)).toString()));
            out[f].append(std::move(*v));
        }
        ++rows;
    }
    // A damaged page further in ends the scan with an error, and a lost
    // tail with too few rows.
    if (q.lastError().isValid())
        return corrupt(sql_text(q.lastError()));
    if (rows != row_count)
        return corrupt(QStringLiteral("行數與標記不符"));
    *fields = std::move(defs);
    *columns = std::move(values);
    return true;
}

// A new, empty file of a name no other writer uses, in `dir`; `mode` before
// the umask.
QString create_temporary(const QString& dir, const QString& base, mode_t mode, QString* why)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(dir, base, QString::number(QRandomGenerator::global()->generate64(), 36));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
    }
    *why = QStringLiteral("無法建立臨時文件");
    return {};
}

bool sync_path(const QString& path, bool directory, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return ok;
}

// The declared columns of a rows table ("c0 TEXT, c1 INTEGER …").
QString row_definitions(const QList<Column>& columns)
{
    QStringList definitions;
    for (qsizetype i = 0; i < columns.size(); ++i)
        definitions << (row_column(i) + QLatin1Char(' ') + QLatin1String(declared_type(columns.at(i).store))).trimmed();
    return definitions.join(QStringLiteral(", "));
}

// Binds a row's values from `offset` on, each in its column's local form.
bool bind_row(QSqlQuery& q, int offset, const QVariantList& row, const QList<FieldDef>& fields,
              const QList<Column>& columns, QString* why)
{
    const qsizetype width = fields.size();
    for (qsizetype f = 0; f < width; ++f) {
        const QVariant v = f < row.size() ? row.at(f) : QVariant();
        if (is_null_value(v)) {
            q.bindValue(offset + int(f), QVariant(QMetaType::fromType<QString>()));
            continue;
        }
        // Texts, the most of every table, are bound as they are.
        if (columns.at(f).store == Store::Text && peek<QString>(v)) {
            q.bindValue(offset + int(f), v);
            continue;
        }
        std::optional<QVariant> local = to_local(v, columns.at(f));
        if (!local) {
            *why = error_value.arg(fields.at(f).name, v.toString());
            return false;
        }
        q.bindValue(offset + int(f), std::move(*local));
    }
    return true;
}

// Appends the rows to `table` (a rows table of the fields), each value in its
// column's local form; `spaced`: at rowids row_spacing apart, so that later
// rows can be put between them in place.
bool insert_rows(const QSqlDatabase& db, const QString& table, const QList<FieldDef>& fields,
                 const QList<Column>& columns, const RowSet& rows, QString* why, bool spaced = false)
{
    QStringList names;
    QStringList marks;
    if (spaced) {
        names << QStringLiteral("rowid");
        marks << QStringLiteral("?");
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        names << row_column(i);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))))) {
        *why = sql_text(insert.lastError());
        return false;
    }
    qint64 at = 0;
    for (const QVariantList& row : rows.rows()) {
        at += row_spacing;
        if (spaced)
            insert.bindValue(0, at);
        if (!bind_row(insert, spaced ? 1 : 0, row, fields, columns, why))
            return false;
        if (!insert.exec()) {
            *why = sql_text(insert.lastError());
            return false;
        }
    }
    return true;
}

// Writes the whole file at `temp`; the reason on failure.
bool write_file(const QString& temp, const QString& table, const RowSet& rows, const CacheStamp* stamp, QString* why)
{
    LocalFile file(temp, false);
    if (!file.is_open()) {
        *why = file.open_error();
        return false;
    }
    QSqlDatabase db = file.db();
    QSqlQuery q(db);
    auto failed = [&](const QSqlError& e) {
        *why = sql_text(e);
        return false;
    };
    // Texts are kept as QString holds them (UTF-16), so neither writing nor
    // reading converts them; pages of 16 KiB hold a few dozen rows of a wide
    // master table instead of a handful. The file becomes visible only by
    // the rename after it is complete and synced, so no journal and no syncs
    // are needed while it is written.
    for (const char* pragma : {"PRAGMA page_size=16384", "PRAGMA encoding='UTF-16le'", "PRAGMA journal_mode=OFF",
                               "PRAGMA synchronous=OFF", "PRAGMA locking_mode=EXCLUSIVE"}) {
        if (!q.exec(QLatin1String(pragma)))
            return failed(q.lastError());
    }
    if (!db.transaction())
        return failed(db.lastError());

    const QList<FieldDef>& fields = rows.fields();
    QList<Column> columns;
    columns.reserve(fields.size());
    for (const FieldDef& f : fields)
        columns.append(column_of(f));
    const QString create_rows = QStringLiteral("CREATE TABLE cache_rows (%1)").arg(row_definitions(columns));
    if (!q.exec(QStringLiteral("CREATE TABLE kestrova_cache (format TEXT NOT NULL, version INTEGER NOT NULL, "
                               "table_name TEXT NOT NULL, written TEXT NOT NULL, row_count INTEGER NOT NULL)"))
        || !q.exec(QStringLiteral("CREATE TABLE cache_columns (position INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                  "kind TEXT NOT NULL, size INTEGER NOT NULL, scale INTEGER NOT NULL)"))
        || !q.exec(create_rows))
        return failed(q.lastError());

    if (!q.prepare(QStringLiteral("INSERT INTO kestrova_cache VALUES (?, ?, ?, ?, ?)")))
        return failed(q.lastError());
    const QDateTime now = app_now();
    q.addBindValue(format_id);
    q.addBindValue(format_version);
    q.addBindValue(table);
    q.addBindValue(date_time_text(now.date(), now.time()));
    q.addBindValue(qlonglong(rows.row_count()));
    if (!q.exec())
        return failed(q.lastError());

    if (stamp) {
        if (!q.exec(QStringLiteral("CREATE TABLE cache_stamp (watermark TEXT NOT NULL, source TEXT NOT NULL, "
                                   "key_field TEXT NOT NULL)"))
            || !q.prepare(QStringLiteral("INSERT INTO cache_stamp VALUES (?, ?, ?)")))
            return failed(q.lastError());
        q.addBindValue(stamp->watermark);
        q.addBindValue(stamp->source);
        q.addBindValue(stamp->key_field);
        if (!q.exec())
            return failed(q.lastError());
    }

    if (!q.prepare(QStringLiteral("INSERT INTO cache_columns VALUES (?, ?, ?, ?, ?)")))
        return failed(q.lastError());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields.at(i);
        q.bindValue(0, qlonglong(i));
        q.bindValue(1, f.name);
        q.bindValue(2, kind_name(f.kind));
        q.bindValue(3, f.size);
        q.bindValue(4, f.scale);
        if (!q.exec())
            return failed(q.lastError());
    }

    if (!insert_rows(db, QStringLiteral("cache_rows"), fields, columns, rows, why, true))
        return false;
    q.finish();
    if (!db.commit())
        return failed(db.lastError());
    file.close();
    return true;
}


QString table_of_path(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(cache_suffix, Qt::CaseInsensitive))
        name.chop(cache_suffix.size());
    return name;
}

}  // namespace

QString cache_file_path(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return app_path(QStringLiteral("\\datas\\") + name + cache_suffix);
}

QString cache_file_in(const QString& directory, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || directory.isEmpty())
        return {};
    QString dir = directory;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolve_path_nocase(dir, name + cache_suffix);
}

bool write_cache_file(const QString& path, const RowSet& rows, QString* error)
{
    return write_cache_file(path, rows, nullptr, error);
}

// Makes the file at `path` anew: `fill` writes a temporary file in the same
// folder, which is synced and renamed over the old one. On failure the old
// file is untouched and no temporary file is left.
static bool replace_file(const QString& path, const std::function<bool(const QString& temp, QString* why)>& fill,
                         QString* error)
{
    const QFileInfo target(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || target.fileName().isEmpty()) {
        set_error(error, error_write.arg(shown, QStringLiteral("文件名無效")));
        return false;
    }
    const QString dir = target.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        set_error(error, error_write.arg(shown, QStringLiteral("目錄不存在")));
        return false;
    }
    if (target.isDir()) {
        set_error(error, error_write.arg(shown, QStringLiteral("同名目錄已存在")));
        return false;
    }
    QString why;
    // The staff cache holds the password hashes: readable by the owner alone
    // from the moment the file exists, so the rename keeps it so.
    const bool secret = table_of_path(path).compare(QLatin1String("staff"), Qt::CaseInsensitive) == 0;
    const QString temp = create_temporary(dir, target.fileName(), secret ? 0600 : 0666, &why);
    if (temp.isEmpty()) {
        set_error(error, error_write.arg(shown, why));
        return false;
    }
    bool ok = fill(temp, &why) && sync_path(temp, false, &why);
    // A journal left by a cut-off update in place belongs to the old file:
    // played back into the new one it would damage it. Once the old file is
    // settled there is none; a journal that cannot be played back goes with
    // its file, the file first, so that no half-updated file stands alone.
    if (ok && !settle_interrupted_update(target.absoluteFilePath())) {
        const QByteArray old_file = QFile::encodeName(target.absoluteFilePath());
        if ((::unlink(old_file.constData()) != 0 && errno != ENOENT)
            || (::unlink((old_file + "-journal").constData()) != 0 && errno != ENOENT)) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
    }
    if (!ok || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
                   != 0) {
        if (ok)
            why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        set_error(error, error_write.arg(shown, why));
        return false;
    }
    // The rename itself lasts only once the folder is synced; a failure here
    // leaves a complete file in place, so it is not an error.
    QString ignored;
    sync_path(dir, true, &ignored);
    set_error(error, QString());
    return true;
}

bool write_cache_file(const QString& path, const RowSet& rows, const CacheStamp* stamp, QString* error)
{
    if (rows.fields().isEmpty()) {
        set_error(error, error_write.arg(QDir::toNativeSeparators(path), QStringLiteral("沒有欄位")));
        return false;
    }
    return replace_file(
        path, [&](const QString& temp, QString* why) { return write_file(temp, table_of_path(path), rows, stamp, why); },
        error);
}

bool read_cache_file(const QString& path, RecordSet* into, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!into) {
        set_error(error, error_open.arg(shown, QStringLiteral("沒有數據集")));
        return false;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        set_error(error, error_missing.arg(shown));
        return false;
    }
    QList<FieldDef> fields;
    QList<QVariantList> columns;
    QString why;
    bool foreign = false;
    int version = format_version;
    if (!read_file(path, &fields, &columns, &why, &foreign, &version)) {
        if (foreign)
            why = error_foreign.arg(shown);
        else if (version != format_version)
            why = error_version.arg(shown, QString::number(version), QString::number(format_version));
        set_error(error, why);
        return false;
    }
    if (!into->load_columns(std::move(fields), std::move(columns))) {
        set_error(error, error_corrupt.arg(shown, QStringLiteral("欄位定義與數據表不符")));
        return false;
    }
    set_error(error, QString());
    return true;
}

bool open_local_cache(RecordSet* data_set, const QString& name, const QString& filter_text, QString* error)
{
    if (!data_set) {
        set_error(error, error_open.arg(name, QStringLiteral("沒有數據集")));
        return false;
    }
    data_set->close();
    const QString path = cache_file_path(name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        set_error(error, error_missing.arg(path.isEmpty() ? name : QDir::toNativeSeparators(path)));
        return false;
    }
    QString why;
    if (!read_cache_file(path, data_set, &why)) {
        qWarning().noquote() << why;
        set_error(error, why);
        return false;
    }
    if (!filter_text.isEmpty() && !data_set->set_filter_text(filter_text)) {
        // The filter strings are the program's own: one that cannot be read
        // is a mistake in the program, not in the file.
        why = QStringLiteral("篩選條件無效：%1").arg(filter_text);
        qWarning().noquote() << why;
        data_set->close();
        set_error(error, why);
        return false;
    }
    set_error(error, QString());
    return true;
}

bool read_cache_stamp(const QString& path, CacheStamp* stamp)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || !stamp)
        return false;
    settle_interrupted_update(path);
    LocalFile file(path, true);
    if (!file.is_open())
        return false;
    QSqlQuery q(file.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                               "('kestrova_cache', 'cache_stamp')")))
        return false;
    int tables = 0;
    while (q.next())
        ++tables;
    if (tables != 2)
        return false;
    if (!q.exec(QStringLiteral("SELECT format, version FROM kestrova_cache")) || !q.next()
        || q.value(0).toString() != format_id || q.value(1).toInt() != format_version || q.next())
        return false;
    if (!q.exec(QStringLiteral("SELECT watermark, source, key_field FROM cache_stamp")) || !q.next())
        return false;
    CacheStamp found{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    if (q.next() || found.watermark.isEmpty() || found.key_field.isEmpty())
        return false;
    *stamp = std::move(found);
    return true;
}

bool code_point_less(const QString& a, const QString& b)
{
    // UTF-16 units sort as code points except that surrogates (U+D800..
    // U+DFFF, the characters beyond the basic plane) must come after
    // U+E000..U+FFFF.
    const auto rank = [](char16_t u) -> quint32 {
        if (u >= 0xD800 && u < 0xE000)
            return quint32(u) + 0x2000;
        if (u >= 0xE000)
            return quint32(u) - 0x800;
        return u;
    };
    const qsizetype n = qMin(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return rank(x[i].unicode()) < rank(y[i].unicode());
    }
    return a.size() < b.size();
}


namespace {

std::function<void(const QSqlDatabase&)> interrupt_hook;

bool same_columns(const QList<FieldDef>& a, const QList<FieldDef>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const FieldDef& f = a.at(i);
        const FieldDef& g = b.at(i);
        if (f.name != g.name || f.kind != g.kind || f.size != g.size || f.scale != g.scale)
            return false;
    }
    return true;
}

// A row of the file as a binary search sees it.
struct KeyRow {
    qint64 rowid = 0;
    QString key;
};

// Puts the changes into the file itself, in one transaction with a rollback
// journal: a download of a few changed customers writes a few pages, not the
// whole table again, and a cut-off update is undone when the file is next
// opened (settle_interrupted_update()). The rows are in key order by rowid,
// so each key is found by a binary search over the rowids, and a new row
// takes a rowid between its neighbours'. False, the file as it was, when
// the file cannot take the changes this way (damaged, other columns, rowids
// without room, changes too many to be worth it): the caller rewrites it.
bool update_in_place(const QString& path, const RowSet& changed, const QStringList& deleted, const CacheStamp& stamp)
{
    LocalFile file(path, false);
    if (!file.is_open())
        return false;
    QSqlDatabase db = file.db();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (const char* pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL"}) {
        if (!q.exec(QLatin1String(pragma)))
            return false;
    }
    QList<FieldDef> fields;
    qlonglong row_count = 0;
    QString why;
    bool foreign = false;
    int version = format_version;
    if (!read_header(q, path, &fields, &row_count, &why, &foreign, &version))
        return false;
    const int key = changed.field_index(stamp.key_field);
    if (!same_columns(fields, changed.fields()) || key < 0 || fields.at(key).kind != FieldKind::Text)
        return false;
    // Each key costs a few dozen lookups; past this a rewrite is cheaper.
    const qsizetype keys = changed.row_count() + deleted.size();
    if (keys > 4096 || keys > qMax<qlonglong>(64, row_count / 4))
        return false;
    // A file that lost rows is not to be kept up to date but replaced.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM cache_rows")) || !q.next() || q.value(0).toLongLong() != row_count)
        return false;
    q.finish();

    QList<Column> columns;
    for (const FieldDef& f : fields)
        columns.append(column_of(f));
    if (!db.transaction())
        return false;
    auto rollback = [&] {
        q.finish();
        db.rollback();
        return false;
    };
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    QSqlQuery before(db);
    before.setForwardOnly(true);
    QSqlQuery edge(db);
    edge.setForwardOnly(true);
    if (!probe.prepare(QStringLiteral("SELECT rowid, %1 FROM cache_rows WHERE rowid >= ? ORDER BY rowid LIMIT 1")
                           .arg(row_column(key)))
        || !before.prepare(QStringLiteral("SELECT max(rowid) FROM cache_rows WHERE rowid < ?"))
        || !edge.exec(QStringLiteral("SELECT min(rowid), max(rowid) FROM cache_rows")) || !edge.next())
        return rollback();
    const bool empty = edge.value(0).isNull();
    const qint64 first = edge.value(0).toLongLong();
    const qint64 last = edge.value(1).toLongLong();
    edge.finish();
    bool broken = false;
    // The first row at or after `from`.
    const auto row_from = [&](qint64 from, KeyRow* row) {
        probe.bindValue(0, from);
        if (!probe.exec()) {
            broken = true;
            return false;
        }
        const bool found = probe.next();
        if (found)
            *row = {probe.value(0).toLongLong(), probe.value(1).toString()};
        probe.finish();
        return found;
    };
    // The first row whose key is not before `k`; false when none is.
    const auto lower_bound = [&](const QString& k, KeyRow* at) {
        if (empty)
            return false;
        // The first row at or after hi, if any, is never before `k`.
        qint64 lo = first;
        qint64 hi = last + 1;
        int walked = 0;
        while (lo < hi && !broken) {
            KeyRow row;
            if (hi - lo <= 4 * row_spacing && walked < 8) {
                // A few rows are left between (in a file whose rows are
                // spaced): halving the empty rowids between them would take
                // some thirty lookups more.
                ++walked;
                if (!row_from(lo, &row) || row.rowid >= hi || !code_point_less(row.key, k))
                    break;
                lo = row.rowid + 1;
                continue;
            }
            const qint64 mid = lo + (hi - lo) / 2;
            if (row_from(mid, &row) && code_point_less(row.key, k))
                lo = row.rowid + 1;
            else
                hi = mid;
        }
        return !broken && row_from(lo, at);
    };

    QSqlQuery remove(db);
    QSqlQuery update(db);
    QSqlQuery insert(db);
    QStringList sets;
    QStringList names{QStringLiteral("rowid")};
    QStringList marks{QStringLiteral("?")};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        sets << row_column(i) + QStringLiteral(" = ?");
        names << row_column(i);
        marks << QStringLiteral("?");
    }
    if (!remove.prepare(QStringLiteral("DELETE FROM cache_rows WHERE rowid = ?"))
        || !update.prepare(QStringLiteral("UPDATE cache_rows SET %1 WHERE rowid = ?").arg(sets.join(u',')))
        || !insert.prepare(QStringLiteral("INSERT INTO cache_rows (%1) VALUES (%2)")
                               .arg(names.join(u','), marks.join(u','))))
        return rollback();

    QSet<QString> changed_keys;
    for (const QVariantList& row : changed.rows())
        changed_keys.insert(row.value(key).toString());
    qlonglong count = row_count;
    for (const QString& k : QSet<QString>(deleted.cbegin(), deleted.cend())) {
        if (changed_keys.contains(k))
            continue;
        KeyRow at;
        if (lower_bound(k, &at) && at.key == k) {
            remove.bindValue(0, at.rowid);
            if (!remove.exec())
                return rollback();
            --count;
        }
        if (broken)
            return rollback();
    }
    for (const QVariantList& row : changed.rows()) {
        const QString k = row.value(key).toString();
        KeyRow at;
        const bool found = lower_bound(k, &at);
        if (broken)
            return rollback();
        if (found && at.key == k) {
            if (!bind_row(update, 0, row, fields, columns, &why))
                return rollback();
            update.bindValue(int(fields.size()), at.rowid);
            if (!update.exec())
                return rollback();
            continue;
        }
        // Between the row before and the one found (or after the last).
        qint64 low = 0;
        before.bindValue(0, found ? at.rowid : std::numeric_limits<qint64>::max());
        if (!before.exec() || !before.next())
            return rollback();
        if (!before.value(0).isNull())
            low = before.value(0).toLongLong();
        before.finish();
        qint64 rowid = 0;
        if (found)
            rowid = low + (at.rowid - low) / 2;
        else if (low <= std::numeric_limits<qint64>::max() - row_spacing)
            rowid = low + row_spacing;
        if (rowid <= low || (found && rowid >= at.rowid))
            return rollback();  // no room: the file is rewritten, spaced anew
        insert.bindValue(0, rowid);
        if (!bind_row(insert, 1, row, fields, columns, &why) || !insert.exec())
            return rollback();
        ++count;
    }
    const QDateTime now = app_now();
    if (!q.prepare(QStringLiteral("UPDATE kestrova_cache SET row_count = ?, written = ?")))
        return rollback();
    q.addBindValue(count);
    q.addBindValue(date_time_text(now.date(), now.time()));
    if (!q.exec() || !q.exec(QStringLiteral("DELETE FROM cache_stamp"))
        || !q.prepare(QStringLiteral("INSERT INTO cache_stamp VALUES (?, ?, ?)")))
        return rollback();
    q.addBindValue(stamp.watermark);
    q.addBindValue(stamp.source);
    q.addBindValue(stamp.key_field);
    if (!q.exec())
        return rollback();
    q.finish();
    remove.finish();
    update.finish();
    insert.finish();
    if (interrupt_hook)
        interrupt_hook(db);
    if (!db.commit())
        return rollback();
    return true;
}

}  // namespace

void set_cache_update_interrupt(std::function<void(const QSqlDatabase&)> hook)
{
    interrupt_hook = std::move(hook);
}

bool merge_cache_file(const QString& path, const RowSet& changed, const QStringList& deleted, const CacheStamp& stamp,
                      QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        set_error(error, error_missing.arg(shown));
        return false;
    }
    if (update_in_place(path, changed, deleted, stamp)) {
        set_error(error, QString());
        return true;
    }
    auto corrupt = [&](const QString& detail) {
        set_error(error, error_corrupt.arg(shown, detail));
        return false;
    };

    // Rewritten whole: the old file's columns and keys; its rows are copied by SQLite below,
    // never read into the program (a large table takes seconds that way).
    QList<FieldDef> fields;
    struct Entry {
        qlonglong row;  // rowid in the old file or in the changes' table
        bool from_file;
        QString key;
    };
    std::vector<Entry> order;
    {
        LocalFile file(path, true);
        if (!file.is_open()) {
            set_error(error, error_open.arg(shown, file.open_error()));
            return false;
        }
        QSqlQuery q(file.db());
        q.setForwardOnly(true);
        qlonglong row_count = 0;
        QString why;
        bool foreign = false;
        int version = format_version;
        if (!read_header(q, path, &fields, &row_count, &why, &foreign, &version)) {
            if (foreign)
                why = error_foreign.arg(shown);
            else if (version != format_version)
                why = error_version.arg(shown, QString::number(version), QString::number(format_version));
            set_error(error, why);
            return false;
        }
        // The changes must be rows of the same table: a server that changed
        // the columns needs a whole download.
        if (!same_columns(fields, changed.fields()))
            return corrupt(QStringLiteral("欄位與下載的記錄不符"));
        const int key = changed.field_index(stamp.key_field);
        if (key < 0 || fields.at(key).kind != FieldKind::Text)
            return corrupt(QStringLiteral("沒有鍵欄位%1").arg(stamp.key_field));

        QSet<QString> gone(deleted.cbegin(), deleted.cend());
        for (const QVariantList& row : changed.rows())
            gone.insert(row.value(key).toString());
        order.reserve(size_t(row_count + changed.row_count()));
        if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM cache_rows ORDER BY rowid").arg(row_column(key))))
            return corrupt(sql_text(q.lastError()));
        qlonglong rows = 0;
        while (q.next()) {
            ++rows;
            QString k = q.value(1).toString();
            if (!gone.contains(k))
                order.push_back({q.value(0).toLongLong(), true, std::move(k)});
        }
        if (q.lastError().isValid())
            return corrupt(sql_text(q.lastError()));
        if (rows != row_count)
            return corrupt(QStringLiteral("行數與標記不符"));
        for (int i = 0; i < changed.row_count(); ++i)
            order.push_back({qlonglong(i) + 1, false, changed.row(i).value(key).toString()});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return code_point_less(a.key, b.key); });

    const QString old_path = QFileInfo(path).absoluteFilePath();
    return replace_file(
        path,
        [&](const QString& temp, QString* why) {
            // The marker, the stamp and the columns, without rows.
            RowSet header;
            header.set_fields(fields);
            if (!write_file(temp, table_of_path(path), header, &stamp, why))
                return false;
            LocalFile file(temp, false);
            if (!file.is_open()) {
                *why = file.open_error();
                return false;
            }
            QSqlDatabase db = file.db();
            QSqlQuery q(db);
            auto failed = [&](const QSqlQuery& query) {
                *why = sql_text(query.lastError());
                return false;
            };
            for (const char* pragma : {"PRAGMA journal_mode=OFF", "PRAGMA synchronous=OFF", "PRAGMA temp_store=MEMORY"}) {
                if (!q.exec(QLatin1String(pragma)))
                    return failed(q);
            }
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS old"));
            q.addBindValue(old_path);
            if (!q.exec())
                return failed(q);
            if (!db.transaction()) {
                *why = sql_text(db.lastError());
                return false;
            }
            QList<Column> columns;
            for (const FieldDef& f : fields)
                columns.append(column_of(f));
            if (!q.exec(QStringLiteral("CREATE TEMP TABLE incoming (%1)").arg(row_definitions(columns)))
                || !q.exec(QStringLiteral("CREATE TEMP TABLE ord (pos INTEGER PRIMARY KEY, src INTEGER NOT NULL, "
                                          "rid INTEGER NOT NULL)")))
                return failed(q);
            if (!insert_rows(db, QStringLiteral("temp.incoming"), fields, columns, changed, why))
                return false;
            if (!q.prepare(QStringLiteral("INSERT INTO ord (src, rid) VALUES (?, ?)")))
                return failed(q);
            for (const Entry& e : order) {
                q.bindValue(0, e.from_file ? 0 : 1);
                q.bindValue(1, e.row);
                if (!q.exec())
                    return failed(q);
            }
            // In key order: each row looked up by its rowid in the old file or
            // in the changes.
            QStringList names{QStringLiteral("rowid")};
            QStringList picks{QStringLiteral("o.pos * %1").arg(row_spacing)};
            for (qsizetype i = 0; i < fields.size(); ++i) {
                names << row_column(i);
                picks << QStringLiteral("CASE o.src WHEN 0 THEN r.%1 ELSE i.%1 END").arg(row_column(i));
            }
            if (!q.exec(QStringLiteral("INSERT INTO main.cache_rows (%1) SELECT %2 FROM temp.ord o "
                                       "LEFT JOIN old.cache_rows r ON o.src = 0 AND r.rowid = o.rid "
                                       "LEFT JOIN temp.incoming i ON o.src = 1 AND i.rowid = o.rid ORDER BY o.pos")
                            .arg(names.join(QStringLiteral(", ")), picks.join(QStringLiteral(", ")))))
                return failed(q);
            if (q.numRowsAffected() != qsizetype(order.size())) {
                *why = QStringLiteral("行數與標記不符");
                return false;
            }
            if (!q.prepare(QStringLiteral("UPDATE main.kestrova_cache SET row_count = ?")))
                return failed(q);
            q.addBindValue(qlonglong(order.size()));
            if (!q.exec())
                return failed(q);
            if (!db.commit()) {
                *why = sql_text(db.lastError());
                return false;
            }
            q.finish();
            if (!q.exec(QStringLiteral("DETACH DATABASE old")))
                return failed(q);
            file.close();
            return true;
        },
        error);
}
