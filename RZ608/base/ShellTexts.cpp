/*
 * Splits a command's string at its first line feed: CommandTip keeps what follows it,
 * CommandPrompt what precedes it, else the whole string.
 */
#include "base/ShellTexts.h"

QString CommandTip(uint32_t commandId)
{
    const QString text = ResourceModule::LoadString(commandId);
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    return feed < 0 ? text : text.mid(feed + 1);
}

QString CommandPrompt(uint32_t commandId)
{
    const QString text = ResourceModule::LoadString(commandId);
    return text.left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
}
