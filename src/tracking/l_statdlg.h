#pragma once

// The station picker "選擇站點" of the message board: one check box per
// station of the station cache; 確定 writes the ticked names, each followed
// by ";", in the tree's order into the board's target box.
//
// Controls (objectNames): TreeView (TCheckTreeView), BitBtn_ok "確定",
// BitBtn_close "取消".

#include "smalldlg.h"

#include <QPointer>

class QLineEdit;
class TCheckTreeView;

class Tl_statdialog : public Tsmalldialog {
    Q_OBJECT
public:
    // `target` receives the choice (not owned).
    explicit Tl_statdialog(QLineEdit* target, QWidget* parent = nullptr);
    ~Tl_statdialog() override;

    // 確定: more than 30 stations warn "站點數量不能超過30個！！！" and keep
    // the picker open; otherwise the text (empty when nothing is ticked)
    // goes to the target and the picker closes.
    void BitBtn_okClick();

    // The ticked names as the target text.
    QString chosen_text() const;

protected:
    TCheckTreeView* TreeView = nullptr;

private:
    void load_stations();

    QPointer<QLineEdit> target_;
};
