#pragma once

// The customs data module: the link to the customs broker's server, which
// receives customs declarations. The connection is built from cocustom.ini
// each time the declarations are pushed.

#include "serverlink.h"
#include "storedproc.h"

#include <QObject>

class TDataModule3 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule3(QObject* parent = nullptr);
    ~TDataModule3() override;

    static TDataModule3* instance();

    ServerLink ADOConnection{QStringLiteral("customs")};
    StoredProc ADOStored_EIDECLM{ADOConnection, QStringLiteral("ADOStored_EIDECLM"),
                                 QStringLiteral("st_kestrova_insert_eideclm20060616;1")};
    StoredProc ADOStored_EIDECLH{ADOConnection, QStringLiteral("ADOStored_EIDECLH"),
                                 QStringLiteral("st_kestrova_insert_eideclh20060616;1")};
    StoredProc ADOStored_EIDECli{ADOConnection, QStringLiteral("ADOStored_EIDECli"),
                                 QStringLiteral("st_kestrova_insert_eidecli20060616;1")};
};
