#pragma once

// "成本檔": the cost rows of the user's station (what it pays the agents
// that deliver for it), read half a second after the window is made. 新增,
// 修改 and 复制 open the row editor (o_addcostdlg.h), which posts to the
// server table; 刪除 deletes the current row there after the question;
// EXCEL; 關閉. Button rights are not applied to this window.
//
// Grid columns: loc_code 站點, type 類型, dest 批價區域, hub 派件方, country
// 送達國家, wt_break1 起始重量, wt_break2 終止重量, igram1 起重, ngram1 續重,
// iunit1 起價, nunit1 續價; the other columns hidden.
//
// The search group "查詢" (GroupBox_find): Edit_type 類型 (upper-cased and
// trimmed on leaving), Edit_dest 目的地, Edit_hub 派件方 and BitBtn_find
// "查詢", which makes current the first row whose type, area and agent equal
// the three texts exactly; without one, the row that was current stays.
// Enter in an edit moves to the next control.

#include "tabletoolfrm.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class To_costForm : public TtabletoolForm {
    Q_OBJECT
public:
    explicit To_costForm(QWidget* parent = nullptr);
    ~To_costForm() override;

    static inline const QString form_name = QStringLiteral("o_costForm");
    static inline const QString caption = QStringLiteral("成本檔");
    static constexpr int load_delay_ms = 500;

    // One-shot: reads the list.
    QTimer* Timer1 = nullptr;

    void BitBtn_addClick();
    void BitBtn_editClick();
    void BitBtn_copyClick();
    void BitBtn_findClick();

protected:
    TBitBtn* BitBtn_copy = nullptr;
    QGroupBox* GroupBox_find = nullptr;
    QLineEdit* Edit_type = nullptr;
    QLineEdit* Edit_dest = nullptr;
    QLineEdit* Edit_hub = nullptr;
    QPushButton* BitBtn_find = nullptr;

    // Only the list's link: the base's show (button rights) does not run.
    void FormShow() override;

private:
    void load_list();
    void run_editor(bool add_mode, bool copy_mode);
};
