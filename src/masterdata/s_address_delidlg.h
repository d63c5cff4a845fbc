#pragma once

// "派件區域": the delivery-area picker. When the place a clerk typed into a
// destination box is no destination, scale receiving and simple waybill
// entry list the stations whose delivery areas (send_area) contain it and
// let the clerk choose here; the choice goes back into the calling window.
//
// Callers belong to later modules and open it by form name:
//     FormArgs args;
//     args.mode = kind;     // the caller kind below
//     args.object = this;   // the calling window
//     auto* d = qobject_cast<QDialog*>(form_registry::create("s_address_delidialog", args));
//     seam::run_dialog(d);  // Accepted when a row was delivered
//     d->deleteLater();
// The caller's station list is its child record set "ADOQuery_deli" (rows of
// the station cache: stano, station, dest, send_area …), filled before the
// picker opens; the picker shows it and moves its current row.
//
// A picked row is written into the caller by the route registered for its
// kind (register_routes(), at start), all with the calling window's
// properties "dest_code" and "dest_name" as its chosen destination code
// and name, and its child "dblookup_dest" as its destination box:
//   1  scale receiving, by delivery station: the station's stano and station
//      as the chosen code and name, station in dblookup_dest, the focus to
//      Edit_jobno;
//   2  simple waybill entry: the same, the focus to ComboBox_prod after a
//      double click and to dblookup_dest after Enter;
//   3  scale receiving, by destination code: the picker lists the
//      destinations of the caller's stations (deliarea_data.h: where each
//      station stands, then those it serves, from the destination cache)
//      with their station's delivery areas; the destination's ename and
//      cname as the chosen code and name, cname in dblookup_dest, the focus
//      to Edit_jobno.
// Closing the picker without a pick (Esc) writes nothing.
//
// Controls: DBEh (the list, read-only, whole rows; 站點代號 STANO and 站點名稱
// STATION shown, the other station columns hidden; for kind 3 目的代號
// ENAME, 目的地 CNAME, 站點代號 STANO, 站點名稱 STATION), GroupBox1
// "派件區域" with Memo_list (read-only: the current row's send_area).
// A click, the arrow keys or any other move in the grid shows the current
// row's delivery areas; a double click or Enter picks the current row.

#include "dialogfrm.h"
#include "lookupreturn.h"

#include <QPointer>

#include <functional>

class DataGrid;
class QGroupBox;
class QPlainTextEdit;
class RecordSet;

namespace delivery_area {

// How the row was picked: some callers put the focus elsewhere for each.
enum class PickedBy { DoubleClick, Enter };

// Writes a picked row into the calling window.
using Writer = std::function<void(QWidget* caller, const lookup_return::Choice& choice, PickedBy how)>;

// The routes of the caller kinds; an earlier route of the kind is replaced.
void add_route(int kind, Writer write);
void remove_route(int kind);
bool has_route(int kind);
// The routes of kinds 1, 2 and 3 above.
void register_routes();
// Writes the choice by the kind. False, nothing written, for a kind
// without a route (logged) or a caller that is gone.
bool deliver(int kind, QWidget* caller, const lookup_return::Choice& choice, PickedBy how);

}  // namespace delivery_area

class Ts_address_delidialog : public TdialogForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("s_address_delidialog");
    static inline const QString caption = QStringLiteral("派件區域");
    // The calling window's station list.
    static inline const QString caller_list_name = QStringLiteral("ADOQuery_deli");

    // The modal picker for a caller of the kind; `caller` may be gone
    // later, the picker then delivers nothing.
    static Ts_address_delidialog* create_for_caller(int kind, QWidget* caller);
    ~Ts_address_delidialog() override;

    int kind() const { return kind_; }
    // The list the grid shows: the caller's stations, or for kind 3 the
    // destinations the picker made of them. nullptr without a list.
    RecordSet* list() const;
    // The row delivered; empty while none was.
    const lookup_return::Choice& picked() const { return picked_; }

    // The current row into the caller and close (double click, Enter).
    void pick(delivery_area::PickedBy how);

protected:
    Ts_address_delidialog(int kind, QWidget* caller);

    DataGrid* DBEh = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo_list = nullptr;
    // Kind 3: the destinations shown, and the destination cache they come
    // from.
    RecordSet* ADOQuery = nullptr;
    RecordSet* ADOQuery_dest = nullptr;

    // The dialog's show step, then the focus into the grid.
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_delivery_area();
    lookup_return::Choice current_choice() const;

    int kind_ = 0;
    QPointer<QWidget> caller_;
    QPointer<RecordSet> list_;
    lookup_return::Choice picked_;
};
