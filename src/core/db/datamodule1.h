#pragma once

// The server data module: the program's link to the central database, the
// procedure components that modules call through it, and the key check.

#include "serverlink.h"
#include "storedproc.h"

#include <QObject>

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    // The live module, or nullptr before it is created and after it is gone.
    static TDataModule1* instance();

    // True when no row of `table` has `value` in `field` (a LIKE comparison,
    // so "%" and "_" in the value match as wildcards, without regard to case).
    // Table and field names come from the program, never from input; a check
    // that cannot run does not block the save and answers true.
    bool key_is_free(const QString& table, const QString& field, const QString& value);

    // A component by its name, or nullptr.
    StoredProc* component(const QString& name);
    QList<StoredProc*> components();

    ServerLink ADOConnection{QStringLiteral("kestrova")};

#define KESTROVA_PROC(component_name, procedure) StoredProc component_name{ADOConnection, QStringLiteral(#component_name), QStringLiteral(procedure)};
#include "datamodule1_procs.inc"
#undef KESTROVA_PROC
};

// Signatures of the procedures the core itself calls.
void register_core_signatures();
