#pragma once
// A fixture that points HOME at a fresh temporary folder for one test, so that
// the image store (under the test-mode data folder, which follows HOME) starts
// empty and never meets another test program's files.

#include "engine/QMFileManager.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        ASSERT_TRUE(storeDir().startsWith(m_home.path())) << storeDir().toStdString();
    }

    void TearDown() override { qputenv("HOME", m_oldHome); }

    static QString storeDir() { return QMFileManager::shared().imagesDirectory(); }
    static QStringList storeFiles() { return QDir(storeDir()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
};
