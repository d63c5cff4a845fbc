#include "d_mani_quote.h"

#include "seam.h"
#include "tlinkserver_status.h"

Tmani_quote::Tmani_quote(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_mani_quote20060119;1"), link)
{
    decimal("@weig", weig, 9, 2);
    text("@hub", hub, 10);
    text("@dest", dest, 20);
    text("@product", product, 10);
    text("@clno", clno, 20);
    text("@jobno", jobno, 20);
    // A request never carries the answer of the one before.
    decimal("@charge", charge, 18, 2, ParamDirection::InputOutput).sent_empty();
}

int Tmani_quote::answer()
{
    const int code = last_return_value();
    if (code == 1)
        return no_customer_price;
    if (code == 2)
        return no_destination_area;
    take_answers();
    return priced;
}

int Tmani_quote::price(QObject* window)
{
    DbError error;
    if (!call(&error)) {
        // The failure is a database error: its title is "錯誤"; a lost link
        // goes to the link handling instead.
        if (Tlinkserver_status::classify_error(error.text) == Tlinkserver_status::other_error)
            seam::error(window, text_price_failed);
        else
            Tlinkserver_status::report_failure(window, error, QString());
        return is_prepared() ? run_failed : not_prepared;
    }
    return answer();
}

int Tmani_quote::price(DbError* error)
{
    if (!call(error))
        return is_prepared() ? run_failed : not_prepared;
    return answer();
}
