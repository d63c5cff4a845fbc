#pragma once

// "匯率基本資料" (menu item 匯率資料): the exchange rates of the stations and
// customers (table exch), with 新增 and 修改 through the rate editor
// (jb_base_insertexchdlg.h) and 刪除 after a question. Every write goes
// through the rate procedure (d_jb_base_exch.h); the list mirrors what the
// server stored - a new row with the server's id - until the next 刷新.
//
// Grid columns: kind 類型, loc_code 代號, loc_name 名稱, cu_no 換算幣別,
// standard_cur 標准幣別, exch 匯率, date_start 起始有效日期, operator
// 上次修改人, update_date 上次修改時間. Above them the relation
// "換算幣別：標准幣別＝1：匯率" (Label_relation). Toolbar: 新增, 修改, 刪除,
// 刷新, EXCEL, 關閉 and the row count; no search bar (the list has no search
// fields).

#include "decimal.h"
#include "tabletoolfrm.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QLabel;
class Tjb_base_exch;

// One rate as the editor or 刪除 hands it to the window's save.
struct ExchValues {
    qint32 id = 0;
    QString kind;
    QString loc_code;
    QString loc_name;
    QString cu_no;
    QString standard_cur;
    Decimal exch;
    QDateTime date_start;
};

class Tjb_base_exchform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tjb_base_exchform(QWidget* parent = nullptr);
    ~Tjb_base_exchform() override;

    static inline const QString form_name = QStringLiteral("jb_base_exchform");
    static inline const QString caption = QStringLiteral("匯率基本資料");
    static inline const QString relation = QStringLiteral("換算幣別：標准幣別＝1：匯率");
    static inline const QString text_load_failed = QStringLiteral("無法獲取彙率資料，請重新刷新！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這筆記錄嗎？");

    // Every rate; the count shows the rows, or "0" when the list did not
    // open (a lost link through the link handling, any other failure
    // text_load_failed).
    void load_list();

    // The window's one save, for the editor (1 add, 2 change) and 刪除 (3):
    // the rate procedure with `values` and the user as operator, through the
    // data class made at the first save and kept. Refusals and failures are
    // shown over `window`. The result text of Tjb_base_exch::save().
    QString save_exch(QWidget* window, int operation, const ExchValues& values);

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_refreshClick();

protected:
    QLabel* Label_relation = nullptr;

    void FormShow() override;
    // After the question, deletes the current rate on the server; the row
    // goes when the server did it.
    void BitBtn_deleteClick() override;

private:
    void run_editor(int mode);

    std::unique_ptr<Tjb_base_exch> exch_;
};
