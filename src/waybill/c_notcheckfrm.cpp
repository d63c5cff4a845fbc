/*
 * Runs the list of unsubmitted waybills: it fits the inherited list window with two station pages,
 * keeps the chosen station, and turns period, station and page into one query whose rows fill the
 * shared list. The station comes in through choose_station, which sets code, name and edit text
 * together. Leaving the edit and searching both compare the text with that name, so the code put
 * into the query belongs to the name on screen. Totals are worked out from the record set after
 * the query, also when it failed.
 */
#include "c_notcheckfrm.h"

#include "bitbtn.h"
#include "check_queries.h"
#include "checklist_columns.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "linkstate.h"
#include "listonly.h"
#include "lookuplaunch.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "serverlink.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

QPointer<Tc_notcheckForm> c_notcheckForm;

Tc_notcheckForm::Tc_notcheckForm(QWidget* parent) : TtablestaticForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);

    Label1->setText(QStringLiteral("運單時間"));
    Label3->setText(QStringLiteral("寄件站點"));
    BitBtn1->setText(QStringLiteral("查詢"));
    for (TBitBtn* b : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print})
        b->hide();

    // The pages choose the stations of the query; the list below serves both.
    PageControl1 = make_control<QTabWidget>(Panel1, "PageControl1");
    // Made without a parent: addTab below hands both pages to the tab widget, which owns them from
    // then on.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("直屬站統計"));
    PageControl1->addTab(TabSheet2, QStringLiteral("代理統計"));
    // The pages themselves stay empty, so the widget is held to the height of its tab bar plus 2
    // pixels.
    PageControl1->setMaximumHeight(PageControl1->tabBar()->sizeHint().height() + 2);
    header_layout()->addWidget(PageControl1);

    checklist::add_status_panels(StatusBar2);
    StatusBar2->show();
    DBEh->set_columns(checklist::unchecked_columns());
    checklist::set_search_radios(radios());

    connect(Edit_station, &TEdit_new::exited, this, [this] { Edit_stationExit(); });
    connect(BitBtn_stano, &QPushButton::clicked, this, [this] { BitBtn_stanoClick(); });
}

Tc_notcheckForm::~Tc_notcheckForm() = default;

void Tc_notcheckForm::FormShow()
{
    TtablestaticForm::FormShow();
    search_fields = checklist::search_fields();
    PageControl1->setCurrentIndex(0);
}

bool Tc_notcheckForm::FormShortCut(const QKeyEvent& key)
{
    if (TtablestaticForm::FormShortCut(key))
        return true;
    // Without the modifier test Alt+F4 would match as well and open the lookup.
    if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::NoModifier && Edit_station->hasFocus()) {
        BitBtn_stanoClick();
        return true;
    }
    return false;
}

void Tc_notcheckForm::choose_station(const QString& code, const QString& name)
{
    stano = code;
    station = name;
    Edit_station->setText(name);
}

void Tc_notcheckForm::BitBtn_stanoClick()
{
    // With two lists open, the choice goes to the one that asked.
    c_notcheckForm = this;
    open_lookup(station_list_kind, station_caller_code, this);
    focus_field(Edit_station);
}

// Accepts an empty text, which drops the stored station, or the name last chosen; other text
// brings a warning and takes the focus back. With code "A1" and name "North" chosen, " North " is
// trimmed and passes, while "A1" is refused, because the comparison is with the name.
void Tc_notcheckForm::Edit_stationExit()
{
    const QString text = Edit_station->text().trimmed();
    if (text != Edit_station->text())
        Edit_station->setText(text);
    if (text.isEmpty()) {
        stano.clear();
        station.clear();
        return;
    }
    if (text == station)
        return;
    seam::warning(this, text_no_station);
    take_focus_back(Edit_station);
}

void Tc_notcheckForm::BitBtn_searchClick()
{
    TtablestaticForm::BitBtn_searchClick();
    // A name typed and not yet left is checked as leaving it would.
    if (!Edit_station->text().trimmed().isEmpty() && Edit_station->text().trimmed() != station) {
        seam::warning(this, text_no_station);
        focus_field(Edit_station);
        return;
    }
    ADOQuery->close();
    // The tab index serves as the page number, so the order of the addTab calls must match the
    // Page enum. An empty edit sends an empty code whatever stano holds, which leaves the choice
    // to the page.
    const check_lists::Query q = check_lists::unchecked_list(
        date1, date2, Edit_station->text().trimmed().isEmpty() ? QString() : stano, PageControl1->currentIndex());
    // Starts out as a link error, so a null ADOQuery_link reaches the failure handling below
    // without a branch of its own.
    DbError error = DbError::link(QStringLiteral("沒有服務器連接"));
    if (ADOQuery_link) {
        error = DbError();
        const QSqlDatabase db = ADOQuery_link->database(&error);
        if (!error.is_error() && ADOQuery->open_query(db, q.sql, q.values, &error)) {
            checklist::show_totals(StatusBar2, check_lists::totals_of(*ADOQuery));
            ADOQuery->first();
            return;
        }
    }
    // A closed set gives zero totals, so the panels do not keep the figures of an earlier query.
    ADOQuery->close();
    checklist::show_totals(StatusBar2, check_lists::totals_of(*ADOQuery));
    if (handle_db_error(this, error.text))
        seam::error(this, text_load_failed);
}
