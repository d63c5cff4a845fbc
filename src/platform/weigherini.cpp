#include "weigherini.h"

#include "inifile.h"

#include <optional>

namespace {

std::optional<int> whole_number(const IniFile& ini, const QString& section, const QString& key)
{
    if (!ini.value_exists(section, key))
        return std::nullopt;
    bool ok = false;
    const int value = ini.read_string(section, key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

ScaleSettings read_scale_settings(const QString& path)
{
    ScaleSettings settings;
    const IniFile ini(path);
    settings.scale_type = ini.read_string(QStringLiteral("WEIGHER"), QStringLiteral("CURRTYPE")).trimmed().toUpper();
    if (settings.scale_type.isEmpty())
        return settings;
    const std::optional<int> rate = whole_number(ini, settings.scale_type, QStringLiteral("RATE"));
    const std::optional<int> port = whole_number(ini, settings.scale_type, QStringLiteral("COM"));
    if (rate && port) {
        settings.scale_rate = *rate;
        settings.scale_port = *port;
    }
    settings.device = ini.read_string(settings.scale_type, QStringLiteral("DEVICE")).trimmed();
    return settings;
}

QString scale_device_path(const ScaleSettings& settings)
{
    if (!settings.device.isEmpty())
        return settings.device;
    if (settings.scale_port < 1)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(settings.scale_port - 1);
}
