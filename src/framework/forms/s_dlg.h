#pragma once

// The base of the scan windows: an MDI child with the heir's input area
// (Panel2) above a grid of scan records (DBEh over ADOQuery) and a status bar
// of counts.
//
// The creator hands a new scan window to show_mdi_child() (mdihost.h) right
// after creating it: the heir's FormShow() must run after the heir is built,
// which the base constructor cannot do. The window deletes itself when it
// closes (nobody waits on it).

#include "dialogfrm.h"

#include <QVariantList>

class DataGrid;
class QLabel;
class QStatusBar;
class RecordSet;
class ServerLink;

class Ts_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_dialog(QWidget* parent = nullptr);
    ~Ts_dialog() override;

    // ADOQuery: the scan records DBEh shows, from the local buffer (open_pod).
    // ADOQuery1..3: the heir's own lookups (its controls bind to them
    // directly), queries of the server connection: a record set holds rows,
    // not a connection, so the link is kept beside them, taken from
    // TDataModule1 when the window is created (nullptr while there is no
    // data module).
    RecordSet* ADOQuery = nullptr;
    RecordSet* ADOQuery1 = nullptr;
    RecordSet* ADOQuery2 = nullptr;
    RecordSet* ADOQuery3 = nullptr;
    ServerLink* ADOQuery_link = nullptr;

    static constexpr int status_panel_count = 6;
    // Panel `index` (0-5) of StatusBar2; nullptr out of range.
    QLabel* status_panel(int index) const;

    // Closes `query` and opens "select * from pod " followed by `where_text`
    // on the local scan buffer (open_local_pod), bound to the table by id so
    // that deleting a row and the upload reach the buffer; `values` are bound
    // in the order of the "?" in the text. `where_text` is a fixed condition
    // of the heir (" where stat_code='DF' "); whatever comes from the user is
    // a bound value. When the query cannot be opened, "打開數據表失敗！！！(pod)"
    // (title "錯誤") is shown on `owner`, the query stays closed and the
    // result is false.
    bool open_pod(QWidget* owner, RecordSet* query, const QString& where_text, const QVariantList& values = {});

protected:
    // The heir's input area, 134 pixels high.
    QFrame* Panel2 = nullptr;
    // Holds the grid and the status bar.
    QFrame* Panel3 = nullptr;
    // Read-only, whole rows highlighted; Enter moves to the next control as
    // Tab does. Columns: the scan record (pod) fields, some hidden for the
    // heir.
    DataGrid* DBEh = nullptr;
    // Six panels of 80 pixels: "票數", count, "件數", count, "复核件數",
    // count; the counts start at "0" and heirs fill them.
    QStatusBar* StatusBar2 = nullptr;

    // TdialogForm::FormShow(); heirs call this first.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLabel*> status_panels_;
};
