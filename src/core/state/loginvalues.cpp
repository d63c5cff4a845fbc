#include "loginvalues.h"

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
    // Only what the server writes: a bcrypt hash. crypt() would also take
    // the weak old schemes, which a cache file must not bring in.
    static const QRegularExpression bcrypt(QStringLiteral("^\\$2[abxy]\\$\\d\\d\\$[./A-Za-z0-9]{53}$"));
    if (!bcrypt.match(stored_hash).hasMatch())
        return false;
    const QByteArray key = scrambled.toUtf8();
    const QByteArray setting = stored_hash.toLatin1();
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
