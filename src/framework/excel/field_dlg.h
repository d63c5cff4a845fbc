#pragma once

// The column chooser: the user decides which columns of a list grid are
// shown, for now (確定) or for good (保存格式 stores the shown titles in
// fieldtype.ini under the window's caption, which apply_grid_columns_ini
// reads when the window opens again).
//
// ColumnChooser is the two lists and four move buttons, and
// ColumnChoiceDialog the frame around them, that this dialog and the Excel
// column dialogs share.

#include "dialogfrm.h"

#include <QStringList>
#include <QWidget>

class DataGrid;
class QGroupBox;
class QHBoxLayout;
class QListWidget;

// Two lists of titles, "left out" (ListBox_no) and "taken" (ListBox_yes),
// each in a group box, with ">", ">>", "<<" and "<" between them. One
// selection at a time per list; a double click moves the clicked title
// across. A moved title goes to the end of the other list.
class ColumnChooser : public QWidget {
    Q_OBJECT
public:
    ColumnChooser(const QString& no_caption, const QString& yes_caption, QWidget* parent = nullptr);

    QGroupBox* GroupBox_no = nullptr;
    QGroupBox* GroupBox_yes = nullptr;
    QListWidget* ListBox_no = nullptr;
    QListWidget* ListBox_yes = nullptr;
    QPushButton* BitBtn_right = nullptr;     // ">"
    QPushButton* BitBtn_rightall = nullptr;  // ">>"
    QPushButton* BitBtn_leftall = nullptr;   // "<<"
    QPushButton* BitBtn_left = nullptr;      // "<"

    void set_titles(const QStringList& no, const QStringList& yes);
    QStringList no_titles() const;
    QStringList yes_titles() const;

    // The selected title of ListBox_no to the end of ListBox_yes; nothing
    // when none is selected.
    void BitBtn_rightClick();
    void BitBtn_leftClick();
    // Every title, in order, to the end of the other list.
    void BitBtn_rightallClick();
    void BitBtn_leftallClick();
};

// A column dialog over a grid: the chooser fills Panel1 above a row of the
// heir's buttons.
class ColumnChoiceDialog : public TdialogForm {
    Q_OBJECT
public:
    DataGrid* grid() const { return grid_; }

protected:
    // The chooser's lists are captioned `no_caption` and `yes_caption`.
    ColumnChoiceDialog(DataGrid* grid, const QString& no_caption, const QString& yes_caption, QWidget* parent);

    // The titles of the grid's shown (or hidden) columns, in grid order.
    QStringList column_titles(bool shown) const;
    // The row under the chooser: the heir adds its buttons.
    QHBoxLayout* button_row() const { return button_row_; }

    ColumnChooser* chooser = nullptr;
    // The chooser's controls under their own names.
    QListWidget* ListBox_no = nullptr;
    QListWidget* ListBox_yes = nullptr;
    QPushButton* BitBtn_right = nullptr;
    QPushButton* BitBtn_rightall = nullptr;
    QPushButton* BitBtn_leftall = nullptr;
    QPushButton* BitBtn_left = nullptr;

private:
    DataGrid* grid_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
};

class Tfield_dialog : public ColumnChoiceDialog {
    Q_OBJECT
public:
    // Lists the titles of the grid's visible columns in ListBox_yes ("顯示字段")
    // and of its hidden ones in ListBox_no ("不顯示字段"), in grid order.
    // `key_caption` is the creator's window caption: the fieldtype.ini
    // section and key.
    Tfield_dialog(DataGrid* grid, const QString& key_caption, QWidget* parent = nullptr);
    ~Tfield_dialog() override;

    QString key_caption() const { return key_; }

    // Shows the columns titled in ListBox_yes and hides those in
    // ListBox_no (the first column of each title), then accepts. The column
    // order does not change.
    void BitBtn3Click();
    // Closes; the grid is unchanged.
    void BitBtn4Click();
    // Stores ListBox_yes in fieldtype.ini and says "格式保存成功！！！";
    // neither applies nor closes. A failed write says nothing.
    void BitBtn_okClick();

protected:
    QPushButton* BitBtn3 = nullptr;    // "確定", the default button
    QPushButton* BitBtn4 = nullptr;    // "取消"
    QPushButton* BitBtn_ok = nullptr;  // "保存格式"

private:
    QString key_;
};
