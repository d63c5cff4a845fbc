#pragma once

// Check dialog A's small customs item line dialog: "新增品名" (mode 1, stays
// open for the next line) or "修改品名" (mode 2, closes after the change).
// The line goes into check dialog A's line set only; the server sees it when
// the waybill is saved. The goods name comes from the goods list: a typed
// name that is not the chosen one is emptied when the field is left.

#include "addbasic_newdlg.h"

#include <QPointer>
#include <QString>

class QLineEdit;
class RecordSet;
class TButtonEdit;
class Tc_import_inter_checkdialog1;
class tnumberEdit;

class TC_Import_AddDescrdialog1 : public Taddbasic_newdialog {
    Q_OBJECT
public:
    // `item` is the current line's number in change mode (0 in add mode).
    static TC_Import_AddDescrdialog1* create_for_line(int mode, const QString& suffix, int item, const QString& jobno,
                                                      RecordSet* lines, Tc_import_inter_checkdialog1* owner);
    ~TC_Import_AddDescrdialog1() override;

    QLineEdit* Edit_jobno = nullptr;
    QLineEdit* Edit_BagNo = nullptr;
    QLineEdit* Edit_InouCode = nullptr;
    TButtonEdit* ButtonEdit_descr = nullptr;
    QLineEdit* Edit_Class = nullptr;
    tnumberEdit* edit_Qan = nullptr;
    tnumberEdit* Edit_Gw = nullptr;
    tnumberEdit* Edit_Nw = nullptr;

    // A goods row chosen from the list (the list button, F4).
    void choose_goods(const QString& code, const QString& name);
    // "保存(F2)": checks and puts the line into the owner's line set.
    void BitBtn_saveClick();
    void reset_line();

protected:
    bool FormShortCut(const QKeyEvent* key) override;

private:
    TC_Import_AddDescrdialog1(int mode, const QString& suffix, int item, const QString& jobno, RecordSet* lines,
                              Tc_import_inter_checkdialog1* owner);
    void fill_from_line();
    void open_goods_list();
    void descr_left();
    bool refuse(QWidget* field, const QString& text);
    int next_item() const;

    int item_;
    QString jobno_;
    RecordSet* lines_;
    QPointer<Tc_import_inter_checkdialog1> owner_;
    // The goods chosen from the list.
    QString goods_code_;
    QString goods_name_;
};
