/*
 * Puts the waybill query pages on top of the list window and a status bar at its foot. Showing the
 * window sets the pickers to the whole of today. A press of 查詢 copies the pickers into date1 and
 * date2, and a query works from those copies, not from the pickers.
 */
#include "tablemanifrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datetimepicker_new.h"
#include "namedcontrol.h"
#include "statformparts.h"

#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <tuple>

Ttablemaniform::Ttablemaniform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(QStringLiteral("tablemaniform"));

    Panel8 = make_control<QFrame>(Panel1, "Panel8");
    header_layout()->addWidget(Panel8);
    statform::waybill_pages(Panel8, *this)->setColumnStretch(3, 1);
    statform::finish_waybill_pages(Panel8, *this);
    // The lambda calls the virtual handler, so an heir's override runs without a connection of its
    // own.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    for (QWidget* field : {static_cast<QWidget*>(DateTime_11), static_cast<QWidget*>(time_11),
                           static_cast<QWidget*>(DateTime_22), static_cast<QWidget*>(time_22)})
        DateTime_11KeyPress(field);

    StatusBar1 = statform::status_bar(this, QStringLiteral("StatusBar1"), status_panels, 70);
    form_layout()->addWidget(StatusBar1);
}

Ttablemaniform::~Ttablemaniform() = default;

void Ttablemaniform::FormShow()
{
    TtabletoolForm::FormShow();
    // The clock is read once for both ends, so a window shown around midnight still gets a period
    // within one day.
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today, QTime(0, 0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59, 59));
}

void Ttablemaniform::BitBtn3Click()
{
    date1 = statform::period_value(DateTime_11, time_11);
    date2 = statform::period_value(DateTime_22, time_22);
}
