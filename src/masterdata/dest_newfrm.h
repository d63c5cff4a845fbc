#pragma once

// "目的地資料": the destination file. The list (every destination, never
// written back) with 新增 and 修改 through the editor (adddest_newdlg.h) and
// 刪除 through the server's destination procedure (d_insertdest.h), which
// refuses a destination that stations, pricing zones or waybills still
// name; the list mirrors what the server stored until 刷新 reads it again.
//
// Grid columns: ENAME 目的代號, CNAME 中文目的地, CHNAME 英文目的地, COUNTRY
// 國家, STATE 州/省, TEL 區號, ZIP 郵編, areacode 區域, STAT 所屬站點, ZONE
// 站點批價區域, AREA 外務批價區域. Search: Radio_1 目的代號 … Radio_7 郵編
// (ename, cname, chname, country, state, tel, zip). The count shows the
// rows. Toolbar: 新增, 修改, 刪除, 選擇, 刷新, EXCEL, 關閉.

#include "tabletoolfrm.h"

class Tdest_newform : public TtabletoolForm {
    Q_OBJECT
public:
    explicit Tdest_newform(QWidget* parent = nullptr);
    ~Tdest_newform() override;

    static inline const QString form_name = QStringLiteral("dest_newform");
    static inline const QString caption = QStringLiteral("目的地資料");
    static inline const QString text_delete_question = QStringLiteral("是否刪除此記錄！！！");

    // 新增: the editor in add mode (the list open).
    void BitBtn_addClick();
    // 修改: the editor on the current row (the list open and not empty).
    void BitBtn_editClick();
    // 刷新: the list read again.
    void BitBtn_refreshClick();

protected:
    // The list's show step, then the list read.
    void FormShow() override;
    // Online, after the question, the current destination deleted on the
    // server; the list loses it unless the server refused.
    void BitBtn_deleteClick() override;

private:
    void load_list();
    void run_editor(bool add_mode);
};
