#pragma once

// "子單監控": the child numbers of multi-piece waybills that were not
// scanned where and how their waybill was (childmonitor.h). Opens without
// the reconnect question and asks it at 查詢; the station by the centre
// rule.

#include "yw_oper_searchfrm.h"

class Tyw_oper_onemani_manageform : public Tyw_oper_searchform {
    Q_OBJECT
public:
    // The menu's window: with the kinds, without the forecast.
    explicit Tyw_oper_onemani_manageform(QWidget* parent = nullptr, bool with_kinds = true,
                                         bool with_forecast = false);
    ~Tyw_oper_onemani_manageform() override;

    static inline const QString form_name = QStringLiteral("yw_oper_onemani_manageform");

    void BitBtn3Click() override;

protected:
    void FormShow() override;
    QString count_text(int rows) const override;
};
