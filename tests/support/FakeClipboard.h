#pragma once

#include "Clipboard.h"

#include <QMimeData>
#include <QStringList>
#include <memory>

// Stands in for the platform clipboard while it lives: keeps its own content, records
// each publish, and can refuse the next ones. Restores the backend it replaced.
class FakeClipboard final : public ClipboardBackend {
public:
    FakeClipboard();
    ~FakeClipboard() override;
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    const QMimeData* Content() override { return m_content.get(); }
    bool Publish(std::unique_ptr<QMimeData> data) override;

    // Puts content on the clipboard as another program would (not counted as a publish).
    void Offer(const QString& mimeType, const QByteArray& bytes);
    void OfferData(std::unique_ptr<QMimeData> data) { m_content = std::move(data); }
    void Clear() { m_content.reset(); }

    // The next count publishes are refused.
    void RefusePublishes(int count = 1) { m_refusals = count; }
    int PublishCount() const { return m_publishes; }
    QStringList Formats() const { return m_content ? m_content->formats() : QStringList(); }
    QByteArray Bytes(const QString& mimeType) const { return m_content ? m_content->data(mimeType) : QByteArray(); }

private:
    ClipboardBackend* m_previous;
    std::unique_ptr<QMimeData> m_content;
    int m_refusals = 0;
    int m_publishes = 0;
};
