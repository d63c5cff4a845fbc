#pragma once

// How the customer dialogs of a pickup area save: through the pickup-area
// form's save_area_customer (jb_base_pickupareafrm.h), which fills its one
// customer record with the acting user and runs it. The dialogs get it as a
// callable so that they do not depend on the form.

#include <QString>

#include <functional>

class QWidget;
class RecordSet;

struct PickupCustomerValues {
    QString chname;
    QString clno;
    QString remark5;
    QString redytime;
    QString dayofweek;
    QString pickuparea;
};

// (window for messages, operation 1/2/3, show the refusal, values, the
// caller's list) → the record's result: "1" saved, "2" no such customer,
// "" a failure already reported over the window, else the error's text.
using PickupCustomerSave =
    std::function<QString(QWidget* window, int operation, bool show_refusal, const PickupCustomerValues& values,
                          RecordSet* list)>;
