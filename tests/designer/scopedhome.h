#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A home folder of the test's own for as long as the object lives: HOME and XDG_CONFIG_HOME point
// into a temporary folder (so the documents folder, the working folder of runs, is the test's),
// and both come back as they were.
class ScopedHome
{
public:
    ScopedHome() : m_savedHome(qgetenv("HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~ScopedHome()
    {
        qputenv("HOME", m_savedHome);
        if (m_savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
};
