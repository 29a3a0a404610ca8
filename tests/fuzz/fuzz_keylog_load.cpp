// Any bytes as a key-log file, read by the key-log document into its view: nothing
// crashes, nothing is allocated from a size the file declares, a broken file ends in
// an exception the document reports; a file that loads saves and loads again with the
// same names, count and current record.
#include "messages/EnglishTexts.h"
#include "FakeKeyLogHost.h"
#include "MessageBoxes.h"
#include "documents/Archive.h"
#include "documents/DocumentTexts.h"
#include "documents/FileException.h"
#include "keylog/CKeylogMultiDocTmpl.h"
#include "keylog/CSubFile.h"
#include "keylog/CTestKeyLogDoc.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Every box answers with its default button at once.
class MessageSink final : public MessageBoxPresenter {
public:
    int Show(const MessageBoxRequest& request) override { return MessageBoxDefaultAnswer(request.style); }
};

struct Environment {
    Environment()
    {
        InstallEnglishTexts();
        SetMessageBoxPresenter(&sink);
        host = std::make_unique<FakeKeyLogHost>();
        keyLogTemplate = std::make_unique<CKeylogMultiDocTmpl>(DocStringId::KeyLogTemplate);
        document = dynamic_cast<CTestKeyLogDoc*>(keyLogTemplate->OpenDocumentFile({}, true));
        if (!document)
            std::abort();
    }
    // Never destroyed: the process ends with the windows still open, as a fuzz run does.
    static QApplication& App()
    {
        static int argc = 1;
        static char name[] = "fuzz_keylog_load";
        static char* argv[] = {name, nullptr};
        static QApplication* app = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return new QApplication(argc, argv);
        }();
        return *app;
    }

    QApplication& app = App();
    MessageSink sink;
    std::unique_ptr<FakeKeyLogHost> host;
    std::unique_ptr<CKeylogMultiDocTmpl> keyLogTemplate;
    CTestKeyLogDoc* document = nullptr;
};

Environment& Env()
{
    static Environment* environment = new Environment;
    return *environment;
}

bool Load(CTestKeyLogDoc* document, QByteArrayView bytes)
{
    CSubFile file;
    file.Write(bytes.data(), uint32_t(bytes.size()));
    Archive ar(&file, Archive::load, document);
    try {
        document->Serialize(ar);
        return true;
    } catch (const FileException&) {
    } catch (const UserAbort&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Env();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTestKeyLogDoc* document = Env().document;
    if (!Load(document, QByteArrayView(data, qsizetype(size))))
        return 0;
    const int count = document->GetRecordCount();
    const int current = document->m_nCurRecord;
    if (count < 1 || current < 0 || current >= count || size_t(count) * 260 + 340 > size)
        std::abort();
    std::vector<QByteArray> names;
    for (const auto& record : document->m_arRecords)
        names.push_back(record->NameBytes());

    CSubFile saved;
    Archive store(&saved, Archive::store, document);
    document->Serialize(store);
    if (!Load(document, saved.Data()))
        std::abort();
    if (document->GetRecordCount() != count || document->m_nCurRecord != current)
        std::abort();
    for (int i = 0; i < count; ++i) {
        if (document->m_arRecords[size_t(i)]->NameBytes() != names[size_t(i)])
            std::abort();
    }
    return 0;
}
