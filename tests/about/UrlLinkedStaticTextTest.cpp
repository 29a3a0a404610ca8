// The link control: what it opens, where, and the cursor it shows.
#include "about/UrlLinkedStaticText.h"
#include "FakeMessageBoxes.h"
#include "FakeShellOpener.h"
#include "PumpUntil.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// In the COLORREF layout 0x00BBGGRR this is full blue, with red and green at zero.
constexpr COLORREF kBlue = 0xFF0000;
const QString kAddress = QStringLiteral("https://qelvo.example/education/");

void Move(QWidget* widget, QPoint point)
{
    // The helpers send each event straight to the widget, giving both its local and its global
    // position.
    QMouseEvent event(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint point)
{
    QMouseEvent event(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent.resize(400, 100);
        // The link is made with empty address and text and then given both; the parent owns it and
        // deletes it with itself.
        m_link = new CUrlLinkedStaticText(kBlue, {}, {}, &m_parent);
        m_link->SetAddress(kAddress);
        m_link->SetDisplayText(QStringLiteral("qelvo.example"));
        // The control is wider than its text: clicks beside the text land in it.
        m_link->setGeometry(0, 0, 300, 40);
    }

    QWidget m_parent;
    CUrlLinkedStaticText* m_link = nullptr;
    FakeShellOpener m_opener;
};

TEST_F(LinkTest, OpensTheAddressOnlyForAClickOnThePaintedText)
{
    // Not painted yet: no font, so nothing is measured and nothing opens.
    Click(m_link, {2, 2});
    EXPECT_FALSE(m_link->IsTextMeasured());
    EXPECT_TRUE(m_opener.Urls().empty());

    m_link->grab();
    // Painting made the font: underlined, and in the parent's family.
    ASSERT_TRUE(m_link->IsFontMade());
    EXPECT_TRUE(m_link->LinkFont().underline());
    EXPECT_EQ(m_link->LinkFont().family(), m_parent.font().family());

    // The painted text's width in the link's font; a click at width - 1 falls on its last column,
    // and one at width + 5 falls beside it.
    const int width = QFontMetrics(m_link->LinkFont()).horizontalAdvance(m_link->DisplayText());
    Click(m_link, {width + 5, 2}); // beside the text, inside the control
    // Row 38 is inside the 40-pixel control but below the text.
    Click(m_link, {2, 38});        // below the text
    EXPECT_TRUE(m_opener.Urls().empty());
    Click(m_link, {width - 1, 2});
    ASSERT_EQ(m_opener.Urls().size(), 1u);
    EXPECT_EQ(m_opener.Urls()[0], QUrl(kAddress));
}

TEST_F(LinkTest, AnAddressTheDesktopCannotOpenGetsTheViewerMessage)
{
    FakeMessageBoxes boxes;
    m_link->grab();
    // By default the opener succeeds, so no message is shown.
    Click(m_link, {1, 1});
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.Requests().empty());

    // With the opener reporting failure, the message comes only after the desktop answers, so the
    // events are pumped until it appears.
    m_opener.SetAnswer(false);
    Click(m_link, {1, 1});
    EXPECT_TRUE(boxes.Requests().empty()) << "shown before the desktop answered";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.Requests().empty(); }));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    // The message has code 42 and takes the address as its first insert.
    EXPECT_EQ(boxes.Last().code, 42);
    EXPECT_EQ(boxes.Last().insert1, kAddress);
}

TEST_F(LinkTest, DrawsInBlueOnATransparentBackground)
{
    const QImage image = m_link->grab().toImage();
    // Counts strongly blue pixels and rejects strongly red ones, which would show the 0x00BBGGRR
    // value read as red-green-blue.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.blue() > 200 && color.red() < 60 && color.green() < 60)
                ++blue;
            EXPECT_FALSE(color.red() > 200 && color.blue() < 60 && color.green() < 60) << x << "," << y;
        }
    }
    EXPECT_GT(blue, 0);
    // autoFillBackground is off, so what lies behind the control shows through.
    EXPECT_FALSE(m_link->autoFillBackground());
}

TEST_F(LinkTest, ShowsTheHandFromTheSecondMoveOverTheText)
{
    m_link->grab();
    m_link->setCursor(Qt::ArrowCursor);
    // The first move only turns mouse tracking on and leaves the cursor alone; the hand appears
    // from the next move over the text.
    Move(m_link, {2, 2});
    EXPECT_TRUE(m_link->IsMouseTracked());
    EXPECT_EQ(m_link->cursor().shape(), Qt::ArrowCursor) << "the first move only tracks";
    Move(m_link, {3, 3});
    EXPECT_EQ(m_link->cursor().shape(), Qt::PointingHandCursor);
    // At x = 290 the pointer is beside the text, so the arrow comes back.
    Move(m_link, {290, 3});
    EXPECT_EQ(m_link->cursor().shape(), Qt::ArrowCursor);
    Move(m_link, {3, 3});
    EXPECT_EQ(m_link->cursor().shape(), Qt::PointingHandCursor);

    // Leaving stops tracking and restores the arrow, so the next move only tracks again.
    Leave(m_link);
    EXPECT_FALSE(m_link->IsMouseTracked());
    EXPECT_EQ(m_link->cursor().shape(), Qt::ArrowCursor);
    Move(m_link, {3, 3});
    EXPECT_EQ(m_link->cursor().shape(), Qt::ArrowCursor) << "tracking starts again";
}

TEST_F(LinkTest, ANewTextIsMeasuredAgain)
{
    m_link->grab();
    Click(m_link, {1, 1});
    ASSERT_EQ(m_opener.Urls().size(), 1u);
    const int oldWidth = m_link->TextSize().width();

    m_link->SetDisplayText(QStringLiteral("qelvo.example/education/and/more"));
    // A new text drops the old measurement, and the label's own text follows the display text.
    EXPECT_FALSE(m_link->IsTextMeasured());
    EXPECT_EQ(m_link->text(), m_link->DisplayText());
    // oldWidth + 10 lies beyond the old text but on the new, longer one, which is measured again
    // at the click, so a second address opens.
    Click(m_link, {oldWidth + 10, 2});
    EXPECT_EQ(m_opener.Urls().size(), 2u);
    EXPECT_GT(m_link->TextSize().width(), oldWidth + 10);
}

TEST(LinkWithoutParent, DrawsPlainAndOpensNothing)
{
    FakeShellOpener opener;
    // Without a parent the link makes no font, so it measures nothing, opens nothing and never
    // shows the hand.
    CUrlLinkedStaticText link(kBlue, kAddress, QStringLiteral("qelvo.example"));
    link.resize(200, 30);
    link.grab();
    EXPECT_FALSE(link.IsFontMade());
    Click(&link, {1, 1});
    Move(&link, {1, 1});
    Move(&link, {2, 2});
    EXPECT_TRUE(opener.Urls().empty());
    EXPECT_NE(link.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
