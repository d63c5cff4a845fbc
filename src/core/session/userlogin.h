#pragma once

// The login check behind the login dialog: a typed user id and password
// checked online by the server (the user's row from the server data module's
// ADOStored_getuser) or, offline, against the cached user table; the login
// values taken from the user's row; and the count of failed attempts, of
// which the third ends the login. The dialog shows the outcome.

#include "dberror.h"

#include <QString>

#include <optional>

class ServerLink;

class UserLogin {
public:
    enum class Outcome {
        Accepted,
        // Online: no row for that id and password. Counted.
        WrongUserOrPassword,
        // Online: the user's row says the user may not log in. Counted.
        NoRights,
        // Online: the user's station belongs to no network, so nothing can be
        // settled. Not the user's mistake: not counted.
        NoSettlementCentre,
        // The user row or the cached user table could not be read (no server
        // data module, a failed call, a missing or unreadable cache). Not
        // counted.
        UserInfoUnavailable,
        // Offline: no cached user with that id and password. Counted.
        LocalCheckFailed,
        // Online: the server has locked the user id for a while after too
        // many failed logins, whatever the password. Not counted.
        Locked,
    };

    struct Result {
        Outcome outcome = Outcome::UserInfoUnavailable;
        bool counted = false;
        // The third counted failure: the login is over (login_ok is false and
        // the count starts again).
        bool ends_login = false;
    };

    // Checks online when login().login_online, else offline. An online login
    // that is accepted binds the server link to the login session the
    // server opened for it; an offline login that is accepted keeps its
    // user id and scrambled password in memory (kept_offline_login) for the
    // session the link opens when it returns. The user id is
    // taken trimmed, the password as typed. Accepted, and online also the
    // refusals that found the user's row, set the login values from that row
    // (online with the settlement station, offline without, since the cached
    // table has none). NoSettlementCentre and the end of the login clear
    // login().login_ok; nothing else here sets it.
    Result check(const QString& userid, const QString& password);

    // The login an offline login keeps so that, once the link returns, the
    // same login opens the server session that uploads need, without asking
    // for the password again. Only in memory: never written to a file, a
    // log, the login values or an ini. It goes at the next login attempt,
    // at log-off (forget_offline_login) and once the server has answered.
    struct KeptLogin {
        QString userid;
        QString scrambled;
    };
    static std::optional<KeptLogin> kept_offline_login();
    static void forget_offline_login();

    // The online login of `userid` with `scrambled`, on the calling thread's
    // connection of `link` (a worker's own), as the check's online path
    // judges it, without touching the login values or binding the link:
    // Accepted with the session's key, a refusal (WrongUserOrPassword,
    // NoRights, NoSettlementCentre, Locked), or UserInfoUnavailable with the
    // failed call's error.
    struct SessionAnswer {
        Outcome outcome = Outcome::UserInfoUnavailable;
        QString session_key;
        DbError error;
    };
    static SessionAnswer open_session(ServerLink& link, const QString& userid, const QString& scrambled);

    // Counted failures since the fields were last shown (0 to 2).
    int failures() const { return failures_; }
    // The fields are shown afresh: the count starts again.
    void reset_failures() { failures_ = 0; }

private:
    Result check_online(const QString& userid, const QString& scrambled);
    Result check_offline(const QString& userid, const QString& scrambled);
    Result refused(Outcome outcome);

    int failures_ = 0;
};
