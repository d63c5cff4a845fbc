#pragma once

// The courier editor of the courier list (jb_base_sectorfrm.h): "新增外務員資料"
// adds couriers (it stays open for the next one after each save),
// "修改外務員資料" changes the list's current courier. It saves through the
// list window's save_sector(), which also mirrors the save into the list.
//
// Controls (objectNames) in tab order:
//   Edit_member          外務代號 (disabled in change mode)
//   Edit_name            姓名
//   DBLookup_loc_code    所屬站點 (the station cache's codes; fixed to the
//                        user's station unless he is of a finance centre)
//   ComboBox_group       類型 ("", "外務", "業務"; a text that is none of
//                        them is emptied on leaving)
//   Edit_phone           電話
//   Edit_inp_iunit       收件報價檔 (a number; empty is 0)
//   Edit_inp_nunit       派件報價檔
//   Memo_area            收件區域
//   DBLookup_pickuparea  所屬區域 (the server's pickup areas)
//   BitBtn_save "保存(F2)", BitBtn_close "取消(ESC)" (Taddbasic_newdialog)
// A typed station or pickup area is taken without regard to case and
// becomes the stored code; one that is none empties the box.

#include "addbasic_newdlg.h"
#include "d_jb_base_insertsector.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class RecordSet;
class TComboBox_new;
class TDBLookupComboboxEhDrop;
class TEdit_new;
class Tjb_base_sectorform;
class tnumberEdit;

class Tjb_base_addsectordialog : public Taddbasic_newdialog {
    Q_OBJECT
public:
    static inline const QString caption_suffix = QStringLiteral("外務員資料");
    static inline const QString text_no_member = QStringLiteral("外務代號不能為空！！！");
    static inline const QString text_no_name = QStringLiteral("姓名不能為空！！！");
    static inline const QString text_no_station = QStringLiteral("所屬站點不能為空！！！");
    static inline const QString text_no_group = QStringLiteral("類型不能為空！！！");

    // Mode 1 adds, 2 changes the current row of `list`'s list.
    Tjb_base_addsectordialog(int mode, Tjb_base_sectorform* list);
    ~Tjb_base_addsectordialog() override;

    // 保存: trims the fields, checks them (each refusal a warning, the focus
    // in its field) and saves through the list window. Saved: an add clears
    // the fields for the next courier, a change closes the editor.
    void BitBtn_saveClick();
    // Empties 外務代號, 姓名, 電話 and 收件區域; the rest keep their values.
    void clear_fields();

    // The pickup areas the editor offers (a server query, read at the show).
    RecordSet* ADOQuery_pickuparea = nullptr;

protected:
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    TEdit_new* Edit_member = nullptr;
    TEdit_new* Edit_name = nullptr;
    TDBLookupComboboxEhDrop* DBLookup_loc_code = nullptr;
    TComboBox_new* ComboBox_group = nullptr;
    TEdit_new* Edit_phone = nullptr;
    tnumberEdit* Edit_inp_iunit = nullptr;
    tnumberEdit* Edit_inp_nunit = nullptr;
    QPlainTextEdit* Memo_area = nullptr;
    TDBLookupComboboxEhDrop* DBLookup_pickuparea = nullptr;

    void FormShow() override;

private:
    // The warning, and the focus in `field` when it is enabled.
    void refuse(QWidget* field, const QString& text);
    void fill_from_list();
    // The stored station or pickup-area code the box names: its text matched
    // to a key of its list without regard to case, or the trimmed text.
    static QString chosen_code(TDBLookupComboboxEhDrop* box);
    QString list_text(const char* field) const;

    QPointer<Tjb_base_sectorform> list_;
};
