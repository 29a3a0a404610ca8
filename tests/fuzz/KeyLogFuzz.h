#pragma once

// What the key-log fuzz targets share: an offscreen application, boxes answered at once, and
// one new key-log document with its view in the stand-in main window. Made at the first call
// and never destroyed: the process ends with the windows still open, as a fuzz run does.
#include "FakeKeyLogHost.h"
#include "AnsweringBoxes.h"
#include "documents/DocumentTexts.h"
#include "keylog/CKeylogMultiDocTmpl.h"
#include "keylog/CTestKeyLogDoc.h"
#include "keylog/CTestKeyLogView.h"
#include "messages/EnglishTexts.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace KeyLogFuzz {

struct Environment {
    explicit Environment(char* name) : app(App(name))
    {
        InstallEnglishTexts();
        host = std::make_unique<FakeKeyLogHost>();
        keyLogTemplate = std::make_unique<CKeylogMultiDocTmpl>(DocStringId::KeyLogTemplate);
        document = dynamic_cast<CTestKeyLogDoc*>(keyLogTemplate->OpenDocumentFile({}, true));
        if (!document || !document->GetKeyLogView())
            std::abort();
        view = document->GetKeyLogView();
    }

    static QApplication& App(char* name)
    {
        static int argc = 1;
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return *new QApplication(argc, argv);
    }

    QApplication& app;
    AnsweringBoxes boxes{AnsweringBoxes::Log::Count};
    std::unique_ptr<FakeKeyLogHost> host;
    std::unique_ptr<CKeylogMultiDocTmpl> keyLogTemplate;
    CTestKeyLogDoc* document = nullptr;
    CTestKeyLogView* view = nullptr;
};

// `name` is the program's name for Qt; it must outlive the process's application.
inline Environment& Env(char* name)
{
    static Environment* environment = new Environment(name);
    return *environment;
}

} // namespace KeyLogFuzz
