#pragma once

// The paper dialog "紙張設置" of one report: the papers of the station's
// printer.ini, the one the report prints on marked "(當前紙張)". Clicking a
// paper shows its size; 設置默認值 makes the selected paper the report's and
// the list paper values (listpaper.h). The caller runs it modally and then
// releases it.
//
// Controls (objectNames):
//   GroupBox_papers "當前可選紙張" holding ListBox, the papers
//   GroupBox_unit "單位:0.1mm" holding
//     Label1 "寬度:", Label_width (the selected paper's width), Label3 "mm"
//     Label2 "高度:", Label_height (its height), Label4 "mm"
//   BitBtn_add "新增紙張", BitBtn_delete "刪除紙張" (both hidden)
//   BitBtn_default "設置默認值", BitBtn_close "關閉"

#include "dialogfrm.h"
#include "reportpage.h"

#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QListWidget;

class Ts_printsize_dialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Ts_printsize_dialog(QWidget* parent = nullptr);
    ~Ts_printsize_dialog() override;

    // The dialog for the report whose paper printer.ini names under
    // `report_key` in [SIZE] ("清單打印", "電子稱收件").
    static Ts_printsize_dialog* create_for_report(QWidget* owner, const QString& report_key);

    QString report_key() const { return report_key_; }

    // 設置默認值: the selected paper, unless it is already the report's,
    // becomes the report's paper in printer.ini and the list paper values;
    // the list is read again with the new mark.
    void BitBtn_defaultClick();

protected:
    QGroupBox* GroupBox_papers = nullptr;
    QListWidget* ListBox = nullptr;
    QGroupBox* GroupBox_unit = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label_width = nullptr;
    QLabel* Label_height = nullptr;
    QPushButton* BitBtn_add = nullptr;
    QPushButton* BitBtn_delete = nullptr;
    QPushButton* BitBtn_default = nullptr;
    QPushButton* BitBtn_close = nullptr;

private:
    struct Paper {
        QString name;
        ReportPage page;
        bool current = false;  // the report's paper
    };

    // Fills the list from printer.ini and selects the report's paper.
    void load_papers();
    // The row of the selected paper, -1 for none.
    int selected_row() const;
    // The width and height of the paper in that row; blank for none.
    void show_paper(int row);

    QString report_key_;
    QList<Paper> papers_;  // one per row of ListBox
};
