#include "tabletooldlg.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "recordset.h"
#include "tabletoolfrm.h"


#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TtabletoolDialog::TtabletoolDialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("tabletoolDialog"));
    setWindowTitle(QStringLiteral("具有輸入和查詢功能的DIALOG"));

    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);

    // The toolbar.
    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* toolbar = new QHBoxLayout(Panel4);
    toolbar->setContentsMargins(4, 3, 4, 3);
    toolbar->setSpacing(2);
    const auto button = [this, toolbar](const char* name, const QString& caption, bool shown) {
        auto* b = new TBitBtn(caption, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        b->setVisible(shown);
        toolbar->addWidget(b);
        return b;
    };
    BitBtn_add = button("BitBtn_add", QStringLiteral("新增"), true);
    BitBtn_save = button("BitBtn_save", QStringLiteral("保存"), false);
    BitBtn_edit = button("BitBtn_edit", QStringLiteral("修改"), true);
    BitBtn_delete = button("BitBtn_delete", QStringLiteral("刪除"), true);
    BitBtn_print = button("BitBtn_print", QStringLiteral("打印"), false);
    BitBtn_select = button("BitBtn_select", QStringLiteral("選擇"), false);
    BitBtn_refresh = button("BitBtn_refresh", QStringLiteral("刷新"), true);
    BitBtn_excel = button("BitBtn_excel", QStringLiteral("EXCEL"), true);
    BitBtn_close = button("BitBtn_close", QStringLiteral("關閉"), true);
    toolbar->addStretch(1);
    Label106 = new QLabel(QStringLiteral("共          筆數據"), Panel4);
    Label106->setObjectName(QStringLiteral("Label106"));
    Label106->hide();
    Label_count = new QLabel(QStringLiteral("0"), Panel4);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    QFont bold = Label_count->font();
    bold.setBold(true);
    Label_count->setFont(bold);
    QPalette red = Label_count->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_count->setPalette(red);
    Label_count->hide();
    toolbar->addWidget(Label106);
    toolbar->addWidget(Label_count);
    client->addWidget(Panel4);

    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));
    DBEh = new DataGrid(Panel1);
    DBEh->setObjectName(QStringLiteral("DBEh"));
    DBEh->set_record_set(ADOQuery);
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) { DBEhTitleClick(column); });
    client->addWidget(DBEh, 1);

    // The search bar.
    Panel7 = new QFrame(Panel1);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* bar = new QHBoxLayout(Panel7);
    bar->setContentsMargins(4, 2, 4, 2);
    GroupBox1 = new QGroupBox(QStringLiteral("查詢"), Panel7);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    bar->addWidget(GroupBox1, 1);
    auto* group = new QHBoxLayout(GroupBox1);
    group->setContentsMargins(6, 2, 6, 2);
    QRadioButton** radio_members[radio_count] = {&Radio_1, &Radio_2, &Radio_3, &Radio_4};
    for (int i = 0; i < radio_count; ++i) {
        auto* radio = new QRadioButton(QStringLiteral("Radio_%1").arg(i + 1), GroupBox1);
        radio->setObjectName(QStringLiteral("Radio_%1").arg(i + 1));
        connect(radio, &QRadioButton::clicked, this, &TtabletoolDialog::Radio_1Click);
        group->addWidget(radio);
        *radio_members[i] = radio;
    }
    Radio_1->setChecked(true);
    ComboBox_search = new QComboBox(GroupBox1);
    ComboBox_search->setObjectName(QStringLiteral("ComboBox_search"));
    ComboBox_search->setEditable(true);
    ComboBox_search->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_search->setMinimumWidth(140);
    ComboBox_search->installEventFilter(this);
    ComboBox_search->lineEdit()->installEventFilter(this);
    group->addWidget(ComboBox_search, 1);
    BitBtn_search = new TBitBtn(QStringLiteral("查詢"), GroupBox1);
    BitBtn_search->setObjectName(QStringLiteral("BitBtn_search"));
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    group->addWidget(BitBtn_search);
    client->addWidget(Panel7);

    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn_select, &QPushButton::clicked, this, [this] { BitBtn_selectClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, &TtabletoolDialog::BitBtn_closeClick);

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    Timer_excel->setInterval(500);
    Timer_excel->setSingleShot(true);
}

TtabletoolDialog::~TtabletoolDialog() = default;

QList<QRadioButton*> TtabletoolDialog::radios() const
{
    return {Radio_1, Radio_2, Radio_3, Radio_4};
}

QString TtabletoolDialog::search_field() const
{
    return grid_search::search_field(radios(), search_fields);
}

bool TtabletoolDialog::not_in_history(const QString& text, const QComboBox* combo)
{
    return grid_search::not_in_history(text, combo);
}

bool TtabletoolDialog::find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field)
{
    return grid_search::history_search(combo, grid, field);
}

void TtabletoolDialog::FormShow()
{
    TdialogForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ADOQuery_link = module ? &module->ADOConnection : nullptr;
}

bool TtabletoolDialog::FormShortCut(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && Panel7->isVisibleTo(this)
        && Panel7->maximumHeight() > 0 && ComboBox_search->isEnabled()) {
        ComboBox_search->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return false;
}

void TtabletoolDialog::BitBtn_searchClick()
{
    find_in_grid(ComboBox_search, DBEh, search_field());
}

void TtabletoolDialog::Radio_1Click()
{
    ComboBox_search->setFocus(Qt::OtherFocusReason);
}

void TtabletoolDialog::DBEhTitleClick(int column)
{
    if (DBEh->record_set() && DBEh->record_set()->is_active())
        toggle_column_sort(DBEh, column);
}

void TtabletoolDialog::BitBtn_excelClick()
{
    run_excel_format_dialog(DBEh, windowTitle(), this);
}

void TtabletoolDialog::BitBtn_selectClick()
{
    run_field_dialog(DBEh, windowTitle(), this);
}

void TtabletoolDialog::BitBtn_closeClick()
{
    BitBtn1Click();
}

bool TtabletoolDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && FormShortCut(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return TdialogForm::event(event);
}

bool TtabletoolDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ComboBox_search || watched == ComboBox_search->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            BitBtn_searchClick();
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}
