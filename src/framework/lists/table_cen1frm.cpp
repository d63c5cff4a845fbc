/*
 * Puts a period panel over two result tabs and passes clicks, searches and timeouts on to the
 * shared parts. The query button stores the period and turns to the first tab; no query is written
 * or opened here. An export takes two steps joined by excel_file: the click stores the chosen path
 * and starts the timer of the tab shown, and the timeout writes that tab's grid to the path.
 */
#include "table_cen1frm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "statformparts.h"


#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

Ttable_cen1Form::Ttable_cen1Form(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cen1Form"));
    setWindowTitle(QStringLiteral("明細分類表"));

    for (TBitBtn* unused : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete})
        unused->hide();

    Panel_search1 = statform::period_panel(Panel1, "Panel_search1", QStringLiteral("查詢"), *this);
    header_layout()->addWidget(Panel_search1);

    PageControl1 = make_control<QTabWidget>(this, "PageControl1");
    results_ = std::make_unique<statform::ResultPages>(this, PageControl1);
    std::tie(TabSheet1, DBEh1, ADOQuery1, StatusBar1, GroupBox1, ComboBox11, BitBtn11) =
        results_->add(QStringLiteral(" 統   計 "), 1, 1, QStringLiteral("DBEh1"), 4).parts();
    std::tie(TabSheet2, DBeh2, ADOQuery2, StatusBar2, GroupBox2, ComboBox21, BitBtn21) =
        results_->add(QStringLiteral(" 明   細 "), 2, 2, QStringLiteral("DBeh2"), 4).parts();
    form_layout()->addWidget(PageControl1, 1);

    Timer1 = make_timer(this, "Timer1", excel_delay_ms);
    Timer2 = make_timer(this, "Timer2", excel_delay_ms);

    for (int i = 0; i < 2; ++i) {
        // The index is captured by value, so each connection keeps its own tab. The field list is
        // read at the moment of the search, so a heir may fill it after this constructor has run.
        connect(results_->at(i).search, &SearchGroup::search_requested, this,
                [this, i] { results_->tab_search(i, i == 0 ? tab1_fields : tab2_fields, false); });
        connect(excel_timer_of(i), &QTimer::timeout, this, [this, i] {
            excel_timer_of(i)->stop();
            export_grid_xls(results_->at(i).grid, excel_file);
        });
    }
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    // The lambda makes a virtual call at the click, so an override in the heir is reached although
    // the connection is made in the base.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

Ttable_cen1Form::~Ttable_cen1Form() = default;

QTimer* Ttable_cen1Form::excel_timer_of(int tab) const
{
    return tab == 0 ? Timer1 : Timer2;
}

void Ttable_cen1Form::FormShow()
{
    TtoolcommonForm::FormShow();
    ADOQuery1_link = ADOQuery2_link = TDataModule1::server_link();
    const QDate today = app_now().date();
    statform::set_period_value(DateTime1, Time1, today, QTime(0, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(23, 59));
    PageControl1->setCurrentIndex(0);
}

bool Ttable_cen1Form::FormShortCut(const QKeyEvent& key)
{
    return TtoolcommonForm::FormShortCut(key) || results_->focus_search(key);
}

void Ttable_cen1Form::BitBtn1Click()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
    PageControl1->setCurrentIndex(0);
}

void Ttable_cen1Form::BitBtn_excelClick()
{
    const int tab = results_->shown();
    // The index test must come first, since at() may not be given -1. A closed or empty query or a
    // cancelled question leaves excel_file as it was and the timer stopped.
    if (tab >= 0 && statform::ask_tab_excel_file(this, results_->at(tab).query, excel_file))
        excel_timer_of(tab)->start();
}
