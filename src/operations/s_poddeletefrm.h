#pragma once

// 掃描槍記錄刪除: finds scan records on the server or in the local buffer (by
// time, by waybill numbers of the own station, by bag numbers at any
// station) and deletes wrong ones, one or all found. The server deletes its
// own records itself (st_kestrova_deletepod20060113, all found in one call
// through st_kestrova_deletepods), refusing settled records and records of
// stations the user may not touch, and records the acting user; a local
// record is reported there and then removed from the buffer here.
//
// Controls beyond the base's (objectNames):
//   ComboBox_code    收件, 出貨, 到件, 派件, 裝袋
//   TabSheet1 "按時間查詢"; TabSheet2 "按運單查詢": Label_note1, Label_note2,
//   Memo_jobno; TabSheet3 "按袋號查詢": Memo1
//   BitBtn1 "服務器查詢", BitBtn_search "本地查詢", BitBtn4 "關閉" under the pages
//   Panel_tool above the grid: BitBtn5 "全部刪除" (groups ADMIN and
//   ADMIN_AREA only), BitBtn_delete "單筆刪除", BitBtn_close "關閉"

#include "d_podedit.h"
#include "s_podprintfrm.h"

class QPlainTextEdit;

class Ts_poddeleteForm : public Ts_podprintForm {
    Q_OBJECT
public:
    explicit Ts_poddeleteForm(QWidget* parent = nullptr);
    ~Ts_poddeleteForm() override;

    static inline const QString caption = QStringLiteral("掃描槍記錄刪除");

    // 服務器查詢 (server true) and 本地查詢.
    void run_query(bool server);
    // The current record reported (and, for a server record, deleted there):
    // the server's answer; "無法刪除此POD！！！" shown when the call failed.
    int report_pod_deletion();

    void BitBtn_deleteClick();
    void BitBtn5Click();

    // What the list holds now: the local buffer's rows, a bag search.
    bool listing_local() const { return local_; }
    bool listing_bags() const { return bags_; }

protected:
    QWidget* TabSheet2 = nullptr;
    QPlainTextEdit* Memo_jobno = nullptr;
    QWidget* TabSheet3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QWidget* Panel_tool = nullptr;
    TBitBtn* BitBtn5 = nullptr;
    TBitBtn* BitBtn_delete = nullptr;
    TBitBtn* BitBtn_close = nullptr;

    void FormShow() override;

private:
    void show_count(bool server, int rows);
    PodDeletion current_record() const;
    // The local rows' deletion after the server took the report.
    bool remove_local(const QVariantList& ids);
    // A bag search deletes the own station's records only.
    bool of_own_station() const;

    bool local_ = false;
    bool bags_ = false;
};
