#pragma once

// Keeps laying a document out linear in the length of its paragraphs, and repainting a
// long paragraph cheap.
//
// Qt wraps a word wider than a line only after measuring the rest of the word once more
// for each line, so a paragraph holding a word of c characters costs about c times its
// lines to lay out, again at every change in it. A row of recorded keys is such a word:
// recording puts no blank between keys. Wrapped anywhere (between any two characters a
// caret may stand between), no word is measured twice, and a row without a blank wraps
// exactly as before; only paragraphs of words end their lines inside words. So a document
// wraps anywhere from the change that brings a paragraph holding a word of more than
// kLongWord characters, and at word boundaries again once the change that takes the last
// of them is laid out. Wrapped at word boundaries, a text can grow taller (its lines hold
// less, down to about half as much): it goes back only while it stays well within the
// height it may take, so it never reaches the height Qt cannot lay out.
//
// Qt also drops a paragraph's shaped text once it has laid it out, and placing the caret
// (each blink) or painting a line shapes and analyses the whole paragraph again: a
// paragraph of kKeptParagraph characters or more keeps its shaped text instead.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <QStringView>
#include <QTextDocument>
#include <memory>

class LinearWrap : public QObject {
    Q_OBJECT
public:
    // Words longer than this make a paragraph costly to lay out at word boundaries: each
    // costs at most its characters times its lines, within a few milliseconds.
    static constexpr qsizetype kLongWord = 512;
    static constexpr int kKeptParagraph = 4096;
    // How much taller wrapping at word boundaries may make a text, at the most.
    static constexpr qreal kWordWrapGrowth = 3;

    // Follows the document's changes from now on; its present paragraphs are looked at
    // at once. mostHeight: how tall the document may be laid out.
    LinearWrap(QTextDocument* document, qreal mostHeight);
    ~LinearWrap() override;

    // Whether the text holds a word of more than kLongWord characters: characters between
    // two places where Qt's line breaking may end a line. Linear in the text; stops at the
    // first such word.
    static bool HasLongWord(QStringView text);
    bool WrapsAnywhere() const;
    // Paragraphs holding a long word now.
    int LongParagraphs() const { return *m_longParagraphs; }
    // False while a change that took the last long word waits to be laid out before the
    // text may wrap at word boundaries again.
    bool Settled() const { return !m_wrapAtWordsQueued; }

private:
    void OnContentsChange(int position, int removed, int added);
    void Mark(const QTextBlock& block);
    void ApplyWrapMode();
    void WrapAtWordsIfRoom();

    QPointer<QTextDocument> m_document;
    qreal m_mostHeight;
    bool m_managed = false;
    bool m_wrapAtWordsQueued = false;
    // Counted by the marks on the paragraphs, which Qt deletes with them.
    std::shared_ptr<int> m_longParagraphs = std::make_shared<int>(0);
};
