/*
 * Prepares the input widgets of the quote dialogs from a local cache and from the column sizes of
 * a record set.
 */
#include "quotefile_widgets.h"

#include "localcache.h"
#include "recordset.h"

#include <QComboBox>
#include <QLineEdit>

namespace quotefile {

bool fill_from_cache(QComboBox* combo, const QString& cache, const QStringList& first)
{
    RecordSet rows;
    const bool read = open_local_cache(&rows, cache);
    QStringList items = first;
    for (int i = 0; i < rows.record_count(); ++i)
        items << rows.value(i, QStringLiteral("stano")).toString().trimmed();
    // clear() would also wipe what the user typed, so the text is kept and put back without
    // selecting an item.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    return read;
}

void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column)
{
    const int index = list ? list->field_index(column) : -1;
    // A column that is absent or reports no size leaves the edit's limit unchanged.
    if (index >= 0 && list->fields().at(index).size > 0)
        edit->setMaxLength(list->fields().at(index).size);
}

}  // namespace quotefile
