#pragma once

// A program folder of its own for the log file, and the debugger's lines caught in
// memory instead of standard error.
#include "CpxDebugLog.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DebugLogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetProgramFolderOverride(m_folder.path());
        CpxDebugLog::SetDebuggerSink([this](std::string_view line) {
            std::lock_guard lock(m_sinkLock);
            m_debuggerLines.emplace_back(line);
        });
    }

    void TearDown() override
    {
        CpxDebugLog::SetDebuggerSink({});
        SetProgramFolderOverride({});
    }

    std::string PathOf(const char* fileName) const { return m_folder.filePath(fileName).toStdString(); }

    // The file's bytes, or nothing when there is no such file.
    std::string FileText(const char* fileName = kDebugLogFileName) const
    {
        QFile file(m_folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }

    bool FileExists(const char* fileName = kDebugLogFileName) const
    {
        return QFileInfo::exists(m_folder.filePath(fileName));
    }

    std::vector<std::string> TakeDebuggerLines()
    {
        std::lock_guard lock(m_sinkLock);
        return std::exchange(m_debuggerLines, {});
    }

    QTemporaryDir m_folder;

private:
    std::mutex m_sinkLock;
    std::vector<std::string> m_debuggerLines;
};
