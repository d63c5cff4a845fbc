#pragma once

// The notice every window that uploads scan records shows while rows of its
// kind are set aside (an upload moved them out of its list because the
// server refused their data): how many, and 被拒收記錄, which lists them
// for the clerk to correct and send again, or delete.
//
// Controls (objectNames): the bar itself Panel_refused, Label_refused (red),
// BitBtn_refused "被拒收記錄".

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

class PodRefusedBar : public QFrame {
    Q_OBJECT
public:
    // The rows of `stat_code`; all of them when it is empty.
    PodRefusedBar(const QString& stat_code, QWidget* parent);
    ~PodRefusedBar() override;

    QLabel* Label_refused = nullptr;
    QPushButton* BitBtn_refused = nullptr;

    // Which rows it counts and lists: those of `stat_code`, all when empty.
    void set_stat_code(const QString& stat_code) { stat_code_ = stat_code; }
    // Counts the rows again; the bar shows only while there are some.
    void refresh();
    // The rows set aside, counted by the last refresh().
    int count() const { return count_; }
    // Lists them (a modal dialog), then counts again.
    void show_rows();

    static QString notice_text(int count);

signals:
    // A row went back into the upload buffer: the window reads its list again.
    void buffer_changed();

private:
    QString stat_code_;
    int count_ = 0;
};
