/*
 * Places the model dialog's controls from top to bottom: the label, the radio buttons stacked
 * below it, the text, then the buttons, with the dialog widened for long model names. Button
 * widths depend on the mode, since mode 0 must fit string 152 on OK and show Cancel beside it.
 */
#include "models/CalcModelDlgLayout.h"

#include <algorithm>

namespace {
constexpr int kMargin = 20;
constexpr int kLabelTop = 10;
constexpr int kRadioGap = 8;
constexpr int kButtonPadding = 20;
constexpr int kDialogWidthReserve = 10;
} // namespace

CalcModelDlgLayout LayoutCalcModelDlg(const CalcModelDlgMetrics& m)
{
    CalcModelDlgLayout layout;
    const bool asking = m.mode == 1 || m.mode == 2;
    const int th = m.textHeight;
    int dialogWidth = m.dialog.width();
    // The widest the wrapped launch text may be: the measured text width, or the template width
    // less both margins.
    int widthLimit = std::max(m.text.width(), dialogWidth - 2 * kMargin);

    // The text under the models: in modes 1 and 2 it is string 151, wrapped to the width
    // limit; in mode 0 it keeps its template size, and OK becomes "Save and Exit".
    QSize text = m.text;
    int okWidth = m.ok.width();
    const int saveExitWidth = m.saveExitTextWidth + kButtonPadding;
    if (asking) {
        if (m.launchTextWidth > widthLimit && widthLimit > 0)
            text = QSize(widthLimit, th * (m.launchTextWidth / widthLimit + 1));
        else
            text = QSize(m.launchTextWidth, th);
    } else {
        okWidth = std::max(okWidth, saveExitWidth);
    }

    int buttonWidth;
    if (asking)
        buttonWidth = std::max(okWidth, m.cancel.width());
    else if (m.cancel.width() > saveExitWidth)
        buttonWidth = m.cancel.width();
    else
        buttonWidth = std::max(okWidth, saveExitWidth);

    // With no models the text is placed as if the last radio button sat at the label's height.
    int lastRadioTop = m.label.height();
    for (size_t i = 0; i < m.nameWidths.size(); ++i) {
        // With a line of 16 and a label of 16 the first button's top is 40 and the second's 64; 2
        // * th leaves room for the indicator.
        const QRect radio(kMargin, int(i + 1) * (th + kRadioGap) + m.label.height(), m.nameWidths[i] + 2 * th,
                          th);
        layout.radios.push_back(radio);
        lastRadioTop = radio.top();
        dialogWidth = std::max(dialogWidth, radio.width() + kDialogWidthReserve);
    }

    layout.label = QRect(QPoint(kMargin, kLabelTop), m.label);
    layout.text = QRect(QPoint(kMargin, lastRadioTop + 2 * th), text);
    // The 1.2-line gap is truncated to whole pixels.
    const int buttonsTop = layout.text.top() + int(text.height() + 1.2 * th);
    const int centre = dialogWidth / 2;
    if (asking) {
        // OK is centred alone; Cancel still gets a rectangle but is hidden.
        layout.ok = QRect((dialogWidth - buttonWidth) / 2, buttonsTop, buttonWidth, m.ok.height());
        layout.cancel = QRect(QPoint(centre + kMargin, buttonsTop), QSize(buttonWidth, m.cancel.height()));
        layout.cancelVisible = false;
    } else {
        // Both buttons share one width and stand 2 * kMargin apart, symmetric about the centre.
        layout.ok = QRect(centre - kMargin - buttonWidth, buttonsTop, buttonWidth, m.ok.height());
        layout.cancel = QRect(centre + kMargin, buttonsTop, buttonWidth, m.cancel.height());
    }
    // Height reaches past the buttons' top by twice OK's height plus one line.
    layout.dialog = QSize(dialogWidth, buttonsTop + 2 * m.ok.height() + th);
    return layout;
}
