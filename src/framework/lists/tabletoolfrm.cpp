/*
 * Extends the toolbar window into a list window: extra toolbar buttons and a record count, the
 * grid between thin panels, and a search bar under it. The base constructor has already made the
 * toolbar and header, so this one only inserts into their layouts. FormShow() fetches the server
 * link after the base has run, and the button handlers are virtual where heirs may replace them.
 */
#include "tabletoolfrm.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formparts.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "recordsettools.h"
#include "searchgroup.h"


#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a bar 3 pixels thick: the width is fixed for a vertical one, the height for a horizontal
// one, and the layout stretches the other side.
QFrame* framing_panel(QWidget* parent, const char* name, bool vertical)
{
    auto* panel = make_control<QFrame>(parent, name);
    if (vertical)
        panel->setFixedWidth(3);
    else
        panel->setFixedHeight(3);
    return panel;
}

}  // namespace

TtabletoolForm::TtabletoolForm(QWidget* parent) : TtoolcommonForm(parent), ListParts(this)
{
    setObjectName(QStringLiteral("tabletoolForm"));
    setWindowTitle(QStringLiteral("具有輸入和查詢功能的FORM"));

    // Toolbar additions: 選擇 and 刷新 before EXCEL, the count after the
    // buttons.
    BitBtn_select = make_button<TBitBtn>(Panel5, "BitBtn_select", QStringLiteral("選擇"));
    BitBtn_select->hide();
    BitBtn_refresh = make_button<TBitBtn>(Panel5, "BitBtn_refresh", QStringLiteral("刷新"));
    BitBtn_refresh->hide();
    // Both buttons go in at the same index, so the later one ends up first. With EXCEL at 5, 刷新
    // takes 5, then 選擇 takes 5 and pushes 刷新 to 6 and EXCEL to 7.
    const int excel_at = toolbar_layout()->indexOf(BitBtn_excel);
    toolbar_layout()->insertWidget(excel_at, BitBtn_refresh);
    toolbar_layout()->insertWidget(excel_at, BitBtn_select);
    make_count_labels(Panel5, toolbar_layout());
    Label_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The grid between the framing panels.
    QHBoxLayout* middle = tight_row();
    Panel4 = framing_panel(this, "Panel4", true);
    Panel7 = framing_panel(this, "Panel7", true);
    make_list(this);
    middle->addWidget(Panel4);
    middle->addWidget(DBEh, 1);
    middle->addWidget(Panel7);
    form_layout()->addLayout(middle, 1);

    Panel2 = make_search_bar(this, "Panel2", radio_count);
    // Takes the addresses of the members, in the order of the radio numbers, so that Radio_1 to
    // Radio_7 can be used directly.
    GroupBox1->hand_radios_to({&Radio_1, &Radio_2, &Radio_3, &Radio_4, &Radio_5, &Radio_6, &Radio_7});
    ComboBox_search->setMinimumWidth(160);
    form_layout()->addWidget(Panel2);
    Panel6 = framing_panel(this, "Panel6", false);
    form_layout()->addWidget(Panel6);

    connect(BitBtn_delete, &QPushButton::clicked, this, [this] { BitBtn_deleteClick(); });
    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn_select, &QPushButton::clicked, this, [this] { BitBtn_selectClick(); });

    Timer_excel = make_timer(this, "Timer_excel", 500);
}

TtabletoolForm::~TtabletoolForm() = default;

void TtabletoolForm::FormShow()
{
    TtoolcommonForm::FormShow();
    ADOQuery_link = TDataModule1::server_link();
}

bool TtabletoolForm::FormShortCut(const QKeyEvent& key)
{
    // The base goes first; when it handles the key, the search box is not tried.
    return TtoolcommonForm::FormShortCut(key) || f3_to_search_box(key, Panel2->isVisibleTo(this));
}

void TtabletoolForm::BitBtn_deleteClick()
{
    // On a closed or empty list the press does nothing, and no question is asked.
    if (ADOQuery->is_active() && !ADOQuery->is_empty())
        confirm_delete_row(ADOQuery, this);
}
