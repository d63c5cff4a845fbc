#pragma once

// The values a login sets and every module reads.

#include <QString>

#include <atomic>

struct LoginValues {
    QString login_userid;
    QString login_username;
    QString login_group;
    QString login_station_code;
    QString login_station_name;
    QString login_station_type;
    QString login_area;
    QString login_stat_cw;
    QString login_network;
    bool login_isnetwork = false;
    QString ime_name;
    bool receiving_allowed = true;
    // Written by worker threads before they post the message that reads them.
    std::atomic<bool> login_ok{false};
    std::atomic<bool> login_online{false};
};

LoginValues& login();
// Every value back to its state before any login.
void reset_login_values();

// The offline password check: true when `scrambled` (the typed password in
// its scrambled form) hashes to `stored_hash`, the hash the server keeps
// and the staff cache carries: bcrypt of the scrambled text, or "sha256:"
// and bcrypt of its SHA-256 digest (hexadecimal). Any other kind of stored
// value never matches.
bool login_hash_matches(const QString& scrambled, const QString& stored_hash);
