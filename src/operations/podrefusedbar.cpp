/*
 * Shows a red notice with a button while refused records of one status code exist. The owner calls
 * refresh() to count them anew; the button opens the dialog on them, and a change made there is
 * passed on by the buffer_changed signal.
 */
#include "podrefusedbar.h"

#include "namedcontrol.h"
#include "refusedpod.h"
#include "s_podrefuseddlg.h"
#include "seam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PodRefusedBar::PodRefusedBar(const QString& stat_code, QWidget* parent) : QFrame(parent), stat_code_(stat_code)
{
    setObjectName(QStringLiteral("Panel_refused"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    Label_refused = make_control<QLabel>(this, "Label_refused");
    Label_refused->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    BitBtn_refused = make_button<QPushButton>(this, "BitBtn_refused", QStringLiteral("被拒收記錄"));
    row->addWidget(Label_refused, 1);
    row->addWidget(BitBtn_refused);
    connect(BitBtn_refused, &QPushButton::clicked, this, [this] { show_rows(); });
    // Nothing is counted at construction, so the bar stays hidden until the first refresh() finds
    // a record.
    hide();
}

PodRefusedBar::~PodRefusedBar() = default;

QString PodRefusedBar::notice_text(int count)
{
    return QStringLiteral("有 %1 條記錄被服務器拒收，已移出列表另存，請按「被拒收記錄」查看、修改後重新上傳或刪除。").arg(count);
}

void PodRefusedBar::refresh()
{
    count_ = refused_pod::count(stat_code_);
    Label_refused->setText(notice_text(count_));
    setVisible(count_ > 0);
}

void PodRefusedBar::show_rows()
{
    Ts_podrefused_dialog dialog(stat_code_, window());
    seam::run_dialog(&dialog);
    // The dialog may have changed the number of records; counting before the signal means a
    // listener already finds the bar up to date.
    refresh();
    if (dialog.buffer_changed())
        emit buffer_changed();
}
