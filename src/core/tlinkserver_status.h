#pragma once

// How every module calls the server: preparing procedures, opening queries
// and running procedures with the shared handling of a lost link, and the
// standard error boxes.

#include "dberror.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QWidget;
class RecordSet;
class StoredProc;

// "打開數據表失敗！！！(<table>)", title "錯誤".
void warn_table_open_failed(QWidget* owner, const QString& table);
// "打開注冊表失敗，請重新設置！！！", title "錯誤".
void warn_registry_open_failed(QWidget* owner);
