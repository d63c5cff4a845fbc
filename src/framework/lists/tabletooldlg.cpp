/*
 * Lays out the list dialog from top to bottom as toolbar, grid and search bar, using the shared
 * parts of ListParts for the last two. The constructor makes and wires the controls, FormShow()
 * fetches the server link before an heir opens its query, and event() offers key presses to
 * FormShortCut() before the normal handling.
 */
#include "tabletooldlg.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule1.h"
#include "formparts.h"
#include "namedcontrol.h"


#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

TtabletoolDialog::TtabletoolDialog(QWidget* parent) : TdialogForm(parent), ListParts(this)
{
    setObjectName(QStringLiteral("tabletoolDialog"));
    setWindowTitle(QStringLiteral("具有輸入和查詢功能的DIALOG"));

    auto* client = tight_column(Panel1);

    // The toolbar.
    Panel4 = make_control<QFrame>(Panel1, "Panel4");
    QHBoxLayout* toolbar = make_toolbar(Panel4, 2);
    BitBtn_add = make_button<TBitBtn>(Panel4, "BitBtn_add", QStringLiteral("新增"));
    BitBtn_save = make_button<TBitBtn>(Panel4, "BitBtn_save", QStringLiteral("保存"));
    BitBtn_edit = make_button<TBitBtn>(Panel4, "BitBtn_edit", QStringLiteral("修改"));
    BitBtn_delete = make_button<TBitBtn>(Panel4, "BitBtn_delete", QStringLiteral("刪除"));
    BitBtn_print = make_button<TBitBtn>(Panel4, "BitBtn_print", QStringLiteral("打印"));
    BitBtn_select = make_button<TBitBtn>(Panel4, "BitBtn_select", QStringLiteral("選擇"));
    BitBtn_refresh = make_button<TBitBtn>(Panel4, "BitBtn_refresh", QStringLiteral("刷新"));
    BitBtn_excel = make_button<TBitBtn>(Panel4, "BitBtn_excel", QStringLiteral("EXCEL"));
    BitBtn_close = make_button<TBitBtn>(Panel4, "BitBtn_close", QStringLiteral("關閉"));
    // Hidden buttons still take their place in the toolbar below, so an heir only has to show one.
    for (TBitBtn* hidden : {BitBtn_save, BitBtn_print, BitBtn_select})
        hidden->hide();
    // Qt lists children in the order they were made, so the order of the make_button() calls above
    // is the order on screen. A button made after this loop has to be inserted by hand.
    for (TBitBtn* b : Panel4->findChildren<TBitBtn*>(Qt::FindDirectChildrenOnly))
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    make_count_labels(Panel4, toolbar);
    client->addWidget(Panel4);

    // Has to run before the next line, which places the grid DBEh.
    make_list(Panel1);
    client->addWidget(DBEh, 1);
    Panel7 = make_search_bar(Panel1, "Panel7", radio_count);
    client->addWidget(Panel7);

    connect(BitBtn_excel, &QPushButton::clicked, this, [this] { BitBtn_excelClick(); });
    connect(BitBtn_select, &QPushButton::clicked, this, [this] { BitBtn_selectClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, &TtabletoolDialog::BitBtn_closeClick);

    Timer_excel = make_timer(this, "Timer_excel", 500);
}

TtabletoolDialog::~TtabletoolDialog() = default;

void TtabletoolDialog::FormShow()
{
    TdialogForm::FormShow();
    ADOQuery_link = TDataModule1::server_link();
}

bool TtabletoolDialog::FormShortCut(const QKeyEvent& key)
{
    // A panel squeezed to no height still counts as visible to Qt, so the height is tested too.
    return f3_to_search_box(key, Panel7->isVisibleTo(this) && Panel7->maximumHeight() > 0);
}

void TtabletoolDialog::BitBtn_closeClick()
{
    BitBtn1Click();
}

bool TtabletoolDialog::event(QEvent* event)
{
    // When the shortcut is handled the base never sees the event, so the focused control does not
    // get the key as well.
    return offer_shortcut(event, [this](const QKeyEvent& key) { return FormShortCut(key); })
        || TdialogForm::event(event);
}
