#pragma once

// The base of the scan queries "運務掃描查詢類": the waybill query window
// with, on its first page ("按掃描時間查詢"), the scan kind, the counterpart
// of the kind (one of four button edits, the others emptied and off), the
// scanning station (the user's own unless at the centre) and the operator;
// and the count of the last query.
//
// Controls beyond the base's (objectNames): ComboBox_type "掃描類型",
// GroupBox_ctr "來源/去向" with ButtonEdit_station1 "收件名稱" (lookup 8),
// ButtonEdit_station2 "下一站點" (1), ButtonEdit_station3 "上一站點" (1),
// ButtonEdit_station4 "派 件 員" (3); ButtonEdit_station5 "掃描站點" (1),
// ButtonEdit_station6 "操 作 員" (2); Label_count, Label_pc (hidden).

#include "tablemanifrm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class TButtonEdit;

class Tyw_oper_searchform : public Ttablemaniform {
    Q_OBJECT
public:
    ~Tyw_oper_searchform() override;

    // 1 取件 and 收件入庫…, 2 出貨, 3 到件, 4 派件, 5 到件預報, 6 any other.
    static int kind_index(const QString& kind);
    // Turns on the counterpart edit of the kind index; the others are
    // emptied and turned off.
    void apply_kind(int index);

    QComboBox* ComboBox_type = nullptr;
    QGroupBox* GroupBox_ctr = nullptr;
    TButtonEdit* ButtonEdit_station1 = nullptr;
    TButtonEdit* ButtonEdit_station2 = nullptr;
    TButtonEdit* ButtonEdit_station3 = nullptr;
    TButtonEdit* ButtonEdit_station4 = nullptr;
    TButtonEdit* ButtonEdit_station5 = nullptr;
    TButtonEdit* ButtonEdit_station6 = nullptr;
    QLabel* Label_count = nullptr;
    QLabel* Label_pc = nullptr;

protected:
    // The kind list when `with_kinds`, then the forecast kind when
    // `with_forecast`; the second item chosen when there are two or more.
    Tyw_oper_searchform(QWidget* parent, bool with_kinds, bool with_forecast);

    // The base's period; the first page; the user's station, changeable at
    // the centre only.
    void FormShow() override;

    // The chosen code of the counterpart edit that is on; empty when none
    // is on or it holds no text.
    QString counterpart_code() const;
    // The count label's text for `rows`; the base shows the bare number.
    virtual QString count_text(int rows) const;

private:
    void show_count();
};
