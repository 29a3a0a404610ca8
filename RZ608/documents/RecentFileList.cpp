/*
 * Keeps the recent paths in memory and mirrors them in the current profile. Add and Remove write
 * the whole list back at once, and ReadList rebuilds the list from the numbered entries.
 */
#include "RecentFileList.h"

#include "LocalPath.h"
#include "SettingsStores.h"

#include <QFileInfo>

RecentFileList::RecentFileList(int size, const QString& section, const QString& entryFormat)
    : m_nSize(size), m_strSection(section), m_strEntryFormat(entryFormat)
{
}

QString RecentFileList::EntryName(int index) const
{
    QString name = m_strEntryFormat;
    // Every "%d" in the format becomes the one-based index, so with "File%d" index 0 names File1.
    return name.replace(QStringLiteral("%d"), QString::number(index + 1));
}

void RecentFileList::Add(const QString& path)
{
    // The path is stored as LocalPath::Absolute gives it. removeAll then drops any earlier copy
    // before the prepend, so no path is listed twice.
    const QString full = LocalPath::Absolute(path);
    m_arrNames.removeAll(full);
    m_arrNames.prepend(full);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
    WriteList();
}

void RecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_arrNames.size())
        return;
    m_arrNames.removeAt(index);
    WriteList();
}

void RecentFileList::Clear()
{
    while (!m_arrNames.isEmpty())
        Remove(int(m_arrNames.size()) - 1);
}

void RecentFileList::ReadList()
{
    m_arrNames.clear();
    const ProfileStore store(CurrentProfileName());
    // Empty entries are skipped, so gaps in the profile close up rather than leaving empty slots
    // in the list.
    for (int i = 0; i < m_nSize; ++i) {
        const QString name = store.GetProfileString(m_strSection, EntryName(i));
        if (!name.isEmpty())
            m_arrNames.append(name);
    }
}

bool RecentFileList::WriteList() const
{
    ProfileStore store(CurrentProfileName());
    bool written = true;
    // Slots past the list's end are removed, so a shortened list leaves no stale keys behind. The
    // result is false if any write fails or the sync fails.
    for (int i = 0; i < m_nSize; ++i) {
        if (i < m_arrNames.size())
            written &= store.WriteProfileString(m_strSection, EntryName(i), m_arrNames[i]);
        else
            store.RemoveEntry(m_strSection, EntryName(i));
    }
    return store.Sync() && written;
}
