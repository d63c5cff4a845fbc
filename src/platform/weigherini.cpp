/*
 * Reads and writes the scale settings, with each function building its own IniFile from the path
 * it is given. The type in use names the section that holds its rate, port and device. Writing
 * does not notify anyone: whoever changes the file calls weigher_settings_changed() afterwards to
 * run the listener.
 */
#include "weigherini.h"

#include "inifile.h"

#include <optional>

namespace {

// Empty when the key is missing or its trimmed text does not fit an int, so a caller can tell that
// apart from a stored 0.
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
    // The upper-cased form is also the section name used below, whereas read_weigher_type_values()
    // uses the type as passed.
    settings.scale_type = ini.read_string(QStringLiteral("WEIGHER"), QStringLiteral("CURRTYPE")).trimmed().toUpper();
    if (settings.scale_type.isEmpty())
        return settings;
    const std::optional<int> rate = whole_number(ini, settings.scale_type, QStringLiteral("RATE"));
    const std::optional<int> port = whole_number(ini, settings.scale_type, QStringLiteral("COM"));
    // Both or neither: RATE=9600 without a valid COM still leaves 4800 baud on port 1. DEVICE is
    // read regardless.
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
    // Port numbers start at 1 and device numbers at 0, so port 1 is /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(settings.scale_port - 1);
}

namespace {

const QString weigher_section = QStringLiteral("WEIGHER");

std::function<void()>& settings_listener()
{
    static std::function<void()> listener;
    return listener;
}

} // namespace

QStringList read_weigher_types(const QString& path)
{
    QStringList types;
    const QStringList items = IniFile(path).read_string(weigher_section, QStringLiteral("TYPE")).split(QLatin1Char(','));
    for (const QString& item : items)
        if (const QString type = item.trimmed(); !type.isEmpty())
            types << type;
    return types;
}

QString read_weigher_current(const QString& path)
{
    return IniFile(path).read_string(weigher_section, QStringLiteral("CURRTYPE")).trimmed();
}

WeigherTypeValues read_weigher_type_values(const QString& path, const QString& type)
{
    const IniFile ini(path);
    return {ini.read_string(type, QStringLiteral("RATE")).trimmed(), ini.read_string(type, QStringLiteral("COM")).trimmed()};
}

bool write_weigher_current(const QString& path, const QString& type)
{
    IniFile ini(path);
    // Checking that the file exists comes first, so a missing file is never written to.
    return ini.exists() && ini.write_string(weigher_section, QStringLiteral("CURRTYPE"), type);
}

bool write_weigher_type_values(const QString& path, const QString& type, const WeigherTypeValues& values)
{
    IniFile ini(path);
    // RATE goes before COM, so on false the new rate may already be stored.
    return ini.exists() && ini.write_string(type, QStringLiteral("RATE"), values.rate)
        && ini.write_string(type, QStringLiteral("COM"), values.com);
}

void set_weigher_settings_listener(std::function<void()> listener)
{
    // There is one listener: a new one replaces the last, and an empty function removes it.
    settings_listener() = std::move(listener);
}

void weigher_settings_changed()
{
    if (settings_listener())
        settings_listener()();
}
