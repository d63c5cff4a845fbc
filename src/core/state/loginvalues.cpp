#include "loginvalues.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <crypt.h>

#include <memory>

LoginValues& login()
{
    static LoginValues values;
    return values;
}

void reset_login_values()
{
    LoginValues& v = login();
    v.login_userid.clear();
    v.login_username.clear();
    v.login_group.clear();
    v.login_station_code.clear();
    v.login_station_name.clear();
    v.login_station_type.clear();
    v.login_area.clear();
    v.login_stat_cw.clear();
    v.login_network.clear();
    v.login_isnetwork = false;
    v.ime_name.clear();
    v.receiving_allowed = true;
    v.login_ok = false;
    v.login_online = false;
}

bool login_hash_matches(const QString& scrambled, const QString& stored_hash)
{
    // Only what the server writes: a bcrypt hash, of the scrambled text
    // itself (older passwords) or, behind "sha256:", of its SHA-256 digest in
    // lower-case hexadecimal, so that every character of a long password
    // counts. crypt() would also take the weak old schemes, which a cache
    // file must not bring in.
    static const QRegularExpression bcrypt(QStringLiteral("^\\$2[abxy]\\$\\d\\d\\$[./A-Za-z0-9]{53}$"));
    static const QString digest_prefix = QStringLiteral("sha256:");
    const bool digested = stored_hash.startsWith(digest_prefix);
    const QString bcrypt_hash = digested ? stored_hash.mid(digest_prefix.size()) : stored_hash;
    if (!bcrypt.match(bcrypt_hash).hasMatch())
        return false;
    const QByteArray key = digested
        ? QCryptographicHash::hash(scrambled.toUtf8(), QCryptographicHash::Sha256).toHex()
        : scrambled.toUtf8();
    const QByteArray setting = bcrypt_hash.toLatin1();
    // crypt_data is large (tens of KiB): not for the stack of a GUI handler.
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_r(key.constData(), setting.constData(), data.get());
    if (!hashed || hashed[0] == '*')
        return false;
    const QByteArray result(hashed);
    if (result.size() != setting.size())
        return false;
    // Compared in constant time, as the server's check takes the same time
    // whatever matches.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < result.size(); ++i)
        diff |= static_cast<unsigned char>(result.at(i) ^ setting.at(i));
    return diff == 0;
}
