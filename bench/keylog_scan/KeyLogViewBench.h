#pragma once

// What the key-log view benchmarks share: an offscreen main window whose device is the
// Lumbra device, a key-log document with its view at a fixed size, and key logs of a
// given size written straight into the view's text.
#include "AnsweringBoxes.h"
#include "CommandRouter.h"
#include "FakeKeyLogHost.h"
#include "RZDevice1.h"
#include "app/DocumentTemplates.h"
#include "documents/CRZDocManager.h"
#include "documents/DocFrame.h"
#include "keylog/CKeyLogBar.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "messages/EnglishTexts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <initializer_list>
#include <limits>
#include <memory>

// Also the edit bar's owner (its notices go to the key-log view) with the command router
// the bar and the view find.
class LumbraBenchHost : public FakeKeyLogHost, public KeyLogBarOwner {
public:
    LumbraBenchHost() { router.setParent(this); }
    CRZDevice* GetDevice() const override { return const_cast<CRZDevice1*>(&lumbra); }
    LRESULT OnEditBarNotify(int32_t code, CharFormat* format) override
    {
        CTestKeyLogView* view = GetKeyLogView();
        return view ? view->OnEditBarNotify(code, format) : 0;
    }
    CRZDevice1 lumbra;
    CommandRouter router;
};

struct ViewBench {
    ViewBench()
    {
        InstallEnglishTexts();
        host = std::make_unique<LumbraBenchHost>();
        manager = std::make_unique<CRZDocManager>();
        RegisterDocTemplates(*manager, {});
        document = dynamic_cast<CTestKeyLogDoc*>(manager->Templates()[0]->OpenDocumentFile({}, true));
        view = document->GetKeyLogView();
        view->GetParentFrame()->resize(700, 500);
        view->GetParentFrame()->show();
    }
    ~ViewBench()
    {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
    }

    // keys key characters in several key faces, keysPerParagraph to a paragraph, each
    // paragraph followed by a line of comment text unless told otherwise; laid out before
    // returning.
    void Fill(int keys, int keysPerParagraph, bool comments = true)
    {
        QTextDocument* text = view->document();
        text->clear();
        QTextCursor cursor(text);
        QTextCharFormat key[3];
        const char* faces[] = {"DZW01", "DZW02", "DZW03"};
        const char glyphs[] = {'O', 'z', '7'};
        for (int i = 0; i < 3; ++i) {
            key[i].setFontFamilies({QString::fromLatin1(faces[i])});
            key[i].setFontPointSize(24);
        }
        QTextCharFormat comment;
        comment.setFontFamilies({QStringLiteral("Arial")});
        comment.setFontPointSize(24);
        cursor.beginEditBlock();
        for (int i = 0; i < keys; ++i) {
            cursor.insertText(QString(QChar(char16_t(uint8_t(glyphs[i % 3])))), key[i % 3]);
            if ((i + 1) % keysPerParagraph == 0 && (comments || i + 1 < keys)) {
                if (comments)
                    cursor.insertText(QStringLiteral(" next: enter the value"), comment);
                cursor.insertBlock();
            }
        }
        cursor.endEditBlock();
        text->documentLayout()->documentSize();
        QCoreApplication::processEvents();
    }

    AnsweringBoxes boxes{AnsweringBoxes::Log::Count};
    std::unique_ptr<LumbraBenchHost> host;
    std::unique_ptr<CRZDocManager> manager;
    CTestKeyLogDoc* document = nullptr;
    CTestKeyLogView* view = nullptr;
};

// Key-log sizes for a benchmark, those above TAVRIN_BENCH_MAX_KEYS left out (the test
// suite's brief run sets it).
inline void AddKeyLogSizes(benchmark::internal::Benchmark* benchmark, std::initializer_list<int> sizes)
{
    const QByteArray limit = qgetenv("TAVRIN_BENCH_MAX_KEYS");
    const int most = limit.isEmpty() ? std::numeric_limits<int>::max() : limit.toInt();
    for (int keys : sizes) {
        if (keys <= most)
            benchmark->Arg(keys);
    }
}

// One row of keys (a second argument of 0) against the same keys in rows of 60: 1,000
// keys, and 20,000 to 200,000 but for the test suite's brief run.
inline void KeyRows(benchmark::internal::Benchmark* benchmark)
{
    const QByteArray limit = qgetenv("TAVRIN_BENCH_MAX_KEYS");
    const int most = limit.isEmpty() ? std::numeric_limits<int>::max() : limit.toInt();
    for (int keys : {1000, 20000, 50000, 100000, 200000}) {
        for (int row : {0, 60}) {
            if (keys <= most)
                benchmark->Args({keys, row});
        }
    }
}

// The key-log sizes of the view benchmarks: 1,000, 10,000 and 50,000 keys.
inline void KeyLogSizes(benchmark::internal::Benchmark* benchmark)
{
    AddKeyLogSizes(benchmark, {1000, 10000, 50000});
}

inline std::unique_ptr<ViewBench>& ViewBenchHolder()
{
    static std::unique_ptr<ViewBench> bench;
    return bench;
}

inline ViewBench& TheViewBench()
{
    if (!ViewBenchHolder())
        ViewBenchHolder() = std::make_unique<ViewBench>();
    return *ViewBenchHolder();
}

#define RZ_VIEW_BENCH_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication app(argc, argv);                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        ViewBenchHolder().reset();                                                                           \
        return 0;                                                                                            \
    }
