#pragma once

// The freight of the waybill being checked, through
// st_kestrova_mani_quote20060119 (domestic check, Enter in the volume
// weight while "(F8)是否自動批價" is ticked).

#include "dataclass.h"
#include "decimal.h"

#include <QString>

class QObject;

class Tmani_quote : public DataClass {
public:
    enum Answer {
        not_prepared = 0,
        no_customer_price = 1,     // "批價，此客戶沒有設置批價！！！"
        no_destination_area = 2,   // "批價，此目的地沒有設置批價區域！！！"
        priced = 3,                // charge holds the freight
        run_failed = 37,           // reported with "無法批出此單價格！！！"
    };

    explicit Tmani_quote(ServerLink* link = nullptr);

    Decimal weig;
    QString hub;
    QString dest;
    QString product;
    QString clno;
    QString jobno;   // the dialog leaves it empty
    Decimal charge;  // the answer (sent empty)

    QString prepare_proc(ServerLink& connection) { return DataClass::prepare_proc(connection); }
    // Runs the request; a failure is reported over `window` with
    // "無法批出此單價格！！！" (title "錯誤"). Refusals are not shown: the
    // dialog focuses its own field with them. Only `priced` changes charge.
    int price(QObject* window);
    int price(DbError* error);

    static inline const QString text_price_failed = QStringLiteral("無法批出此單價格！！！");

private:
    int answer();
};
