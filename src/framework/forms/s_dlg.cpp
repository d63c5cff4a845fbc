/*
 * Builds the common frame of the scan windows: an input panel for heirs, a grid over ADOQuery and
 * a row of count labels. Heirs fill the grid through open_pod() and write the counts through
 * status_panel(). An event filter on the grid turns a plain Enter into Tab, so the keyboard can
 * run through the window without stopping in the grid.
 */
#include "s_dlg.h"

#include "datagrid.h"
#include "datamodule1.h"
#include "formparts.h"
#include "localpod.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "serverlink.h"
#include "tlinkserver_status.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Defaults leave the title empty, the width at -1 and the column visible, so callers name only
// what differs.
GridColumn column(const char* field, const QString& title = {}, int width = -1, bool visible = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.visible = visible;
    return c;
}

GridColumn hidden(const char* field)
{
    return column(field, {}, -1, false);
}

}  // namespace

Ts_dialog::Ts_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("s_dialog"));
    setWindowTitle(QStringLiteral("運務類"));
    // The window must be created with new, and pointers to it or its controls are dead once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);

    ADOQuery = make_control<RecordSet>(this, "ADOQuery");
    ADOQuery1 = make_control<RecordSet>(this, "ADOQuery1");
    ADOQuery2 = make_control<RecordSet>(this, "ADOQuery2");
    ADOQuery3 = make_control<RecordSet>(this, "ADOQuery3");
    // Taken once, at construction: a window built before the data module exists keeps nullptr
    // here.
    ADOQuery_link = TDataModule1::server_link();

    auto* client = tight_column(Panel1);
    Panel2 = make_control<QFrame>(Panel1, "Panel2");
    Panel2->setFixedHeight(134);
    Panel3 = make_control<QFrame>(Panel1, "Panel3");
    client->addWidget(Panel2);
    // The stretch of 1 gives all spare height to the lower panel; the input panel keeps its fixed
    // height.
    client->addWidget(Panel3, 1);

    auto* lower = tight_column(Panel3);
    DBEh = make_control<DataGrid>(Panel3, "DBEh");
    // With cell-to-cell Tab navigation off, Tab leaves the grid. The Enter handling in
    // eventFilter() relies on this.
    DBEh->setTabKeyNavigation(false);
    DBEh->installEventFilter(this);
    DBEh->set_record_set(ADOQuery);
    DBEh->set_columns({
        hidden("MANI_ID"),
        column("JOBNO", QStringLiteral("運單號碼")),
        hidden("LOC_CODE"),
        hidden("LOC_NAME"),
        column("STAT_CODE", QStringLiteral("問題件代號"), 72),
        column("STAT_NAME", QStringLiteral("原因"), 106),
        column("STAT_DATE", QStringLiteral("日期"), 100),
        column("STAT_TIME", QStringLiteral("時間"), 57),
        hidden("REMARK"),
        column("CTRNO", QStringLiteral("代號"), 70),
        column("CTRNAME", QStringLiteral("名稱"), 107),
        column("PCS", QStringLiteral("件數"), 80),
        hidden("OPERATOR"),
        hidden("N1"),
        hidden("ISSERVER"),
        column("REFNO", QStringLiteral("轉單號碼")),
    });
    StatusBar2 = make_control<QStatusBar>(Panel3, "StatusBar2");
    // Captions sit at even indexes and their counts at odd ones, so heirs write to panels 1, 3 and
    // 5. The number of texts must agree with status_panel_count.
    const QStringList texts{QStringLiteral("票數"), QStringLiteral("0"), QStringLiteral("件數"),
                            QStringLiteral("0"), QStringLiteral("复核件數"), QStringLiteral("0")};
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts.at(i), StatusBar2);
        panel->setObjectName(QStringLiteral("StatusBar2_panel%1").arg(i));
        panel->setFixedWidth(80);
        StatusBar2->addWidget(panel);
        status_panels_.append(panel);
    }
    lower->addWidget(DBEh, 1);
    lower->addWidget(StatusBar2);
}

Ts_dialog::~Ts_dialog() = default;

QLabel* Ts_dialog::status_panel(int index) const
{
    // value() returns the default for a negative index as well as for one past the end.
    return status_panels_.value(index, nullptr);
}

void Ts_dialog::FormShow()
{
    TdialogForm::FormShow();
}

bool Ts_dialog::open_pod(QWidget* owner, RecordSet* query, const QString& where_text, const QVariantList& values)
{
    // A null query fails without a message; only a failed open warns the user.
    if (!query)
        return false;
    DbError error;
    if (open_local_pod(query, where_text, values, &error))
        return true;
    warn_table_open_failed(owner, QStringLiteral("pod"));
    return false;
}

bool Ts_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEh && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so that flag is masked out before
        // the test. Shift+Enter or Ctrl+Enter still has a modifier left and goes on to the base
        // class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter leaves the grid as Tab does.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // sendEvent() delivers before it returns, so the event can live on the stack. The Tab
            // passes through this filter again but does not match Enter, so there is no loop.
            QApplication::sendEvent(DBEh, &tab);
            return true;
        }
    }
    return TdialogForm::eventFilter(watched, event);
}
