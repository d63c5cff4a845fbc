#pragma once

// 到件預報: the parcels other stations have shipped to this one in a range
// of times, straight from the server, optionally from one station only.

#include "dialogfrm.h"

class DataGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class RecordSet;

class Ts_forecast_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_forecast_dialog(QWidget* parent = nullptr);
    ~Ts_forecast_dialog() override;

    QDateEdit* Date1 = nullptr;
    QTimeEdit* Time1 = nullptr;
    QDateEdit* Date2 = nullptr;
    QTimeEdit* Time2 = nullptr;
    QLineEdit* Edit_stano = nullptr;
    QPushButton* BitBtn_stano = nullptr;
    QPushButton* BitBtn_query = nullptr;
    QLabel* Label_num = nullptr;
    DataGrid* DBGrid1 = nullptr;
    RecordSet* ADOQuery = nullptr;

    // The station picked with "...".
    QString prev_code;
    QString prev_name;

    // 查詢; true when the list was read.
    bool query_click();
    void pick_station();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
