#pragma once

// Adds a consignee to the book through st_kestrova_insertcosin20060118 (the
// add dialog of the consignee book). The server decides with the book's
// unique key whether the customer has the receiver already, so two
// workstations adding the same one at once cannot both store it.

#include "dataclass.h"

#include <QString>

class QObject;

class Tinsertcosin : public DataClass {
public:
    Tinsertcosin();

    static inline const QString text_add_failed = QStringLiteral("無法添加收件人資料，請重新保存！！！");
    static inline const QString text_receiver_exists =
        QStringLiteral("收件電話和收件人已存在，請重新修改收件人或電話！！！");
    static inline const QString text_no_customer = QStringLiteral("客戶代號不存在，請重新數據客戶代號！！！");

    // The results of add_consignee().
    static inline const QString saved = QStringLiteral("1");
    static inline const QString receiver_exists = QStringLiteral("2");  // return value 1
    static inline const QString no_customer = QStringLiteral("3");      // return value 2

    bool addorupdate = true;
    QString clno;
    QString consin;
    QString enconsin1;
    QString cnaddr;
    QString enaddr3;
    QString city;
    QString state;
    QString tel;
    QString consinee;
    QString unifyno;
    QString c1;  // user id of the clerk

    // "1", or the error's text.
    QString prepare_proc(ServerLink& link) { return DataClass::prepare_proc(link); }
    // Sends the fields: saved, a refusal (its warning shown over `window`
    // when there is one), or "" when the call failed
    // ("無法添加收件人資料，請重新保存！！！" shown, title "錯誤").
    QString add_consignee(QObject* window);
};
