// Any bytes split into arguments at zero bytes, as a command line: the n text keeps to
// its limit, the argument after waitterminate is never a file, switches are never files,
// and a restart needs its switch.
#include "app/CommandLine.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& part : bytes.split('\0'))
        arguments.append(QString::fromUtf8(part));
    const CommandLine line = ParseCommandLine(arguments);

    if (line.appName.toUtf8().size() >= kMaxAppNameBytes)
        std::abort();
    // Which arguments may be files: not switches, not empty, not a process id.
    QList<bool> mayBeFile(arguments.size(), true);
    bool sawWaitTerminate = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool isSwitch =
            argument.startsWith('-') || (argument.startsWith('/') && argument.indexOf('/', 1) < 0);
        if (argument.isEmpty() || isSwitch)
            mayBeFile[i] = false;
        if (isSwitch && argument.mid(1).compare(QLatin1String("waitterminate"), Qt::CaseInsensitive) == 0) {
            sawWaitTerminate = true;
            if (i + 1 < arguments.size()) {
                mayBeFile[i + 1] = false;
                ++i;
            }
        }
    }
    // The files are the arguments that may be files, in order.
    qsizetype next = 0;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!mayBeFile[i])
            continue;
        if (next >= line.files.size() || line.files[next] != arguments[i])
            std::abort();
        ++next;
    }
    if (next != line.files.size())
        std::abort();
    if (line.IsRestarted() && !sawWaitTerminate)
        std::abort();
    return 0;
}
