/*
 * Runs a window of three result tabs, each with its own toolbar button for exporting it.
 * PageControl1Change() is the hub: it enables only the button of the tab shown and starts a load
 * timer for the second or third tab, whose handler here just stops the timer. An export goes from
 * excel_click(), which stores the path in excel_file, through the tab's own timer to
 * excel_timer(), which opens the export dialog. Leaving the station edit checks its text against
 * the station already chosen.
 */
#include "table_cenfrm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "formparts.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"


#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

Ttable_cenForm::Ttable_cenForm(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cenForm"));
    setWindowTitle(QStringLiteral("統分明細表"));

    for (TBitBtn* unused : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print})
        unused->hide();
    BitBtn_excel->setText(QStringLiteral("統計"));
    BitBtn_excel->set_hint(QStringLiteral("統計"));
    BitBtn2 = make_button<TBitBtn>(Panel5, "BitBtn2", QStringLiteral("分類明細"));
    BitBtn3 = make_button<TBitBtn>(Panel5, "BitBtn3", QStringLiteral("全部明細"));
    // The index is taken once and used for both inserts, which go in backwards. With the close
    // button at 5, BitBtn3 takes 5 and moves it to 6; BitBtn2 then takes 5, so the row reads
    // BitBtn2, BitBtn3, close.
    const int close_at = toolbar_layout()->indexOf(BitBtn_close);
    toolbar_layout()->insertWidget(close_at, BitBtn3);
    toolbar_layout()->insertWidget(close_at, BitBtn2);

    Panel_search1 = statform::period_panel(Panel1, "Panel_search1", QStringLiteral("查詢"), *this);
    header_layout()->addWidget(Panel_search1);
    Panel_other = make_control<QFrame>(Panel1, "Panel_other");
    Panel_other->hide();
    header_layout()->addWidget(Panel_other);

    PageControl1 = make_control<QTabWidget>(this, "PageControl1");
    results_ = std::make_unique<statform::ResultPages>(this, PageControl1);
    std::tie(TabSheet1, DBEh1, ADOQuery1, StatusBar1, GroupBox1, ComboBox11, BitBtn11) =
        results_->add(QStringLiteral("  統   計 "), 1, 1, QStringLiteral("DBEh1"), 4).parts();
    std::tie(TabSheet2, DBeh2, ADOQuery2, StatusBar2, GroupBox2, ComboBox21, BitBtn21) =
        results_->add(QStringLiteral("分 類 明 細"), 2, 2, QStringLiteral("DBeh2"), 4).parts();
    std::tie(TabSheet3, DBEh3, ADOQuery3, StatusBar3, GroupBox3, ComboBox31, BitBtn31) =
        results_->add(QStringLiteral("全 部 明 細"), 3, 3, QStringLiteral("DBEh3"), 4).parts();
    form_layout()->addWidget(PageControl1, 1);

    Timer1 = make_timer(this, "Timer1", excel_delay_ms);
    Timer2 = make_timer(this, "Timer2", excel_delay_ms);
    Timer3 = make_timer(this, "Timer3", excel_delay_ms);
    Timer21 = make_timer(this, "Timer21", load_delay_ms);
    Timer31 = make_timer(this, "Timer31", load_delay_ms);

    for (int i = 0; i < 3; ++i) {
        // Tab i is the same index in results_, in search_tab() and in excel_timer_of(), so the
        // tabs must be added in the order of their timers and field lists.
        connect(results_->at(i).search, &SearchGroup::search_requested, this, [this, i] { search_tab(i); });
        connect(excel_timer_of(i), &QTimer::timeout, this, [this, i] { excel_timer(i); });
    }
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { excel_click(0); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { excel_click(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { excel_click(2); });
    connect(Timer21, &QTimer::timeout, this, [this] { Timer21Timer(); });
    connect(Timer31, &QTimer::timeout, this, [this] { Timer31Timer(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Edit_station, &TEdit_new::exited, this, [this] { Edit_stationExit(); });
    // Connected after the tabs are added, so the page change caused by adding the first one is not
    // handled. FormShow() sets the buttons instead.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });
}

Ttable_cenForm::~Ttable_cenForm() = default;

QTimer* Ttable_cenForm::excel_timer_of(int tab) const
{
    return tab == 0 ? Timer1 : tab == 1 ? Timer2 : Timer3;
}

void Ttable_cenForm::FormShow()
{
    TtoolcommonForm::FormShow();
    ADOQuery1_link = ADOQuery2_link = ADOQuery3_link = TDataModule1::server_link();
    const QDate today = app_now().date();
    statform::set_period_value(DateTime1, Time1, today, QTime(0, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(23, 59));
    DateTime1->setFocus(Qt::OtherFocusReason);
    // setCurrentIndex() emits nothing when the index stays the same, so on the first tab the
    // handler is called directly. From another tab the signal calls it; either way it runs once
    // and the buttons match the tab.
    if (PageControl1->currentIndex() == 0)
        PageControl1Change(0);
    else
        PageControl1->setCurrentIndex(0);
}

bool Ttable_cenForm::FormShortCut(const QKeyEvent& key)
{
    return TtoolcommonForm::FormShortCut(key) || results_->focus_search(key);
}

void Ttable_cenForm::BitBtn1Click()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
    // Going back to the first tab also means that the next turn to a detail tab is a real change
    // and starts its load timer again.
    PageControl1->setCurrentIndex(0);
}

void Ttable_cenForm::Timer21Timer()
{
    // Each start of the timer gives one load at most, since it is stopped before anything else is
    // done.
    Timer21->stop();
}

void Ttable_cenForm::Timer31Timer()
{
    Timer31->stop();
}

// Accepts an empty text or exactly the name held in station, after trimming. With station "A", " A
// " becomes "A" and passes, while "B" or "a" brings the warning and puts the focus back. Nothing
// is looked up here, so whoever chooses a station must set station to the same trimmed text that
// the edit shows.
void Ttable_cenForm::Edit_stationExit()
{
    const QString text = Edit_station->text().trimmed();
    Edit_station->setText(text);
    if (text.isEmpty()) {
        // Both go: a name typed back later must not pass for the old choice
        // while the filter is gone.
        stano.clear();
        station.clear();
        return;
    }
    if (text == station)
        return;
    seam::warning(this, QStringLiteral("不存在！！！"));
    Edit_station->setFocus(Qt::OtherFocusReason);
}

void Ttable_cenForm::PageControl1Change(int index)
{
    BitBtn_excel->setEnabled(index == 0);
    BitBtn2->setEnabled(index == 1);
    BitBtn3->setEnabled(index == 2);
    // The start is delayed by the timer and repeated on each visit; a second visit before the
    // timeout begins the wait again instead of adding a load.
    if (index == 1)
        Timer21->start();
    else if (index == 2)
        Timer31->start();
}

void Ttable_cenForm::search_tab(int tab)
{
    const QStringList& fields = tab == 0 ? tab1_fields : tab == 1 ? tab2_fields : tab3_fields;
    // The last argument asks for sorting as well, unlike the same search in the two-tab period
    // window.
    results_->tab_search(tab, fields, true);
}

void Ttable_cenForm::excel_click(int tab)
{
    // The tab comes from the button, not from shown(); the two agree because only the button of
    // the tab shown is enabled.
    if (statform::ask_tab_excel_file(this, results_->at(tab).query, excel_file))
        excel_timer_of(tab)->start();
}

void Ttable_cenForm::excel_timer(int tab)
{
    excel_timer_of(tab)->stop();
    // The path is read now, not at the click, so excel_file must stay unchanged until the timeout.
    auto* dialog = new Texcel_importdialog(results_->at(tab).grid, excel_file, this);
    seam::run_dialog(dialog);
    // The form is the dialog's parent and would keep it until the window is destroyed, so each
    // export releases its own. The deletion waits for the event loop, after this handler has
    // returned.
    dialog->deleteLater();
}
