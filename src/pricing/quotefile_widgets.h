#pragma once

// Small widget helpers the quote file dialogs share.

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;
class RecordSet;

namespace quotefile {

// The combo's items become the column stano of the local cache `cache`
// (after the `first` items); false when the cache cannot be read (then only
// the `first` items).
bool fill_from_cache(QComboBox* combo, const QString& cache, const QStringList& first = {});
// The edit takes no more characters than the list's column holds.
void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column);

}  // namespace quotefile
