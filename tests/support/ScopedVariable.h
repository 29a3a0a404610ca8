#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

// An environment variable changed for the scope's life: restored (or removed again)
// when it ends.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* name) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

    void Set(const QString& value) { qputenv(m_name, QFile::encodeName(value)); }
    void Unset() { qunsetenv(m_name); }

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};
