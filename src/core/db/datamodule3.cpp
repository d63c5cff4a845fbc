/*
 * Makes the last constructed module reachable through instance(), nullptr without one.
 */
#include "datamodule3.h"

namespace {
TDataModule3* live_module = nullptr;
}

TDataModule3::TDataModule3(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule3"));
    live_module = this;
}

TDataModule3::~TDataModule3()
{
    // An older module's end must not clear a newer one's pointer.
    if (live_module == this)
        live_module = nullptr;
}

TDataModule3* TDataModule3::instance()
{
    return live_module;
}
