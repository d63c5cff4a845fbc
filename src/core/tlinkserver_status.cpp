/*
 * Shows the standard error boxes for a table or a registry that failed to open.
 */
#include "tlinkserver_status.h"

#include "seam.h"

void warn_table_open_failed(QWidget* owner, const QString& table)
{
    seam::error(owner, QStringLiteral("打開數據表失敗！！！(%1)").arg(table));
}

void warn_registry_open_failed(QWidget* owner)
{
    seam::error(owner, QStringLiteral("打開注冊表失敗，請重新設置！！！"));
}
