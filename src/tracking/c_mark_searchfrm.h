#pragma once

// " 追蹤通聯": the contact-log search. Page 按查件時間查詢 lists the notes
// taken in a period (起始時間 DateTime_11 + time_11, 終止時間 DateTime_22 +
// time_22; today 00:00 to 23:59 when shown), by status (ComboBox_type:
// empty, 未處理, 處理中, 處理完畢; the first two list only inquiries that
// were never finished) and handler (Edit_station1 with BitBtn_station1
// "..." or F4: the users of the own station, caller code 1011). Page
// 按運單號碼查詢 lists every note of the waybills in Memo, one a line. 查詢
// (BitBtn3) reads them (contactlog.h); Label_num shows the count.
//
// A user whose group does not begin with "ADMIN" sees only the notes he or
// she took: the handler box holds that user's name and is locked.

#include "tablestaticfrm.h"

#include <QPointer>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class TComboBox_new;
class tdateTimePicker_new;

class Tc_mark_searchform : public TtablestaticForm {
    Q_OBJECT
public:
    explicit Tc_mark_searchform(QWidget* parent = nullptr);
    ~Tc_mark_searchform() override;

    static inline const QString form_name = QStringLiteral("c_mark_searchform");
    static inline const QString caption = QStringLiteral(" 追蹤通聯");
    static constexpr int handler_list_kind = 2;
    static constexpr int handler_caller_code = 1011;

    static inline const QString text_load_failed = QStringLiteral("無法獲取追蹤通聯！！！");

    // The handler chosen in the lookup; empty: none.
    QString handler_id;
    QString handler_name;

    // The lookup's choice (caller code 1011).
    void choose_handler(const QString& userid, const QString& name);
    // F4 or "...".
    void BitBtn_station1Click();
    // 查詢.
    void BitBtn3Click();

    // The period 查詢 reads: the start minute's first second to the end
    // minute's last.
    QDateTime period_start() const;
    QDateTime period_end() const;

protected:
    QFrame* Panel8 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    tdateTimePicker_new* DateTime_11 = nullptr;
    tdateTimePicker_new* time_11 = nullptr;
    tdateTimePicker_new* DateTime_22 = nullptr;
    tdateTimePicker_new* time_22 = nullptr;
    TComboBox_new* ComboBox_type = nullptr;
    TEdit_new* Edit_station1 = nullptr;
    TBitBtn* BitBtn_station1 = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBitBtn* BitBtn3 = nullptr;
    QLabel* Label_num = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;

private:
    void Edit_station1Exit();
    void show_count(int count);
};

// The window the handler lookup writes into: the last one that asked.
extern QPointer<Tc_mark_searchform> c_mark_searchform;
