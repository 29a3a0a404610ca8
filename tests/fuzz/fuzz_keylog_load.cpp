// Any bytes as a key-log file, read by the key-log document into its view: nothing
// crashes, nothing is allocated from a size the file declares, a broken file ends in
// an exception the document reports; a file that loads saves and loads again with the
// same names, count and current record.
#include "KeyLogFuzz.h"
#include "documents/Archive.h"
#include "documents/FileException.h"
#include "keylog/CSubFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

char kName[] = "fuzz_keylog_load";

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
    KeyLogFuzz::Env(kName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTestKeyLogDoc* document = KeyLogFuzz::Env(kName).document;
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
