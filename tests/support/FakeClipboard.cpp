/*
 * Installs itself as clipboard backend for its lifetime and puts back the one it replaced;
 * publishes go through a refusal counter first.
 */
#include "FakeClipboard.h"

FakeClipboard::FakeClipboard() : m_previous(SetClipboardBackend(this))
{
}

FakeClipboard::~FakeClipboard()
{
    SetClipboardBackend(m_previous);
}

bool FakeClipboard::Publish(std::unique_ptr<QMimeData> data)
{
    // A refused publish leaves both the content and the publish count untouched.
    if (m_refusals > 0) {
        --m_refusals;
        return false;
    }
    ++m_publishes;
    m_content = std::move(data);
    return true;
}

void FakeClipboard::Offer(const QString& mimeType, const QByteArray& bytes)
{
    if (!m_content)
        m_content = std::make_unique<QMimeData>();
    m_content->setData(mimeType, bytes);
}
