/*
 * Adds a dated statistics panel to the list window and splits its two searches. 統計 stores the
 * picked period through BitBtn_searchClick(), while the search bar under the grid goes to
 * grid_searchClick() and leaves date1 and date2 alone.
 */
#include "tablestaticfrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "namedcontrol.h"
#include "searchgroup.h"
#include "statformparts.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <tuple>

TtablestaticForm::TtablestaticForm(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(QStringLiteral("tablestaticForm"));
    setWindowTitle(QStringLiteral("統計"));

    Panel9 = statform::period_panel(Panel1, "Panel9", QStringLiteral("統計"), *this);
    header_layout()->addWidget(Panel9);
    StatusBar2 = make_control<QStatusBar>(this, "StatusBar2");
    StatusBar2->hide();
    form_layout()->addWidget(StatusBar2);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    // The search bar belongs to the grid search, not to 統計.
    disconnect(GroupBox1, &SearchGroup::search_requested, this, nullptr);
    // The disconnect has to come first: it removes this window's earlier receivers of the signal,
    // which would otherwise still run beside the grid search.
    connect(GroupBox1, &SearchGroup::search_requested, this, &TtablestaticForm::grid_searchClick);
}

TtablestaticForm::~TtablestaticForm() = default;

void TtablestaticForm::FormShow()
{
    TtabletoolForm::FormShow();
    const QDate today = app_now().date();
    // A full 24 hours: shown on the 5th, the period runs from the 4th 08:00 to the 5th 08:00, also
    // when it is not yet 08:00.
    statform::set_period_value(DateTime1, Time1, today.addDays(-1), QTime(8, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(8, 0));
    DateTime1->setFocus(Qt::OtherFocusReason);
}

void TtablestaticForm::BitBtn_searchClick()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
}

void TtablestaticForm::grid_searchClick()
{
    find_in_grid(ComboBox_search, DBEh, search_field());
}
