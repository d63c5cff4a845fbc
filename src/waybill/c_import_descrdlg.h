#pragma once

// "報關品名": the customs item lines of one waybill (waybill mode, opened
// modally by the check dialogs with a number) or the free list of the menu
// (menu mode, no number, an MDI child). Lines are added and changed only in
// the line dialog (c_import_adddescrdlg.h), which marks them in the list
// (idnum 1 added, 2 changed); 保存(F2) sends the marked lines to the server.
//
// Menu mode keeps its marked lines in the local table descrno: written
// each time a line is marked, saved or removed, so a crash before saving
// loses no typed line, and read back when the list opens again.
//
// Buttons of the base's toolbar: BitBtn_add "新增(F1)", BitBtn_save
// "保存(F2)", BitBtn_update "修改(F3)", BitBtn_prior "上一筆(F5)",
// BitBtn_next "下一筆(F6)", BitBtn_del "刪除(DEL)", BitBtn_excel "EXCEL",
// BitBtn_close "關閉(ESC)". Label_jobno "運單號碼:" and Label_jobno_value.

#include "basicdlg.h"

#include <memory>

class QCloseEvent;
class QLabel;
class Tgetdescr;
class Tsavedescr;
class TBitBtn;

class Tc_import_descrdialog : public Tbasicdialog {
    Q_OBJECT
public:
    explicit Tc_import_descrdialog(const QString& jobno, QWidget* parent = nullptr);
    ~Tc_import_descrdialog() override;

    static Tc_import_descrdialog* create_for_waybill(const QString& jobno, QWidget* parent = nullptr);

    const QString jobno;
    bool menu_mode() const { return jobno.isEmpty(); }
    RecordSet* list() const { return ADOQuery; }

    // 保存(F2): true when it ran through every marked line.
    bool save_marked_lines();
    // Menu mode: the marked lines into the local table (nothing elsewhere).
    bool keep_lines_locally();

    void BitBtn_addClick();
    void BitBtn_updateClick();
    void BitBtn_priorClick();
    void BitBtn_nextClick();

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;
    void BitBtn_del1Click() override;
    // Every way of closing (關閉, Esc, the window's close) comes here.
    void reject() override;

private:
    void open_list();
    void run_line_dialog(int mode);
    bool has_marked_lines() const;

    QLabel* Label_jobno = nullptr;
    QLabel* Label_jobno_value = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_prior = nullptr;
    TBitBtn* BitBtn_next = nullptr;

    std::unique_ptr<Tgetdescr> getdescr_;
    std::unique_ptr<Tsavedescr> savedescr_;
    bool shown_once_ = false;
    bool closing_checked_ = false;
};
