/*
 * Reads and writes typed values through one QSettings object, opened in the default location or on
 * a given INI path. The setters and remove() sync at once; the getters convert whatever is stored
 * and fall back to the type's default.
 */
#include "platform/system/UserDefaults.h"

UserDefaults& UserDefaults::shared()
{
    static UserDefaults store;
    return store;
}

UserDefaults::UserDefaults()
    : m_settings(std::make_unique<QSettings>())
{
}

UserDefaults::UserDefaults(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    // A value set in this run is still a bool here, while one loaded from an INI file comes back
    // as text.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // INI files hold text; only the two spellings we write count as true.
    const QString text = v.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

void UserDefaults::setBool(const QString& key, bool value)
{
    write(key, value);
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    bool ok = false;
    // Going through text reads a stored number and a hand-typed one alike; "12abc", "3.5" or a
    // value beyond 64 bits gives 0.
    const qint64 n = m_settings->value(key).toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void UserDefaults::setInteger(const QString& key, qint64 value)
{
    write(key, value);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

void UserDefaults::setString(const QString& key, const QString& value)
{
    write(key, value);
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void UserDefaults::remove(const QString& key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void UserDefaults::write(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}
