#include "tabletoolfrm.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "excel_setformatdlg.h"
#include "field_dlg.h"
#include "gridcolumns.h"
#include "gridsearch.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"


#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool has_rows(const DataGrid* grid)
{
    const RecordSet* rs = grid ? grid->record_set() : nullptr;
    return rs && rs->is_active() && !rs->is_empty();
}

QFrame* framing_panel(QWidget* parent, const char* name, bool vertical)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    if (vertical)
        panel->setFixedWidth(3);
    else
        panel->setFixedHeight(3);
    return panel;
}

}  // namespace

void run_excel_format_dialog(DataGrid* grid, const QString& caption, QWidget* owner)
{
    if (!has_rows(grid))
        return;
    auto* dialog = new Texcel_setformatdialog(grid, caption, owner);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

void run_field_dialog(DataGrid* grid, const QString& caption, QWidget* owner)
{
    if (!grid)
        return;
    auto* dialog = new Tfield_dialog(grid, caption, owner);
    seam::run_dialog(dialog);
    dialog->deleteLater();
}

TtabletoolForm::TtabletoolForm(QWidget* parent) : TtoolcommonForm(parent)
{
    setObjectName(QStringLiteral("tabletoolForm"));
    setWindowTitle(QStringLiteral("具有輸入和查詢功能的FORM"));

    // Toolbar additions: 選擇 and 刷新 before EXCEL, the count after the
    // buttons.
    BitBtn_select = new TBitBtn(QStringLiteral("選擇"), Panel5);
    BitBtn_select->setObjectName(QStringLiteral("BitBtn_select"));
    BitBtn_select->hide();
    BitBtn_refresh = new TBitBtn(QStringLiteral("刷新"), Panel5);
    BitBtn_refresh->setObjectName(QStringLiteral("BitBtn_refresh"));
    BitBtn_refresh->hide();
    const int excel_at = toolbar_layout()->indexOf(BitBtn_excel);
    toolbar_layout()->insertWidget(excel_at, BitBtn_refresh);
    toolbar_layout()->insertWidget(excel_at, BitBtn_select);
    Label106 = new QLabel(QStringLiteral("共          筆數據"), Panel5);
    Label106->setObjectName(QStringLiteral("Label106"));
    Label106->hide();
    Label_count = new QLabel(QStringLiteral("0"), Panel5);
    Label_count->setObjectName(QStringLiteral("Label_count"));
    Label_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label_count->font();
    bold.setBold(true);
    Label_count->setFont(bold);
    QPalette red = Label_count->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_count->setPalette(red);
    Label_count->hide();
    toolbar_layout()->addWidget(Label106);
    toolbar_layout()->addWidget(Label_count);

    ADOQuery = new RecordSet(this);
    ADOQuery->setObjectName(QStringLiteral("ADOQuery"));

    // The grid between the framing panels.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Panel4 = framing_panel(this, "Panel4", true);
    Panel7 = framing_panel(this, "Panel7", true);
    DBEh = new DataGrid(this);
    DBEh->setObjectName(QStringLiteral("DBEh"));
    DBEh->set_record_set(ADOQuery);
    connect(DBEh, &DataGrid::title_clicked, this, [this](int column) { DBEhTitleClick(column); });
    middle->addWidget(Panel4);
    middle->addWidget(DBEh, 1);
    middle->addWidget(Panel7);
    form_layout()->addLayout(middle, 1);

    // The search bar.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 2, 4, 2);
    GroupBox1 = new QGroupBox(QStringLiteral("查詢"), Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    bar->addWidget(GroupBox1, 1);
    auto* group = new QHBoxLayout(GroupBox1);
    group->setContentsMargins(6, 2, 6, 2);
    QRadioButton** radio_members[radio_count] = {&Radio_1, &Radio_2, &Radio_3, &Radio_4,
                                                  &Radio_5, &Radio_6, &Radio_7};
    for (int i = 0; i < radio_count; ++i) {
        auto* radio = new QRadioButton(QStringLiteral("Radio_%1").arg(i + 1), GroupBox1);
        radio->setObjectName(QStringLiteral("Radio_%1").arg(i + 1));
        connect(radio, &QRadioButton::clicked, this, &TtabletoolForm::Radio_1Click);
        group->addWidget(radio);
        *radio_members[i] = radio;
    }
    Radio_1->setChecked(true);
    ComboBox_search = new QComboBox(GroupBox1);
    ComboBox_search->setObjectName(QStringLiteral("ComboBox_search"));
    ComboBox_search->setEditable(true);
    // The history is kept by the search, not by Enter.
    ComboBox_search->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_search->setMinimumWidth(160);
    ComboBox_search->installEventFilter(this);
    ComboBox_search->lineEdit()->installEventFilter(this);
    group->addWidget(ComboBox_search, 1);
    BitBtn_search = new TBitBtn(QStringLiteral("查詢"), GroupBox1);
    BitBtn_search->setObjectName(QStringLiteral("BitBtn_search"));
    connect(BitBtn_search, &QPushButton::clicked, this, [this] { BitBtn_searchClick(); });
    group->addWidget(BitBtn_search);
    form_layout()->addWidget(Panel2);
    Panel6 = framing_panel(this, "Panel6", false);
    form_layout()->addWidget(Panel6);

    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { BitBtn_deleteClick(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn_select, &QPushButton::clicked, this, [this] { BitBtn_selectClick(); });

    Timer_excel = new QTimer(this);
    Timer_excel->setObjectName(QStringLiteral("Timer_excel"));
    Timer_excel->setInterval(500);
    Timer_excel->setSingleShot(true);
}

TtabletoolForm::~TtabletoolForm() = default;

QList<QRadioButton*> TtabletoolForm::radios() const
{
    return {Radio_1, Radio_2, Radio_3, Radio_4, Radio_5, Radio_6, Radio_7};
}

QString TtabletoolForm::search_field() const
{
    return grid_search::search_field(radios(), search_fields);
}

bool TtabletoolForm::not_in_history(const QString& text, const QComboBox* combo)
{
    return grid_search::not_in_history(text, combo);
}

bool TtabletoolForm::find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field)
{
    return grid_search::history_search(combo, grid, field);
}

void TtabletoolForm::FormShow()
{
    TtoolcommonForm::FormShow();
    TDataModule1* module = TDataModule1::instance();
    ADOQuery_link = module ? &module->ADOConnection : nullptr;
}

bool TtabletoolForm::FormShortCut(const QKeyEvent& key)
{
    if (TtoolcommonForm::FormShortCut(key))
        return true;
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && Panel2->isVisibleTo(this)
        && ComboBox_search->isEnabled()) {
        ComboBox_search->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return false;
}

void TtabletoolForm::BitBtn_searchClick()
{
    find_in_grid(ComboBox_search, DBEh, search_field());
}

void TtabletoolForm::Radio_1Click()
{
    ComboBox_search->setFocus(Qt::OtherFocusReason);
}

void TtabletoolForm::DBEhTitleClick(int column)
{
    if (DBEh->record_set() && DBEh->record_set()->is_active())
        toggle_column_sort(DBEh, column);
}

void TtabletoolForm::BitBtn_deleteClick()
{
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        confirm_delete_row(ADOQuery, this);
}

void TtabletoolForm::BitBtn_excelClick()
{
    run_excel_format_dialog(DBEh, windowTitle(), this);
}

void TtabletoolForm::BitBtn_selectClick()
{
    run_field_dialog(DBEh, windowTitle(), this);
}

bool TtabletoolForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ComboBox_search || watched == ComboBox_search->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            BitBtn_searchClick();
            return true;
        }
    }
    return TtoolcommonForm::eventFilter(watched, event);
}
