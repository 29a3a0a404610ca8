#pragma once

// Where the model dialog puts its controls, as a pure function of the dialog's template
// sizes and the font's measures, so that it can be checked without a window.
#include <QRect>
#include <QSize>
#include <vector>

struct CalcModelDlgMetrics {
    int mode = 0; // 0 change from the menu, 1 first run, 2 upgrade
    QSize dialog; // the template's client size
    QSize label;  // label 20009 "Select a calculator model."
    QSize text;   // text 20010
    QSize ok;
    QSize cancel;
    int textHeight = 0;          // one line of the dialog font
    int launchTextWidth = 0;     // string 151, shown in 20010 in modes 1 and 2
    int saveExitTextWidth = 0;   // string 152, the OK text in mode 0
    std::vector<int> nameWidths; // each model name, in list order
};

struct CalcModelDlgLayout {
    QRect label;
    QRect text;
    std::vector<QRect> radios;
    QRect ok;
    QRect cancel;
    bool cancelVisible = true;
    QSize dialog; // the client size the dialog takes
};

CalcModelDlgLayout LayoutCalcModelDlg(const CalcModelDlgMetrics& metrics);
