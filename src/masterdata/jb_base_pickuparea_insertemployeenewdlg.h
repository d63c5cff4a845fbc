#pragma once

// "新增外務員": binds couriers to a pickup area, opened by the courier
// panel's 新增 of the pickup-area form (jb_base_pickupareafrm.h) with the
// code of the area list's current row and the panel's courier list.
//
// Controls: GroupBox1 "請輸入外務員代號" with the memo Memo_Sector (one courier
// code per line); GroupBox2 "請選擇外務員代號" with the grid DBEh of the
// couriers of the courier cache (master-data type 3, bound at the show);
// BitBtn2 "<" and BitBtn3 "<<" between them.
// A double click on a courier or "<" adds the courier's code as a line,
// unless a line is that code already ("外務代號重復！！！"); "<" then moves to
// the next courier. "<<" adds every courier not yet listed, silently.
// 保存 asks, then binds the codes from the last line to the first, each
// with the acting user: bound codes leave the memo, unknown ones stay and
// are announced together, and a failed save ends the walk at once.

#include "addbasic_newdlg.h"

#include <memory>

class DataGrid;
class QGroupBox;
class QPlainTextEdit;
class Tjb_Base_PickUpArea_Sector;

class Tjb_base_pickuparea_insertemployeenewdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("新增外務員");
    static inline const QString caption_suffix = QStringLiteral("外務員");
    static inline const QString text_ask_add = QStringLiteral("你真的要新增以下外務員嗎？");
    static inline const QString text_unknown = QStringLiteral("以下外務員不存在！！！");
    static inline const QString text_listed = QStringLiteral("外務代號重復！！！");
    // "成功增加" + the count + "個外務員！！！".
    static QString text_added(int count);

    // `operator_id`: the acting user (login_userid), stamped on each binding.
    Tjb_base_pickuparea_insertemployeenewdialog(int mode, const QString& area, RecordSet* courier_list,
                                                const QString& operator_id);
    ~Tjb_base_pickuparea_insertemployeenewdialog() override;

    const QString& area() const { return area_; }
    // The couriers the grid shows (the shared courier cache), once shown.
    RecordSet* couriers() const { return couriers_; }

    void BitBtn_saveClick();
    // "<": the current courier into the memo, then the next courier.
    void BitBtn2Click();
    // "<<": every courier not yet listed.
    void BitBtn3Click();
    // A double click on a courier.
    void DBEhDblClick();

protected:
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPlainTextEdit* Memo_Sector = nullptr;
    DataGrid* DBEh = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

    void FormShow() override;
    // Enter in the memo starts the next line.
    bool FormKeyDown(QKeyEvent* key) override;

private:
    // The current courier's code into the memo; false (after the warning)
    // when it is listed already, or when there is no courier.
    bool add_current();

    const QString area_;
    const QString operator_id_;
    RecordSet* couriers_ = nullptr;
    std::unique_ptr<Tjb_Base_PickUpArea_Sector> sector_;
};
