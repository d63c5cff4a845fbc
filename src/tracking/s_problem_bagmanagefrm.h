#pragma once

// "裝袋問題管理": the whole-bag records by flight time or by bag numbers, the
// waybills bagged into the current bag, and "問題", which writes a problem
// record for every waybill of every listed bag (the reason asked in
// Ts_problem_bagdialog). Opened online only.
//
// Controls beyond the base's (objectNames):
//   PageControl2: TabSheet3 "按航班時間查詢" (Panel_search1: "起始時間"
//     DateTime_11 time_11, "終止時間" DateTime_22 time_22, "航 班 號"
//     ComboBox_airno, BitBtn1 "查詢"), TabSheet4 "按袋號查詢" (Panel_search2:
//     Memo, BitBtn3 "查詢")
//   PageControl1: TabSheet1 the bags (DBEh1, StatusBar1 記錄數/票數/重量),
//     TabSheet2 the current bag's waybills (DBeh2, StatusBar2 票數/件數/重量)
//   toolbar: BitBtn_problem "問題"; Timer21 (500 ms) loads the waybills

#include "table_cen1frm.h"

class QPlainTextEdit;
class QTimer;

class Ts_problem_bagmanageform : public Ttable_cen1Form {
    Q_OBJECT
public:
    explicit Ts_problem_bagmanageform(QWidget* parent = nullptr);
    ~Ts_problem_bagmanageform() override;

    static inline const QString form_name = QStringLiteral("s_problem_bagmanageform");
    static inline const QString caption = QStringLiteral("裝袋問題管理");
    static inline const QString text_bags_failed = QStringLiteral("無法獲取裝袋航班信息！！！");
    static inline const QString text_detail_failed = QStringLiteral("無法獲取數據！！！");
    static inline const QString text_ask_problem = QStringLiteral("你真的要對以下袋號輸入問題POD嗎？");
    static inline const QString text_insert_failed = QStringLiteral("無法插入裝袋問題！！！");

    QTimer* Timer21 = nullptr;

    // Writes the problem records of every listed bag; true when every bag
    // was done. Messages go to `window`.
    bool insert_bag_problems(QWidget* window, const QString& reason);
    // The status bars from their lists (`opened` false: reset to 0, 0, 0.00).
    void show_bag_totals(bool opened);
    void show_detail_totals(bool opened);

    void BitBtn1Click() override;  // by flight time
    void BitBtn3Click();           // by bag numbers
    void BitBtn_problemClick();
    void Timer21Timer();

protected:
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QComboBox* ComboBox_airno = nullptr;
    QFrame* Panel_search2 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    TBitBtn* BitBtn_problem = nullptr;

    void FormShow() override;

private:
    void page_changed(int index);
    void open_bags(const QString& sql, const QVariantList& values);
};
