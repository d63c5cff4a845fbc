#pragma once

// "報關袋號": one row per customs bag code of the customs lines, with its
// number of lines, pieces and gross weight and the details of its earliest
// line, found by entry time (with station and flight), by master waybill
// numbers or by bag codes, one a line. Read only; EXCEL is the list's own.
//
// A user of a station other than a centre (login station type "2") sees
// the station filter fixed to the own station.

#include "customs_station_filter.h"
#include "tablemanifrm.h"

class QLabel;
class QPlainTextEdit;
class TBitBtn;
class TEdit_new;

class Tc_cocustom_inoucodeform : public Ttablemaniform {
    Q_OBJECT
public:
    explicit Tc_cocustom_inoucodeform(QWidget* parent = nullptr);
    ~Tc_cocustom_inoucodeform() override;

    static inline const QString form_name = QStringLiteral("c_cocustom_inoucodeform");
    static inline const QString caption = QStringLiteral("報關袋號");
    static inline const QString text_query_failed = QStringLiteral("無法獲取報關袋號資料！！！");
    // The station the filter holds (code and name); empty for every station.
    const QString& station_code() const { return station_->code(); }
    const QString& station_name() const { return station_->name(); }

protected:
    QWidget* TabSheet_manino = nullptr;
    QPlainTextEdit* Memo_manino = nullptr;
    QLabel* Label_station = nullptr;
    TEdit_new* Edit_station1 = nullptr;
    TBitBtn* BitBtn_station1 = nullptr;
    QLabel* Label_flight = nullptr;
    TEdit_new* Edit_flight_no = nullptr;
    // The row count (the base's count label under this name).
    QLabel* Label_num = nullptr;

    void FormShow() override;
    void BitBtn3Click() override;

private:
    CustomsStationFilter* station_ = nullptr;
};
