#pragma once

// The recent-file list: at most four paths, newest first, kept in the model's user
// profile (group "Recent File List", keys File1 to File4). Every change is written
// through at once, so the list survives however the program ends.
#include <QString>
#include <QStringList>

class RecentFileList {
public:
    static constexpr int kDefaultSize = 4;

    explicit RecentFileList(int size = kDefaultSize,
                            const QString& section = QStringLiteral("Recent File List"),
                            const QString& entryFormat = QStringLiteral("File%d"));

    int GetSize() const { return m_nSize; }
    int Count() const { return int(m_arrNames.size()); }
    const QString& operator[](int index) const { return m_arrNames[index]; }
    const QStringList& Names() const { return m_arrNames; }

    // Puts the path first; a path already listed moves to the front, the oldest falls
    // off a full list.
    void Add(const QString& path);
    void Remove(int index);
    // Removes every entry, the last first.
    void Clear();

    void ReadList();
    bool WriteList() const;

private:
    QString EntryName(int index) const;

    int m_nSize;
    QString m_strSection;
    QString m_strEntryFormat;
    QStringList m_arrNames;
};
