#pragma once

// A local HTTPS server for the update check's tests and benchmark: 127.0.0.1 on a free
// port, on a thread of its own, speaking just enough HTTP/1.1 to answer one GET per
// connection with a scripted answer, and recording every request. Its certificates come
// from make_test_certs.sh (built into RZ_TEST_CERT_DIR); the client side trusts the test
// CA through TestCaScope.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>
#include <memory>
#include <vector>

class LocalHttpsServer {
public:
    // Which certificate the server shows, or no TLS at all.
    enum class Identity {
        Valid,     // 127.0.0.1, from the test CA
        OtherCa,   // 127.0.0.1, from a CA nobody trusts
        WrongName, // example.invalid, from the test CA
        Expired,   // 127.0.0.1, from the test CA, expired
        PlainTcp,  // plain HTTP, no TLS
    };

    struct Answer {
        enum class Kind {
            Respond,        // status, body, after the delay
            Redirect,       // 302 to location
            CloseEarly,     // the connection closes once the request is read
            NeverRespond,   // the request is read, nothing comes back
            NeverHandshake, // the connection is taken, nothing is read or sent
        };
        Kind kind = Kind::Respond;
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        QByteArray location;
    };

    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LocalHttpsServer(Identity identity = Identity::Valid);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    // Listens; false when the certificates cannot be read or no port is free.
    bool Start();
    quint16 Port() const;
    // "127.0.0.1:<port>", as the installation value names a host.
    QString HostText() const;

    void SetAnswer(const Answer& answer);
    std::vector<Request> Requests() const;
    int ConnectionCount() const;

    static QString CertificateFolder();
    static QList<QSslCertificate> TestCa();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

// Adds the test CA to the default TLS configuration for the scope, and takes away the
// proxy variables, so that the client verifies the local server as it would a real one
// and reaches it directly.
class TestCaScope {
public:
    TestCaScope();
    ~TestCaScope();
    TestCaScope(const TestCaScope&) = delete;
    TestCaScope& operator=(const TestCaScope&) = delete;

private:
    QList<QSslCertificate> m_previous;
    QMap<QByteArray, QByteArray> m_proxyVariables;
};
