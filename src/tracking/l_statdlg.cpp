/*
 * Lets the user tick stations and writes their names into a line edit owned by the caller. The
 * constructor fills the tree from the local cache, and OK checks the number ticked before it
 * writes the text and closes. The target's present text is not read back, so OK replaces it as a
 * whole.
 */
#include "l_statdlg.h"

#include "checktreeview.h"
#include "localcache.h"
#include "messageboard.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tl_statdialog::Tl_statdialog(QLineEdit* target, QWidget* parent) : Tsmalldialog(parent), target_(target)
{
    setObjectName(QStringLiteral("l_statdialog"));
    setWindowTitle(QStringLiteral("選擇站點"));
    resize(320, 460);
    BitBtn_close->setText(QStringLiteral("取消"));

    TreeView = make_control<TCheckTreeView>(Panel1, "TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setCheckBoxes(true);
    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(6, 6, 6, 6);
    client->addWidget(TreeView);

    connect(BitBtn_ok, &QPushButton::clicked, this, &Tl_statdialog::BitBtn_okClick);
    load_stations();
}

Tl_statdialog::~Tl_statdialog() = default;

void Tl_statdialog::load_stations()
{
    RecordSet stations;
    // Without the cache there is nothing to choose from; the board then
    // still offers "所有".
    if (!open_local_cache(&stations, QStringLiteral("stat")))
        return;
    // Names are trimmed and blank ones skipped, so each node has text for chosen_text to write.
    for (int row = 0; row < stations.record_count(); ++row) {
        const QString name = stations.value(row, QStringLiteral("station")).toString().trimmed();
        if (!name.isEmpty())
            TreeView->add_node(nullptr, name);
    }
    TreeView->expandAll();
}

// Ticking A and C gives "A;C;", with a semicolon after the last name too; no tick gives an empty
// string.
QString Tl_statdialog::chosen_text() const
{
    QString text;
    for (int i = 0; i < TreeView->node_count(); ++i) {
        if (TreeView->get_checked(i))
            text += TreeView->node(i)->text(0) + QLatin1Char(';');
    }
    return text;
}

void Tl_statdialog::BitBtn_okClick()
{
    int ticked = 0;
    for (int i = 0; i < TreeView->node_count(); ++i)
        ticked += TreeView->get_checked(i) ? 1 : 0;
    // With a limit of 30, 30 ticks pass and 31 warn. The return leaves both the picker and the
    // target unchanged.
    if (ticked > messageboard::max_stations) {
        seam::warning(this, QStringLiteral("站點數量不能超過30個！！！"));
        return;
    }
    // target_ is a QPointer, so it is null if the line edit has been destroyed; the picker then
    // just closes.
    if (target_)
        target_->setText(chosen_text());
    accept();
}
