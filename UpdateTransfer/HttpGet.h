#pragma once

// The update check's HTTPS GET, in a library of its own (libTavrinHttp.so, in the program
// folder) that the program loads only when a request really starts: Qt Network and what
// it loads (Kerberos, the proxy resolver, TLS) stay out of every start-up. The program
// sees this interface and the one exported function, nothing else of the library.
//
// The transfer runs on the user-interface thread (Qt Network moves the bytes on a thread
// of its own): the server's certificate is verified, TLS 1.2 or later, a redirect may not
// lead to a less safe address, no certificate error is ever ignored. The sink is told
// each stage reached and, once, the end.
#include <QByteArray>
#include <QString>

namespace HttpGet {

// Raised whenever the interface below changes. The library reports the one it was built
// with from kVersionFunction (ProgramModule.h), and the program refuses another before it
// calls anything else of it.
constexpr int kInterfaceVersion = 1;
constexpr char kLibraryName[] = "libTavrinHttp.so";
constexpr char kVersionFunction[] = "TavrinHttpInterfaceVersion";
constexpr char kCreateFunction[] = "TavrinCreateHttpGet";

enum class Stage { Sending, Encrypted, HeadersAvailable, SecureFailure };

struct Request {
    QString url;
    QString userAgent;
    int connectTimeoutMs = 0;  // name resolution, connecting and the TLS handshake
    int transferTimeoutMs = 0; // a transfer that stops moving
    int answerBytes = 0;       // the answer's first bytes kept; the rest is never read
    QString extraCaFile;       // certificates (PEM) trusted beside the system's, or none
};

struct Result {
    bool answered = false; // an HTTP status came with an answer to read, whatever the status
    int statusCode = 0;
    QByteArray answer;
    QString failure; // why no answer came
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void OnStage(Stage stage) = 0;
    // Once per started request. The transfer is not to be destroyed from inside it.
    virtual void OnDone(const Result& result) = 0;
};

class Transfer {
public:
    virtual ~Transfer() = default;
    // Starts the request; false (with the reason, and no OnDone) without TLS support.
    virtual bool Start(const Request& request, QString* failure) = 0;
};

// The exported function: a transfer telling sink, or null for another interface version.
using CreateFunction = Transfer* (*)(int interfaceVersion, Sink* sink);

} // namespace HttpGet
