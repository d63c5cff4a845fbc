#include "tablemanifrm.h"

#include "appclock.h"
#include "bitbtn.h"
#include "datetimepicker_new.h"
#include "statformparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

Ttablemaniform::Ttablemaniform(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(QStringLiteral("tablemaniform"));

    auto* header = new QVBoxLayout(Panel1);
    header->setContentsMargins(0, 0, 0, 0);
    Panel8 = new QFrame(Panel1);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    header->addWidget(Panel8);
    auto* row = new QHBoxLayout(Panel8);
    row->setContentsMargins(6, 4, 6, 4);

    PageControl1 = new QTabWidget(Panel8);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* period = new QGridLayout(TabSheet1);
    Label1 = new QLabel(QStringLiteral("起始時間"), TabSheet1);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTime_11 = statform::date_picker(TabSheet1, QStringLiteral("DateTime_11"));
    time_11 = statform::time_picker(TabSheet1, QStringLiteral("time_11"));
    Label2 = new QLabel(QStringLiteral("終止時間"), TabSheet1);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTime_22 = statform::date_picker(TabSheet1, QStringLiteral("DateTime_22"));
    time_22 = statform::time_picker(TabSheet1, QStringLiteral("time_22"));
    period->addWidget(Label1, 0, 0);
    period->addWidget(DateTime_11, 0, 1);
    period->addWidget(time_11, 0, 2);
    period->addWidget(Label2, 1, 0);
    period->addWidget(DateTime_22, 1, 1);
    period->addWidget(time_22, 1, 2);
    period->setColumnStretch(3, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("按運單時間查詢"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* numbers = new QVBoxLayout(TabSheet2);
    Memo = new QPlainTextEdit(TabSheet2);
    Memo->setObjectName(QStringLiteral("Memo"));
    numbers->addWidget(Memo);
    PageControl1->addTab(TabSheet2, QStringLiteral("按運單號碼查詢"));
    row->addWidget(PageControl1, 1);

    BitBtn3 = new TBitBtn(QStringLiteral("查詢"), Panel8);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    row->addWidget(BitBtn3, 0, Qt::AlignBottom);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    for (QWidget* field : {static_cast<QWidget*>(DateTime_11), static_cast<QWidget*>(time_11),
                           static_cast<QWidget*>(DateTime_22), static_cast<QWidget*>(time_22)})
        DateTime_11KeyPress(field);

    StatusBar1 = statform::status_bar(this, QStringLiteral("StatusBar1"), status_panels, 70);
    form_layout()->addWidget(StatusBar1);
}

Ttablemaniform::~Ttablemaniform() = default;

void Ttablemaniform::DateTime_11KeyPress(QWidget* field)
{
    statform::enter_moves_on(field);
}

void Ttablemaniform::FormShow()
{
    TtabletoolForm::FormShow();
    const QDate today = app_now().date();
    statform::set_period_value(DateTime_11, time_11, today, QTime(0, 0, 0));
    statform::set_period_value(DateTime_22, time_22, today, QTime(23, 59, 59));
}

void Ttablemaniform::BitBtn3Click()
{
    date1 = statform::period_value(DateTime_11, time_11);
    date2 = statform::period_value(DateTime_22, time_22);
}
