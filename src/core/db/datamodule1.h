#pragma once

// The server data module: the program's link to the central database, the
// core's own procedure components and the key check. Modules own their
// procedures in their data classes (dataclass.h).

#include "d_getuser.h"
#include "d_insertpod.h"
#include "d_linkserver.h"
#include "d_table_delete.h"
#include "serverlink.h"

#include <utility>

#include <QObject>

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    // The live module, or nullptr before it is created and after it is gone.
    static TDataModule1* instance();
    // The live module's server link (ADOConnection), or nullptr.
    static ServerLink* server_link();

    // True when no row of `table` has `value` in `field` (a LIKE comparison,
    // so "%" and "_" in the value match as wildcards, without regard to case).
    // Table and field names come from the program, never from input; a check
    // that cannot run does not block the save and answers true.
    bool key_is_free(const QString& table, const QString& field, const QString& value);

    // A component by its name (exact spelling), or nullptr.
    DataClass* component(const QString& name);
    QList<std::pair<QString, DataClass*>> components();

    ServerLink ADOConnection{QStringLiteral("kestrova")};

    Tgetuser ADOStored_getuser{&ADOConnection};
    Tlinkserver ADOStored_getdate{&ADOConnection};
    Ttable_delete ADOStored_table_delete{&ADOConnection};
    Tinsertpod ADOStored_insertpod{&ADOConnection};
};
