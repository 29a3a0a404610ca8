/*
 * Splits the arguments after the program's name into file names, kept in order, and switches, read
 * left to right into one CommandLine; the helpers turn bad numeric text into 0.
 */
#include "app/CommandLine.h"

namespace {

bool IsSwitch(const QString& argument)
{
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    // With "/" the rest must be free of "/": "/nA/B" is a file, while "-nA/B" is a switch with
    // name text "A/B".
    return argument.startsWith(QLatin1Char('/')) && argument.indexOf(QLatin1Char('/'), 1) < 0;
}

// The process id as the leading decimal digits read it; 0 when there are none or the
// value does not fit 32 bits.
uint32_t ParseProcessId(const QString& text)
{
    uint64_t value = 0;
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // value is 64-bit, so one more digit after any accepted value cannot wrap: "4294967296"
        // gives 0, "4294967295" is kept.
        value = value * 10 + uint64_t(c.unicode() - '0');
        if (value > 0xFFFFFFFFu)
            return 0;
        ++digits;
    }
    // Trailing text is ignored: "123abc" gives 123, "abc" gives 0.
    return digits ? uint32_t(value) : 0;
}

constexpr QLatin1String kHiddenRun("hiddenrun=");

// The hidden runs' number: up to three decimal digits and nothing else, 0 otherwise.
int ParseHiddenRuns(QStringView text)
{
    if (text.isEmpty() || text.size() > 3)
        return 0;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString HiddenRunSwitch(int hiddenRuns)
{
    // HiddenRunSwitch(3) gives "-hiddenrun=3"; a negative count would read back as 0.
    return QStringLiteral("-") + kHiddenRun + QString::number(hiddenRuns);
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty())
            continue;
        if (!IsSwitch(argument)) {
            line.files.append(argument);
            continue;
        }
        const QString name = argument.mid(1);
        if (name.compare(QLatin1String("waitterminate"), Qt::CaseInsensitive) == 0) {
            // As the last argument waitterminate consumes nothing; an id that reads as 0 keeps any
            // earlier one.
            if (i + 1 < arguments.size()) {
                ++i;
                if (const uint32_t id = ParseProcessId(arguments[i]))
                    line.restartProcessId = id;
            }
        } else if (name.startsWith(kHiddenRun)) {
            line.hiddenRunsBefore = ParseHiddenRuns(QStringView(name).sliced(kHiddenRun.size()));
        } else if (name.startsWith(QLatin1Char('n'))) {
            const QString text = name.mid(1);
            // The limit counts UTF-8 bytes, not characters; a rejected text keeps any earlier
            // name.
            if (text.toUtf8().size() < kMaxAppNameBytes)
                line.appName = text;
        }
    }
    return line;
}
