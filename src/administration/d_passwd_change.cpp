/*
 * Binds the user and both scrambled passwords to the server's password change procedure and hands
 * back its return value when the call succeeds.
 */
#include "d_passwd_change.h"

#include "d_getuser.h"

Tpasswd_change::Tpasswd_change(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_passwd_change"), link)
{
    text("@userid", userid, 20);
    text("@oldpasswd", oldpasswd, scrambled_password_size);
    text("@newpasswd", newpasswd, scrambled_password_size);
}

std::optional<int> Tpasswd_change::run(DbError* error)
{
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}
