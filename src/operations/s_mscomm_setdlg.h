#pragma once

// 電子稱設置: the scale types of weigher.ini, the one in use, and the baud
// rate and port of each. It changes only CURRTYPE and the RATE and COM of
// the listed types, and never creates the file. A change of the type in use
// reaches the main window at once (it takes effect at the next opening of
// the port).
//
// Controls (objectNames):
//   ListBox_type "可選用電子稱"  the types of TYPE; the current one reads
//                                  type + "(當前設置)"
//   GroupBox_edit "可修改區域":  ComboBox_rate 波特率, ComboBox_com 串口
//   BitBtn_default "設置默認值", BitBtn_edit "修改", BitBtn_save "保存",
//   BitBtn_cancel "取消", BitBtn_close "關閉"
// Browsing: the list, 設置默認值, 修改 and 關閉 work; editing (after 修改):
// the two boxes, 保存 and 取消. A box left with a text that is none of its
// items keeps the focus. Errors are swallowed: a write that fails leaves the
// dialog as it was.

#include "dialogfrm.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

class Ts_mscomm_setdialog : public TdialogForm {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("s_mscomm_setdialog");
    static inline const QString current_mark = QStringLiteral("(當前設置)");
    static const QStringList rates;
    static const QStringList ports;

    // `path`: the settings file; empty for weigher.ini of the application
    // folder.
    explicit Ts_mscomm_setdialog(const QString& path = {});
    ~Ts_mscomm_setdialog() override;

    void ListBox_typeClick();
    void BitBtn_defaultClick();
    void BitBtn_editClick();
    void BitBtn_saveClick();
    void BitBtn_cancelClick();

protected:
    QListWidget* ListBox_type = nullptr;
    QGroupBox* GroupBox_edit = nullptr;
    QComboBox* ComboBox_rate = nullptr;
    QComboBox* ComboBox_com = nullptr;
    QPushButton* BitBtn_default = nullptr;
    QPushButton* BitBtn_edit = nullptr;
    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_cancel = nullptr;
    QPushButton* BitBtn_close = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lists the types, marks and selects the current one.
    void fill_types();
    // The type of the selected item; empty when none is selected.
    QString selected_type() const;
    void show_type_values(const QString& type);
    void set_editing(bool editing);
    // The box's text made one of its items (trimmed, without regard to
    // case, given the item's spelling); false when it is none.
    static bool match_item(QComboBox* box);

    QString path_;
    QStringList types_;
};
