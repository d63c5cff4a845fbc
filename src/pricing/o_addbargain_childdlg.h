#pragma once

// The route dialog of the contract form's routes page (o_bargainfrm.h):
// "新增" + prefix adds routes (it stays open, emptied, after each save),
// "修改" + prefix changes the current one (its code fixed). The prefix is
// "路線" for a contract of hubs and "起始地" for one of origins. It saves
// through the form's save_route().
//
// Controls (objectNames) in tab order:
//   edit_bargain_childno, bitbtn_childno  prefix 代號 (F4 or "..." the hub or
//                                         destination lookup)
//   edit_bargain_childname                prefix 名稱
//   combobox_hub_area                     批價分區 (the zone schemes)
//   combobox_bargain_type                 批價方式 ("A" to "D")
//   ComboBox_bargain_cur                  幣    別 (the currency cache)
//   Memo_remark                           備    注

#include "addbasic_newdlg.h"

#include <QPointer>

class QPlainTextEdit;
class QPushButton;
class RecordSet;
class TComboBox_new;
class TEdit_new;
class To_bargainform;

class To_addbargain_childdialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString text_no_scheme = QStringLiteral("批價分區不能為空！！！");
    static inline const QString text_no_method = QStringLiteral("批價方式不能為空！！！");
    static inline const QString text_no_currency = QStringLiteral("幣別不能為空！！！");
    static inline const QString other_code = QStringLiteral("OTH");
    static constexpr int hub_lookup = 16;
    static constexpr int destination_lookup = 5;

    // `kind` 1: routes are hubs; 2: origins (destinations).
    To_addbargain_childdialog(int mode, int kind, const QString& bargain_no, const QString& prefix,
                              To_bargainform* form);
    ~To_addbargain_childdialog() override;

    // "<prefix>代號不能為空，是否設置為其他<prefix>?"
    QString empty_code_question() const;

    void BitBtn_saveClick();
    void bitbtn_childnoClick();
    void edit_bargain_childnoExit();
    void combo_exit(TComboBox_new* combo);

protected:
    TEdit_new* edit_bargain_childno = nullptr;
    QPushButton* bitbtn_childno = nullptr;
    TEdit_new* edit_bargain_childname = nullptr;
    TComboBox_new* combobox_hub_area = nullptr;
    TComboBox_new* combobox_bargain_type = nullptr;
    TComboBox_new* ComboBox_bargain_cur = nullptr;
    QPlainTextEdit* Memo_remark = nullptr;

    void FormShow() override;
    bool FormShortCut(const QKeyEvent* key) override;

private:
    void clear_fields();
    void refuse(QWidget* field, const QString& text);

    QPointer<To_bargainform> form_;
    const int kind_;
    const QString bargain_no_;
    const QString prefix_;
    RecordSet* codes_ = nullptr;  // the hub or destination cache
};
