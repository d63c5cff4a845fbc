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
