#include "table_cenfrm.h"
#include "appclock.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "datetimepicker_new.h"
#include "edit_new.h"
#include "excel_importdlg.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "recordset.h"
#include "seam.h"
#include "statformparts.h"


#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QTimer* one_shot(QObject* owner, const char* name, int ms)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(ms);
    timer->setSingleShot(true);
    return timer;
}

}  // namespace

Ttable_cenForm::Ttable_cenForm(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("table_cenForm"));
    setWindowTitle(QStringLiteral("統分明細表"));

    for (TBitBtn* unused : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete, BitBtn_print})
        unused->hide();
    BitBtn_excel->setText(QStringLiteral("統計"));
    BitBtn_excel->set_hint(QStringLiteral("統計"));
    BitBtn2 = new TBitBtn(QStringLiteral("分類明細"), Panel5);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new TBitBtn(QStringLiteral("全部明細"), Panel5);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    const int close_at = toolbar_layout()->indexOf(BitBtn_close);
    toolbar_layout()->insertWidget(close_at, BitBtn3);
    toolbar_layout()->insertWidget(close_at, BitBtn2);

    auto* header = new QVBoxLayout(Panel1);
    header->setContentsMargins(0, 0, 0, 0);
    const statform::PeriodPanel p =
        statform::period_panel(Panel1, QStringLiteral("Panel_search1"), QStringLiteral("查詢"));
    Panel_search1 = p.panel;
    DateTime1 = p.DateTime1;
    Time1 = p.Time1;
    DateTime2 = p.DateTime2;
    time2 = p.time2;
    Edit_station = p.Edit_station;
    BitBtn_stano = p.BitBtn_stano;
    BitBtn1 = p.BitBtn1;
    header->addWidget(Panel_search1);
    Panel_other = new QFrame(Panel1);
    Panel_other->setObjectName(QStringLiteral("Panel_other"));
    Panel_other->hide();
    header->addWidget(Panel_other);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const statform::ResultTab t1 = statform::result_tab(
        this, PageControl1, QStringLiteral("  統   計 "), statform::numbered_tab_names(1, 1, QStringLiteral("DBEh1")), 4);
    const statform::ResultTab t2 = statform::result_tab(
        this, PageControl1, QStringLiteral("分 類 明 細"), statform::numbered_tab_names(2, 2, QStringLiteral("DBeh2")), 4);
    const statform::ResultTab t3 = statform::result_tab(
        this, PageControl1, QStringLiteral("全 部 明 細"), statform::numbered_tab_names(3, 3, QStringLiteral("DBEh3")), 4);
    TabSheet1 = t1.page;
    DBEh1 = t1.grid;
    ADOQuery1 = t1.query;
    StatusBar1 = t1.status;
    GroupBox1 = t1.search;
    ComboBox11 = t1.search->combo;
    BitBtn11 = t1.search->button;
    TabSheet2 = t2.page;
    DBeh2 = t2.grid;
    ADOQuery2 = t2.query;
    StatusBar2 = t2.status;
    GroupBox2 = t2.search;
    ComboBox21 = t2.search->combo;
    BitBtn21 = t2.search->button;
    TabSheet3 = t3.page;
    DBEh3 = t3.grid;
    ADOQuery3 = t3.query;
    StatusBar3 = t3.status;
    GroupBox3 = t3.search;
    ComboBox31 = t3.search->combo;
    BitBtn31 = t3.search->button;
    form_layout()->addWidget(PageControl1, 1);

    Timer1 = one_shot(this, "Timer1", excel_delay_ms);
    Timer2 = one_shot(this, "Timer2", excel_delay_ms);
    Timer3 = one_shot(this, "Timer3", excel_delay_ms);
    Timer21 = one_shot(this, "Timer21", load_delay_ms);
    Timer31 = one_shot(this, "Timer31", load_delay_ms);

    for (int i = 0; i < 3; ++i) {
        connect(group_of(i), &statform::SearchGroup::search_requested, this, [this, i] { search_tab(i); });
        connect(grid_of(i), &DataGrid::title_clicked, this, [this, i](int column) { toggle_column_sort(grid_of(i), column); });
        connect(excel_timer_of(i), &QTimer::timeout, this, [this, i] { excel_timer(i); });
    }
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { excel_click(0); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { excel_click(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { excel_click(2); });
    connect(Timer21, &QTimer::timeout, this, [this] { Timer21Timer(); });
    connect(Timer31, &QTimer::timeout, this, [this] { Timer31Timer(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Edit_station, &TEdit_new::exited, this, [this] { Edit_stationExit(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });
}

Ttable_cenForm::~Ttable_cenForm() = default;

DataGrid* Ttable_cenForm::grid_of(int tab) const
{
    return tab == 0 ? DBEh1 : tab == 1 ? DBeh2 : DBEh3;
}

RecordSet* Ttable_cenForm::query_of(int tab) const
{
    return tab == 0 ? ADOQuery1 : tab == 1 ? ADOQuery2 : ADOQuery3;
}

statform::SearchGroup* Ttable_cenForm::group_of(int tab) const
{
    return tab == 0 ? GroupBox1 : tab == 1 ? GroupBox2 : GroupBox3;
}

const QStringList& Ttable_cenForm::fields_of(int tab) const
{
    return tab == 0 ? tab1_fields : tab == 1 ? tab2_fields : tab3_fields;
}

QTimer* Ttable_cenForm::excel_timer_of(int tab) const
{
    return tab == 0 ? Timer1 : tab == 1 ? Timer2 : Timer3;
}

QString Ttable_cenForm::tab1_search_field(const QStringList& fields) const
{
    return GroupBox1->field(fields);
}

QString Ttable_cenForm::tab2_search_field(const QStringList& fields) const
{
    return GroupBox2->field(fields);
}

QString Ttable_cenForm::tab3_search_field(const QStringList& fields) const
{
    return GroupBox3->field(fields);
}

void Ttable_cenForm::DateTime1KeyPress(QWidget* field)
{
    statform::enter_moves_on(field);
}

void Ttable_cenForm::FormShow()
{
    TtoolcommonForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ServerLink* link = module ? &module->ADOConnection : nullptr;
    ADOQuery1_link = link;
    ADOQuery2_link = link;
    ADOQuery3_link = link;
    const QDate today = app_now().date();
    statform::set_period_value(DateTime1, Time1, today, QTime(0, 0));
    statform::set_period_value(DateTime2, time2, today, QTime(23, 59));
    DateTime1->setFocus(Qt::OtherFocusReason);
    if (PageControl1->currentIndex() == 0)
        PageControl1Change(0);
    else
        PageControl1->setCurrentIndex(0);
}

bool Ttable_cenForm::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.key() != Qt::Key_F3 || key.modifiers() != Qt::NoModifier)
        return false;
    const int shown = PageControl1->currentIndex();
    return shown >= 0 && group_of(shown)->focus_box(this);
}

void Ttable_cenForm::BitBtn1Click()
{
    date1 = statform::period_value(DateTime1, Time1);
    date2 = statform::period_value(DateTime2, time2);
    PageControl1->setCurrentIndex(0);
}

void Ttable_cenForm::Timer21Timer()
{
    Timer21->stop();
}

void Ttable_cenForm::Timer31Timer()
{
    Timer31->stop();
}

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
    if (index == 1)
        Timer21->start();
    else if (index == 2)
        Timer31->start();
}

void Ttable_cenForm::search_tab(int tab)
{
    const statform::SearchGroup* group = group_of(tab);
    grid_search::tab_search(group->combo, grid_of(tab), query_of(tab), group->field(fields_of(tab)), true);
}

void Ttable_cenForm::excel_click(int tab)
{
    const RecordSet* query = query_of(tab);
    if (!query->is_active() || query->is_empty())
        return;
    const QString file = statform::ask_excel_file(this);
    if (file.isEmpty())
        return;
    excel_file = file;
    excel_timer_of(tab)->start();
}

void Ttable_cenForm::excel_timer(int tab)
{
    excel_timer_of(tab)->stop();
    auto* dialog = new Texcel_importdialog(grid_of(tab), excel_file, this);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}
