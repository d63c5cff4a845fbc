#pragma once

// The consignee picker "收件人資料": the consignee book of one customer (or
// of one phone) in a pick list; a double click or Enter on a row writes the
// row into the boxes of the window that asked (o_consinreturn.h, by its
// caller code) and closes.
//
// Other modules open it by form name, "o_consindialog", and run it modally:
//
//   FormArgs args;
//   args.mode = 3;                    // the caller code
//   args.texts = {clno.trimmed()};   // the search key; "" lists the whole book
//   args.object = this;              // the window whose boxes take the row
//   QWidget* w = form_registry::create(QStringLiteral("o_consindialog"), args);
//   auto* dialog = qobject_cast<QDialog*>(w);
//   seam::run_dialog(dialog);
//   const bool chosen = dialog->property("chosen").toBool();
//   dialog->deleteLater();
//
// "chosen" true: a row was picked and its columns are in the caller's boxes
// already (the dialog's result is then QDialog::Accepted as well); false:
// the user closed it without picking. Caller codes 5 and 6 search the phone
// (`tel`), every other code the customer code (`id`), each as a whole text
// without regard to case. args.numbers[0] = 1 shows the edit buttons
// instead of the pick strip; such a dialog delivers nothing (no caller asks
// for it). args.numbers[1] = 1 searches the phone whatever the caller code:
// check dialog A looks a phone up and takes the row as its code 7 does
// (args.numbers = {0, 1}, args.mode = 7, args.texts = {phone}).
//
// Grid: ID 客戶編號 (hidden), UNIFYNO 簡稱, CONSIN 收件公司, ENCONSIN1 英文名稱
// (hidden), ENCONSIN2, CNADDR, ENADDR1, ENADDR2, ENADDR3, STATE (hidden),
// TEL 電話, CONSINEE 收件人, ZIP, COUNTRY, CITY (hidden). Search: 簡稱(F1),
// 收件公司(F2), 電話(F5), 收件人(F6); F3 to the search box.

#include "basicdlg.h"

#include <QPointer>

class To_consindialog : public Tbasicdialog {
    Q_OBJECT
    Q_PROPERTY(bool chosen READ is_chosen)
public:
    To_consindialog(bool edit_panel, const QString& search_key, int caller_code, QWidget* caller_window,
                    QWidget* parent = nullptr, bool by_phone = false);
    ~To_consindialog() override;

    static inline const QString form_name = QStringLiteral("o_consindialog");
    static inline const QString caption = QStringLiteral("收件人資料");
    static inline const QString text_open_failed = QStringLiteral("打開數據表（consin）失敗！！！");

    static To_consindialog* create_for_caller(bool edit_panel, const QString& search_key, int caller_code,
                                              QWidget* caller_window, bool by_phone = false);

    const QString search_key;
    // The key is a phone whatever the caller code.
    const bool by_phone;
    bool is_chosen() const { return chosen; }

    // The current row into the caller's boxes by the caller code.
    void deliver_row();

protected:
    void FormShow() override;
    // F1, F2, F5, F6: that search and the focus into the search box.
    bool FormShortCut(const QKeyEvent& key) override;
    // With a row: chosen, and in pick mode the row delivered and the dialog
    // closed. Without a row nothing happens.
    void DBEhDblClick() override;
    // Enter does what a double click does.
    bool DBEhKeyPress(QKeyEvent* key) override;

private:
    // 刷新 and the show: the rows of the key, or the whole book.
    bool open_list();
    bool has_rows() const;

    QPointer<QWidget> caller_window_;
};
