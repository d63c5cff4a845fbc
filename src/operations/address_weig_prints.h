#pragma once

// The receiving list's print: s_address.frf (s_address_3.frf in network kx,
// which shows the freight into the centre). Printed "by party", the rows
// come ordered by hand-over party so that each party's parcels stand
// together, under a head naming the party.

#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;
class RecordSet;

namespace address_weig_prints {

inline const QString report_key = QStringLiteral("電子稱收件");

// The template of the list by network.
QString template_for(const QString& network);
const QStringList& template_files();

// Memo_companyname, Memo_lister, Memo_datetime and Memo_reachdate.
QList<QPair<QString, QString>> memos(const QString& company_name, const QString& userid, const QString& now_text);

// Declares the templates in the report catalogue.
void declare_reports();

// Prints `list` (the receiving list) in the preview; false when nothing was
// shown (the missing template is reported on `owner`).
bool print_list(QWidget* owner, RecordSet* list, bool by_party);

}  // namespace address_weig_prints
