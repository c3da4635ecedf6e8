#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A fresh working directory for a test that constructs the main window, which loads
// "data/boxoffice2013.dat" relative to it. The previous working directory comes back when this
// goes out of scope.
class WorkingDirectory
{
public:
    // Without a fixture the directory holds no default data file.
    explicit WorkingDirectory(const QString &defaultDataFixture = QString())
        : previous(QDir::currentPath())
    {
        ready = dir.isValid();
        if (ready && !defaultDataFixture.isEmpty()) {
            ready = QDir(dir.path()).mkdir(QStringLiteral("data"))
                    && QFile::copy(defaultDataFixture,
                                   dir.filePath(QStringLiteral("data/boxoffice2013.dat")));
        }
        ready = ready && QDir::setCurrent(dir.path());
    }
    ~WorkingDirectory() { QDir::setCurrent(previous); }

    bool isReady() const { return ready; }
    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QString previous;
    QTemporaryDir dir;
    bool ready = false;
};
