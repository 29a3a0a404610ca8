#pragma once

#include "messages/EnglishTexts.h"
#include "FakeMessageBoxes.h"
#include "ResourceModule.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

// English built in, no language module, and a fake in place of the real boxes.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEnglishTexts();
        ResourceModule::UnloadLanguageModule();
    }
    void TearDown() override { ResourceModule::UnloadLanguageModule(); }

    FakeMessageBoxes boxes;
};

// The "%x" tokens of a text, sorted: a translation may move them, but must keep them.
inline QStringList PercentTokens(const QString& text)
{
    QStringList tokens;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'%') {
            tokens << text.mid(i, 2);
            ++i;
        }
    }
    std::sort(tokens.begin(), tokens.end());
    return tokens;
}
