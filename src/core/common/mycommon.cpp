#include "mycommon.h"

#include "appclock.h"
#include "apppath.h"
#include "big5.h"
#include "inifile.h"
#include "seam.h"
#include "version.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QMutex>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int key_length = 18;

QMutex& key_mutex()
{
    static QMutex mutex;
    return mutex;
}

QList<quint16>& key_storage()
{
    static QList<quint16> key = default_scramble_key();
    return key;
}

quint16 key_word(const QList<quint16>& key, qsizetype position)
{
    return key.at(position % key_length);
}

}  // namespace

QList<quint16> default_scramble_key()
{
    // Small enough that every scrambled byte of a settings file stays a
    // lower-case letter.
    return {131, 277, 158, 342, 119, 263, 307, 184, 226, 359, 142, 295, 173, 331, 208, 251, 386, 117};
}

QList<quint16> scramble_key()
{
    QMutexLocker lock(&key_mutex());
    return key_storage();
}

void set_scramble_key(const QList<quint16>& key)
{
    if (key.size() != key_length)
        return;
    QMutexLocker lock(&key_mutex());
    key_storage() = key;
}

std::optional<QList<quint16>> parse_scramble_key(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != key_length)
        return std::nullopt;
    QList<quint16> key;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.trimmed().toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return std::nullopt;
        key.append(quint16(value));
    }
    return key;
}

void load_scramble_key(const IniFile& ini)
{
    const auto key = parse_scramble_key(ini.read_string(QStringLiteral("KESTROVA"), QStringLiteral("scramble_key")));
    set_scramble_key(key ? *key : default_scramble_key());
}

QString scramble_ini_password(const QString& plain)
{
    const QList<quint16> key = scramble_key();
    const QByteArray bytes = to_big5(plain);
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint16 a = quint16(quint8(bytes.at(i)) + key_word(key, i));
        out.append(QChar(ushort((97 + a / 25) % 256)));
        out.append(QChar(ushort((97 + a % 25) % 256)));
    }
    return out;
}

QString unscramble_ini_password(const QString& scrambled)
{
    const QList<quint16> key = scramble_key();
    const QByteArray codes = scrambled.toLatin1();
    QByteArray bytes;
    bytes.reserve(codes.size() / 2);
    for (qsizetype i = 0; i + 1 < codes.size(); i += 2) {
        const int p = quint8(codes.at(i));
        const int q = quint8(codes.at(i + 1));
        const int code = (p - 97) * 25 + (q - 97) - key_word(key, i / 2);
        bytes.append(char(((code % 256) + 256) % 256));
    }
    return from_big5(bytes);
}

QString scramble_login_password(const QString& plain)
{
    const QList<quint16> key = scramble_key();
    const QByteArray bytes = to_big5(plain);
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint value = uint(quint8(bytes.at(i))) ^ key_word(key, i);
        out.append(QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    }
    return out;
}

// ------------------------------------------------------------ text and numbers

namespace {

// The end of the character that starts at `at`: a surrogate pair is one.
qsizetype next_char(const QString& text, qsizetype at)
{
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return at + 2;
    return at + 1;
}

qsizetype char_count(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at = next_char(text, at))
        ++count;
    return count;
}

QString first_chars(const QString& text, qsizetype n)
{
    qsizetype at = 0;
    for (qsizetype taken = 0; taken < n && at < text.size(); ++taken)
        at = next_char(text, at);
    return text.left(at);
}

bool is_ascii_digit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString pad_right_blanks(const QString& text, int n)
{
    const qsizetype have = char_count(text);
    return have >= n ? text : text + QString(n - have, QLatin1Char(' '));
}

QString time_text(int hour, int minute)
{
    return QStringLiteral("%1%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString minutes_later(const QTime& time, qint64 minutes)
{
    if (!time.isValid())
        return {};
    constexpr qint64 day = 24 * 60;
    qint64 total = (time.hour() * 60 + time.minute() + minutes) % day;
    if (total < 0)
        total += day;
    return time_text(int(total / 60), int(total % 60));
}

}  // namespace

QString fix_length(const QString& text, int n, bool pad_left)
{
    n = qMax(n, 0);
    const qsizetype have = char_count(text);
    if (have >= n)
        return first_chars(text, n);
    const QString zeros(n - have, QLatin1Char('0'));
    return pad_left ? zeros + text : text + zeros;
}

QString pad_left_blanks(const QString& text, int n)
{
    const qsizetype have = char_count(text);
    return have >= n ? text : QString(n - have, QLatin1Char(' ')) + text;
}

QString fix_decimals(const QString& number, int n)
{
    n = qMax(n, 0);
    QString out = number;
    qsizetype point = out.indexOf(QLatin1Char('.'));
    if (point < 0) {
        out += QLatin1Char('.');
        point = out.size() - 1;
    }
    const qsizetype have = out.size() - point - 1;
    if (have > n)
        out.truncate(point + 1 + n);
    else
        out += QString(n - have, QLatin1Char('0'));
    return out;
}

QString mask_number_text(const Decimal& value, int decimals, int width)
{
    const QString number = value.to_string(qBound(0, decimals, Decimal::max_scale));
    return pad_left_blanks(number, width);
}

QString align_mask_number(const QString& text)
{
    QString filled = text;
    filled.remove(QLatin1Char(' '));
    qsizetype blanks = text.size() - filled.size();
    const auto decimals = [](const QString& s) {
        const qsizetype point = s.lastIndexOf(QLatin1Char('.'));
        return point < 0 ? qsizetype(0) : s.size() - point - 1;
    };
    // Only blanks behind the point can be missing decimals, so there are
    // always enough blanks to give up.
    for (qsizetype missing = decimals(text) - decimals(filled); missing > 0 && blanks > 0; --missing) {
        filled += QLatin1Char('0');
        --blanks;
    }
    return QString(blanks, QLatin1Char(' ')) + filled;
}

QString padded_mask_text(const QString& text, int width)
{
    QString packed = text.trimmed();
    packed.remove(QLatin1Char(' '));
    return pad_right_blanks(packed, width);
}

QString cut_token(QString& list, const QString& separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : list.indexOf(separator);
    if (at < 0) {
        const QString all = list.trimmed();
        list.clear();
        return all;
    }
    const QString token = list.left(at).trimmed();
    list.remove(0, at + 1);
    return token;
}

QString amount_to_chinese(const Decimal& amount)
{
    if (amount.is_overflow())
        return {};
    if (amount.sign() < 0) {
        const QString magnitude = amount_to_chinese(amount.abs());
        return magnitude.isEmpty() ? QString() : QStringLiteral("負") + magnitude;
    }
    if (amount < Decimal(1, 2))
        return {};
    const QString text = amount.rounded(2).to_string(2);
    if (text.isEmpty())
        return {};

    static const QString numerals = QStringLiteral("零壹貳參肆伍陸柒捌玖");
    static const QString places[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString marks[3] = {QStringLiteral("元"), QStringLiteral("萬"), QStringLiteral("億")};
    const auto numeral = [](QChar digit) { return numerals.at(digit.unicode() - '0'); };

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // "#.00": no integer digit below 1.
    const QString integer = text.left(point) == QLatin1String("0") ? QString() : text.left(point);
    const QChar tenths = text.at(point + 1);
    const QChar hundredths = text.at(point + 2);

    QString result;
    if (hundredths != QLatin1Char('0'))
        result = numeral(hundredths) + QStringLiteral("分");
    if (tenths != QLatin1Char('0'))
        result.prepend(numeral(tenths) + QStringLiteral("角"));

    int place = 0;
    int mark = 0;
    for (qsizetype at = integer.size() - 1; at >= 0; --at) {
        const QChar digit = integer.at(at);
        if (place % 4 == 0) {
            result.prepend(marks[mark]);
            mark = mark == 2 ? 1 : mark + 1;  // after 億 the marks go on 萬, 億, ...
            place = 0;
        }
        if (digit != QLatin1Char('0'))
            result.prepend(places[place]);
        result.prepend(numeral(digit));
        ++place;
    }

    const auto collapse = [&result] {
        while (result.contains(QStringLiteral("零零")))
            result.replace(QStringLiteral("零零"), QStringLiteral("零"));
    };
    collapse();
    result.replace(QStringLiteral("零億"), QStringLiteral("億零"));
    collapse();
    result.replace(QStringLiteral("零萬"), QStringLiteral("萬零"));
    collapse();
    result.replace(QStringLiteral("零元"), QStringLiteral("元零"));
    collapse();
    result.replace(QStringLiteral("億萬"), QStringLiteral("億"));
    if (result.endsWith(QStringLiteral("零")))
        result.chop(1);
    return result;
}

// -------------------------------------------------------------- typed text

bool is_decimal_text(const QString& text)
{
    bool point = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (point)
                return false;
            point = true;
        } else if (!is_ascii_digit(c)) {
            return false;
        }
    }
    return true;
}

bool is_digits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

bool is_int_at_most(const QString& text, qint64 n)
{
    if (text.trimmed().isEmpty())
        return true;
    if (!is_digits(text) || n < 0)
        return false;
    // Compared as digit strings, so no length of text can overflow.
    qsizetype first = 0;
    while (first < text.size() - 1 && text.at(first) == QLatin1Char('0'))
        ++first;
    const QString value = text.mid(first);
    const QString limit = QString::number(n);
    if (value.size() != limit.size())
        return value.size() < limit.size();
    return value <= limit;
}

bool is_hour_minute(const QString& text)
{
    if (char_count(text) != 5)
        return false;
    const auto two_digits = [](const QString& part) {
        if (part.size() != 2 || !is_ascii_digit(part.at(0)) || !is_ascii_digit(part.at(1)))
            return -1;
        return (part.at(0).unicode() - '0') * 10 + (part.at(1).unicode() - '0');
    };
    const int hour = two_digits(text.left(2));
    const int minute = two_digits(text.right(2));
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 61;
}

// ---------------------------------------------------------- dates and times

QString short_date_text(const QDate& date)
{
    return date.toString(date_format);
}

QString long_time_text(const QTime& time)
{
    return time.toString(u"HH:mm:ss");
}

QString date_time_text(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    return short_date_text(when.date()) + QLatin1Char(' ') + long_time_text(when.time());
}

QString date_yyyymmdd(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1%2%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Minutes carry into the hour and the hour wraps at 24, so a time text is
// always a real time of day.
QString now_hour_minute(int n)
{
    return minutes_later(app_now().time(), n);
}

QString now_plus_minutes_hour_minute(int n)
{
    return minutes_later(app_now().time(), n);
}

// The hour wraps at 24 for the same reason.
QString hour_minute_plus_hours(int n, const QTime& time)
{
    return minutes_later(time, qint64(n) * 60);
}

QString now_text()
{
    return date_time_text(app_now());
}

// -------------------------------------------------------------------- other

QString dox_or_spx(const Decimal& weight, const Decimal& limit)
{
    return weight > limit ? QStringLiteral("SPX") : QStringLiteral("DOX");
}

QString edited_isserver_state(const QString& isserver)
{
    return isserver == QLatin1String("2") || isserver == QLatin1String("3") ? QStringLiteral("2")
                                                                              : QStringLiteral("1");
}

bool play_wav(QObject* owner, const QString& name, int count)
{
    // A sound plays on every scan: the file as spelt is looked at first, and
    // only a folder or name of another case is searched for.
    const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                    && name != QLatin1String("..") && !name.contains(QChar(0));
    QString path = name.isEmpty() || !plain ? QString() : app_dir() + QStringLiteral("/wav/") + name;
    if (!name.isEmpty() && (path.isEmpty() || !QFileInfo(path).isFile()))
        path = app_path(QStringLiteral("\\wav\\") + name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        seam::warning(owner, name + QStringLiteral("文件不存在！！！"));
        return false;
    }
    if (count > 0)
        seam::play_sound(path, count);
    return true;
}

QString system_directory()
{
#if defined(__x86_64__) && defined(__ILP32__)
    const char* triplet = "x86_64-linux-gnux32";
#elif defined(__x86_64__)
    const char* triplet = "x86_64-linux-gnu";
#elif defined(__aarch64__)
    const char* triplet = "aarch64-linux-gnu";
#elif defined(__i386__)
    const char* triplet = "i386-linux-gnu";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    const char* triplet = "arm-linux-gnueabihf";
#elif defined(__arm__)
    const char* triplet = "arm-linux-gnueabi";
#elif defined(__riscv) && __riscv_xlen == 64
    const char* triplet = "riscv64-linux-gnu";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const char* triplet = "powerpc64le-linux-gnu";
#elif defined(__s390x__)
    const char* triplet = "s390x-linux-gnu";
#else
    const char* triplet = "";
#endif
    const QString lib = QStringLiteral("/usr/lib");
    const QString multiarch = lib + QLatin1Char('/') + QLatin1String(triplet);
    if (*triplet && QFileInfo(multiarch).isDir())
        return multiarch;
    return lib;
}

void file_version_text(const QString& file, QString& text)
{
    if (file.isEmpty() || !QCoreApplication::instance())
        return;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString given = QFileInfo(file).canonicalFilePath();
    if (!own.isEmpty() && own == given)
        text += program_version();
}

QString file_version_text()
{
    return program_version();
}

QString temp_file_name()
{
    const QDir dir(QDir::tempPath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 n = QRandomGenerator::global()->generate();
        const QString path = dir.filePath(QStringLiteral("~SM%1.tmp").arg(n, 8, 16, QLatin1Char('0')).toUpper());
        QFile file(path);
        // Creating the file is what makes the name ours.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            file.remove();
            return path;
        }
        if (!QFileInfo(dir.path()).isDir())
            break;
    }
    return {};
}
