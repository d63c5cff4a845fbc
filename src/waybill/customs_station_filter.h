#pragma once

// The station filter of the customs lists: Edit_station1 with its "..."
// lookup (station list). Unless the login station is a centre (type "2")
// the filter is fixed to the login station. Only a station chosen from the
// lookup is taken: a typed text keeps the focus, an emptied field means
// every station.

#include <QObject>
#include <QString>

class QLabel;
class QWidget;
class TBitBtn;
class TEdit_new;

class CustomsStationFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int station_lookup = 1;

    // Makes Label_station, Edit_station1 and BitBtn_station1 on `page`; the
    // window lays them out.
    explicit CustomsStationFilter(QWidget* page);

    QLabel* const Label_station;
    TEdit_new* const Edit_station1;
    TBitBtn* const BitBtn_station1;

    // The login's rule, when the window is shown.
    void apply_login_rule();
    // "..." (and F4 in the field): the station lookup.
    void pick();
    // The station to query by; empty for every station (also when the
    // field was emptied).
    QString query_code() const;

    const QString& code() const { return code_; }
    const QString& name() const { return name_; }

private:
    void left();

    QString code_;
    QString name_;
};
