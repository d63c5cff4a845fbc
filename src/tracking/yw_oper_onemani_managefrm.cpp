/*
 * Narrows the scan query window to a search for child numbers, and replaces the query run at 查詢.
 * The constructor and FormShow cut the inherited controls down to what this list uses.
 * BitBtn3Click then checks login, scan kind, station and period in that order, and hands the
 * criteria to childmonitor for the SQL. When ADOQuery resets, the base asks count_text for the
 * label's wording.
 */
#include "yw_oper_onemani_managefrm.h"

#include "bitbtn.h"
#include "childmonitor.h"
#include "datagrid.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "monitorparts.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "seam.h"
#include "tlinkserver_status.h"
#include "yw_oper_pod.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>

Tyw_oper_onemani_manageform::Tyw_oper_onemani_manageform(QWidget* parent, bool with_kinds, bool with_forecast)
    : Tyw_oper_searchform(parent, with_kinds, with_forecast)
{
    setObjectName(form_name);
    setWindowTitle(QStringLiteral("子單監控"));
    monitor::hide_all({BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print});
    Radio_1->setText(QStringLiteral("運單號碼"));
    Radio_2->setText(QStringLiteral("子單號碼"));
    for (QRadioButton* radio : {Radio_3, Radio_4, Radio_5, Radio_6, Radio_7})
        radio->hide();
    DBEh->set_columns({
        {QStringLiteral("jobno"), QStringLiteral("運單號碼"), true, 120},
        {QStringLiteral("childjobno"), QStringLiteral("子單號碼"), true, 140},
        {QStringLiteral("loc_name"), QStringLiteral("綁定站點"), true, 120},
    });
}

Tyw_oper_onemani_manageform::~Tyw_oper_onemani_manageform() = default;

void Tyw_oper_onemani_manageform::FormShow()
{
    Tyw_oper_searchform::FormShow();
    // Same order as the two radios left visible: 運單號碼 searches jobno, 子單號碼 searches childjobno.
    search_fields = QStringList{"jobno", "childjobno"};
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
}

QString Tyw_oper_onemani_manageform::count_text(int rows) const
{
    // 12 rows read "共12筆數據".
    return QStringLiteral("共") + QString::number(rows) + QStringLiteral("筆數據");
}

void Tyw_oper_onemani_manageform::BitBtn3Click()
{
    Tyw_oper_searchform::BitBtn3Click();
    ask_reconnect(this);
    // The answer to the reconnect question is not used; the login state is read afterwards and
    // decides whether to go on.
    if (!login().login_online)
        return;
    if (ComboBox_type->currentText().isEmpty()) {
        seam::warning(this, QStringLiteral("掃描類型不能為空！！！"));
        return;
    }
    if (ButtonEdit_station5->text().trimmed().isEmpty()) {
        seam::warning(this, QStringLiteral("掃描站點不能為空！！！"));
        // A user who may not change the station has the edit disabled, so focus moves there only
        // when it can take input.
        if (ButtonEdit_station5->isEnabled())
            focus_field(ButtonEdit_station5);
        return;
    }
    if (!monitor::check_period(this, date1, date2))
        return;
    childmonitor::Criteria c;
    c.status = Tyw_oper_pod::kind_to_code(ComboBox_type->currentText());
    c.station = ButtonEdit_station5->strcurrstano;
    c.counterpart = counterpart_code();
    // The visible text decides whether the operator counts, but the stored code is what filters; a
    // blank field leaves operator_id at its default.
    if (!ButtonEdit_station6->text().trimmed().isEmpty())
        c.operator_id = ButtonEdit_station6->strcurrstano;
    const childmonitor::Statement s = childmonitor::statement(c);
    ADOQuery->close();
    Tlinkserver_status::open_dated_query(this, ADOQuery, s.sql, date1, date2,
                                         QStringLiteral("無法獲取到清單明細,請重新查詢！！！"), s.values);
}
