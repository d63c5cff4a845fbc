#pragma once

// Chooses which of a grid's visible columns go into an Excel workbook and
// exports them through the export engine, with the calling window's caption
// as the title line. The titles the user leaves out are remembered per
// calling window in format.ini (保存格式).

#include "field_dlg.h"

#include <QStringList>

// format.ini in the application folder: section and key are the window's
// caption, the value the left-out titles joined by ";".
namespace excel_format {
// The left-out titles remembered for the caption; empty when nothing is
// remembered or the file cannot be read.
QStringList read_left_out(const QString& caption);
// Replaces the caption's entry. False when the file cannot be written.
bool write_left_out(const QString& caption, const QStringList& titles);
}  // namespace excel_format

class Texcel_setformatdialog : public ColumnChoiceDialog {
    Q_OBJECT
public:
    // `caption` is the caller's window caption: the format.ini entry and the
    // workbook's title. Fills the lists from format.ini and the grid's
    // visible columns: ListBox_no "不導出字段", ListBox_yes "導出字段" in
    // export order.
    Texcel_setformatdialog(DataGrid* grid, const QString& caption, QWidget* parent = nullptr);
    ~Texcel_setformatdialog() override;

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

    // In button_row(): 保存格式, the export button and 取消.
    QPushButton* Button1 = nullptr;    // "導出EXCEL" (the big5 dialog's BitBtn2)
    QPushButton* BitBtn_ok = nullptr;  // "保存格式", the default button
    QPushButton* BitBtn3 = nullptr;    // "取消"

private:
    void fill_lists();

    QString key_;
};
