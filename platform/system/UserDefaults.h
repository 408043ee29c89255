#pragma once
// The user-defaults store: a few typed values kept across launches in the
// platform's settings file (~/.config/Quillmo/Quillmo.conf for the shared
// store). In: a key and a value. Out: the stored value, or the type's default
// (false, 0, empty) when the key was never written or its stored text does not
// read as that type (a hand-edited or damaged file never yields garbage).
// Writes are synced at once so that a value survives a crash right after it.
// Main thread only, like the screens that use it.

#include <QSettings>
#include <QString>

#include <memory>

class UserDefaults {
public:
    // The process-wide store in the standard settings location.
    static UserDefaults& shared();

    // A store on its own INI file (tests, or a second profile).
    explicit UserDefaults(const QString& iniPath);
    ~UserDefaults();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    bool boolForKey(const QString& key) const;
    void setBool(const QString& key, bool value);

    qint64 integerForKey(const QString& key) const;
    void setInteger(const QString& key, qint64 value);

    QString stringForKey(const QString& key) const;
    void setString(const QString& key, const QString& value);

    bool contains(const QString& key) const;
    void remove(const QString& key);

private:
    UserDefaults();
    void write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
};
