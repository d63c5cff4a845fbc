#pragma once

// Chooses which of a grid's visible columns go into an Excel workbook and
// exports them through the export engine, with the calling window's caption
// as the title line. The titles the user leaves out are remembered per
// calling window in format.ini (保存格式).

#include "dialogfrm.h"

#include <QStringList>

class ColumnChooser;
class DataGrid;
class QHBoxLayout;
class QListWidget;

// format.ini in the application folder: section and key are the window's
// caption, the value the left-out titles joined by ";".
namespace excel_format {
// The left-out titles remembered for the caption; empty when nothing is
// remembered or the file cannot be read.
QStringList read_left_out(const QString& caption);
// Replaces the caption's entry. False when the file cannot be written.
bool write_left_out(const QString& caption, const QStringList& titles);
}  // namespace excel_format

class Texcel_setformatdialog : public TdialogForm {
    Q_OBJECT
public:
    // `caption` is the caller's window caption: the format.ini entry and the
    // workbook's title. Fills the lists from format.ini and the grid's
    // visible columns.
    Texcel_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent = nullptr);
    ~Texcel_setformatdialog() override;

    ColumnChooser* chooser = nullptr;
    QListWidget* ListBox_no = nullptr;   // in "不導出字段"
    QListWidget* ListBox_yes = nullptr;  // in "導出字段", in export order
    QPushButton* BitBtn_right = nullptr;
    QPushButton* BitBtn_rightall = nullptr;
    QPushButton* BitBtn_leftall = nullptr;
    QPushButton* BitBtn_left = nullptr;
    QPushButton* Button1 = nullptr;    // "導出EXCEL" (the big5 dialog's BitBtn2)
    QPushButton* BitBtn_ok = nullptr;  // "保存格式", the default button
    QPushButton* BitBtn3 = nullptr;    // "取消"

    DataGrid* grid() const { return grid_; }
    QString key_caption() const { return key_; }

    // Cuts the text up to the first ";" (or the whole text) off `list`,
    // ";" included, and returns it trimmed.
    static QString next_item(QString& list);

    // Remembers ListBox_no in format.ini and says "格式保存成功！！！". A
    // failed write says nothing. The dialog stays open.
    void BitBtn_okClick();
    // Asks for a file under app_dir/excel and exports ListBox_yes through
    // the engine. The dialog stays open.
    void Button1Click();

protected:
    enum class Variant { SetFormat, Big5 };
    Texcel_setformatdialog(DataGrid* grid, const QString& caption, Variant variant, QWidget* parent);
    // The row of 保存格式, the export button and 取消.
    QHBoxLayout* button_row() const { return button_row_; }

private:
    void fill_lists();

    DataGrid* grid_ = nullptr;
    QHBoxLayout* button_row_ = nullptr;
    QString key_;
};
