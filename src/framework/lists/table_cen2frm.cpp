/*
 * Joins a panel of query pages and two result tabs with footer rows in a vertical splitter, and
 * passes button, search and timer events on to them. Turning to the second result tab starts
 * Timer22, and its timeout closes the detail query so that it can be loaded afresh. The query
 * button turns back to the first tab, which makes the next visit to the details start that timer
 * again. The search fields and both links are read or set after construction, so the constructor
 * needs no data.
 */
#include "table_cen2frm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "comboboxlist.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "formparts.h"
#include "namedcontrol.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "statformparts.h"


#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

Ttable_cen2Form::Ttable_cen2Form(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cen2Form"));

    BitBtn_save->hide();

    // The query panel: the period page with the stations and the type, the
    // page of numbers.
    Panel8 = make_control<QFrame>(nullptr, "Panel8");
    // This call fills the inherited WaybillFields, so TabSheet1 exists only from here on. The
    // station and type fields must be added between it and finish_waybill_pages(), or they would
    // come after the second page and the button in the tab order.
    QGridLayout* grid = statform::waybill_pages(Panel8, *this);
    grid->addWidget(make_control<QLabel>(TabSheet1, "Label3", QStringLiteral("站    點")), 0, 3);
    ButtonEdit_station1 = make_control<TButtonEdit>(TabSheet1, "ButtonEdit_station1");
    ButtonEdit_station2 = make_control<TButtonEdit>(TabSheet1, "ButtonEdit_station2");
    grid->addWidget(ButtonEdit_station1, 0, 4);
    grid->addWidget(ButtonEdit_station2, 0, 5);
    grid->addWidget(make_control<QLabel>(TabSheet1, "Label4", QStringLiteral("其    他")), 1, 3);
    grid->addWidget(make_control<QLabel>(TabSheet1, "Label5", QStringLiteral("類    型")), 1, 4);
    Combobox_type1 = make_control<TComboboxlist>(TabSheet1, "Combobox_type1");
    grid->addWidget(Combobox_type1, 1, 5);
    // The empty seventh column takes the spare width, which keeps the fields together at the left
    // when the window grows.
    grid->setColumnStretch(6, 1);
    statform::finish_waybill_pages(Panel8, *this);

    // The results, each grid with its footer row right under it.
    PageControl2 = make_control<QTabWidget>(nullptr, "PageControl2");
    results_ = std::make_unique<statform::ResultPages>(this, PageControl2);
    // The members must stand in the order in which parts() returns them: page, grid, query, status
    // bar, search group, its box and its button.
    std::tie(TabSheet3, DBEh1, ADOQuery1, StatusBar1, GroupBox1, ComboBox11, BitBtn11) =
        results_->add(QStringLiteral(" 統   計 "), 3, 1, QStringLiteral("DBEh1"), status_panels).parts();
    std::tie(TabSheet4, DBeh2, ADOQuery2, StatusBar2, GroupBox2, ComboBox21, BitBtn21) =
        results_->add(QStringLiteral(" 明   細 "), 4, 2, QStringLiteral("DBeh2"), status_panels).parts();
    DBEh1_footer = make_control<statform::GridFooter>(TabSheet3, "DBEh1_footer", DBEh1);
    // Index 1 is the place right after the page's first item, the grid. The cast is unchecked and
    // relies on result_tab() giving the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(TabSheet3->layout())->insertWidget(1, DBEh1_footer);
    DBeh2_footer = make_control<statform::GridFooter>(TabSheet4, "DBeh2_footer", DBeh2);
    static_cast<QVBoxLayout*>(TabSheet4->layout())->insertWidget(1, DBeh2_footer);

    Splitter1 = make_control<QSplitter>(this, "Splitter1", Qt::Vertical);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(Panel8);
    Splitter1->addWidget(PageControl2);
    // Only the results have a stretch factor, so extra height goes to them and the query panel
    // keeps its own.
    Splitter1->setStretchFactor(1, 1);
    form_layout()->addWidget(Splitter1, 1);

    Timer22 = make_timer(this, "Timer22", detail_delay_ms);

    for (int i = 0; i < 2; ++i) {
        const statform::ResultTab& tab = results_->at(i);
        // The capture copies the ResultTab, a handful of pointers, so the lambda does not depend
        // on the reference into the list of tabs.
        connect(tab.search, &SearchGroup::search_requested, this, [this, tab, i] {
            find_in_grid(tab.search->combo, tab.grid, search_field(i, i == 0 ? tab1_fields : tab2_fields));
        });
    }
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(Timer22, &QTimer::timeout, this, [this] { Timer22Timer(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        // Starting a running timer begins its 300 ms again: shown at 0 ms and once more at 200 ms,
        // the tab gives one timeout at 500 ms, not two.
        if (index == 1)
            Timer22->start();
    });
}

Ttable_cen2Form::~Ttable_cen2Form() = default;

QString Ttable_cen2Form::search_field(int tab, const QStringList& fields) const
{
    // Other indexes, such as the -1 of shown(), give an empty string here because at() must not be
    // called with them.
    return tab == 0 || tab == 1 ? results_->at(tab).search->field(fields) : QString();
}

void Ttable_cen2Form::FormShow()
{
    TtoolcommonForm::FormShow();
    ADOQuery1_link = ADOQuery2_link = TDataModule1::server_link();
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today, QTime(0, 0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59, 59));
    // isVisibleTo() ignores whether the form itself is on the screen yet, so the test also works
    // while it is being shown. The first query page was chosen above; on a hidden page the picker
    // would fail it.
    if (DateTime_11->isVisibleTo(this) && DateTime_11->isEnabled())
        DateTime_11->setFocus(Qt::OtherFocusReason);
}

bool Ttable_cen2Form::FormShortCut(const QKeyEvent& key)
{
    // The base is asked first, and a key it takes never reaches the search box.
    return TtoolcommonForm::FormShortCut(key) || results_->focus_search(key);
}

void Ttable_cen2Form::BitBtn3Click()
{
    PageControl2->setCurrentIndex(0);
}

void Ttable_cen2Form::Timer22Timer()
{
    Timer22->stop();
    ADOQuery2->close();
}

void Ttable_cen2Form::BitBtn_excelClick()
{
    const int shown = results_->shown();
    // Without a result tab shown the index is -1 and nothing opens. The caption is read at the
    // click, so a title the heir sets later is the one used.
    if (shown >= 0)
        run_excel_format_dialog(results_->at(shown).grid, windowTitle(), this);
}
