#pragma once

// The customs data module: the link to the customs broker's server, which
// receives customs declarations. The connection is built from cocustom.ini
// each time the declarations are pushed.

#include "serverlink.h"


#include <QObject>

class TDataModule3 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule3(QObject* parent = nullptr);
    ~TDataModule3() override;

    static TDataModule3* instance();

    ServerLink ADOConnection{QStringLiteral("customs")};
};
