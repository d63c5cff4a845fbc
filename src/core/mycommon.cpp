/*
 * Scrambles text byte by byte with a key table shared by the whole process. The text first becomes
 * Big5 bytes, and each byte is combined with the key word of its position. A mutex guards the
 * table, and each scrambler works on its own copy, so a key change cannot take effect halfway
 * through a password. Text scrambled under one key needs the same key to be read back.
 */
#include "mycommon.h"

#include "big5.h"
#include "inifile.h"

#include <QMutex>
#include <QStringList>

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
    // key_word() indexes all 18 positions, so a table of another length is ignored and the current
    // one stays.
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
    // A missing or malformed setting also replaces a key set earlier, with the defaults.
    set_scramble_key(key ? *key : default_scramble_key());
}

QString scramble_ini_password(const QString& plain)
{
    const QList<quint16> key = scramble_key();
    const QByteArray bytes = to_big5(plain);
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // With the default key, "A" (65) at position 0 gives 65 + 131 = 196, written as 196 / 25 =
        // 7 and 196 % 25 = 21: "hv".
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
        // Wraps made while scrambling drop multiples of 256, so the remainder is the byte; adding
        // 256 lifts a negative remainder.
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
        // Two digits are the minimum: a key word above 255 gives three, as 65 ^ 277 = 0x154.
        out.append(QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    }
    return out;
}
