#pragma once

// The customer pick list "客戶資料": the cached customer table in a pick
// list; a choice writes the customer into the controls of the window that
// opened it, by its caller code (o_clientreturn.h), and closes.
//
// Other modules open it by form name, "o_clientdialog", and run it modally:
//
//   FormArgs args;
//   args.mode = 6;         // the caller code
//   args.object = this;    // the window whose controls take the customer
//   auto* dialog = qobject_cast<QDialog*>(form_registry::create(QStringLiteral("o_clientdialog"), args));
//   seam::run_dialog(dialog);
//   const bool chosen = dialog->property("chosen").toBool();
//   dialog->deleteLater();
//
// "chosen" true: a row was chosen and is in the opener's controls already
// (the result is then QDialog::Accepted); "chosen_row" holds that row by
// lower-case column name for an opener that wants more of it. The opener
// decides its own focus from "chosen".
//
// The list is the local data module's shared customer query (cache "cust"),
// loaded when closed and shown without the filter another form may have
// left on it, in customer-code order. Search: 客戶代號(F5), 公司名稱(F6, the
// default), 電話(F7), 聯絡人(F8); F3 to the search box; Enter or a double
// click in the grid chooses; Esc closes without a choice.

#include "basicdlg.h"

#include <QPointer>
#include <QVariantMap>

class To_clientdialog : public Tbasicdialog {
    Q_OBJECT
    Q_PROPERTY(bool chosen READ is_chosen)
    Q_PROPERTY(QVariantMap chosen_row READ chosen_row)
public:
    To_clientdialog(int caller_code, QWidget* caller_window, QWidget* parent = nullptr);
    ~To_clientdialog() override;

    static inline const QString form_name = QStringLiteral("o_clientdialog");
    static inline const QString caption = QStringLiteral("客戶資料");
    static inline const QString cache_name = QStringLiteral("cust");

    static To_clientdialog* create_for_caller(int caller_code, QWidget* caller_window);

    bool is_chosen() const { return chosen; }
    QVariantMap chosen_row() const { return chosen_row_; }

    // The list the grid shows: the shared customer query (nullptr without a
    // local data module).
    RecordSet* list() const;

    // The current row into the opener by the caller code; false without a
    // current row.
    bool deliver_row();

protected:
    void FormShow() override;
    // F5 to F8: that search choice, and the focus into the search box.
    bool FormShortCut(const QKeyEvent& key) override;
    // With a current row: chosen, the row written into the opener, closed.
    // Without one nothing happens.
    void DBEhDblClick() override;
    // Enter does what a double click does.
    bool DBEhKeyPress(QKeyEvent* key) override;
    // The base's search; when it finds nothing the row that was current
    // before stays current (the base would take the row at its former
    // record number in the new order, another customer).
    void BitBtn_searchClick() override;

private:
    // Loads the cache into the shared query when it is closed and switches
    // its filter off; true when the list is open.
    bool open_list();
    bool has_row() const;

    RecordSet* list_ = nullptr;
    QPointer<QWidget> caller_window_;
    QVariantMap chosen_row_;
};
