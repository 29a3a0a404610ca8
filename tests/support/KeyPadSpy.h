#pragma once

// A child of the key-pad bar's content, as a key button is: it sees what the buttons see,
// the highlights of played keys and the key-log states the key pad is told.
#include "WinTypes.h"

#include <QWidget>
#include <functional>
#include <vector>

class KeyPadSpy : public QWidget {
public:
    explicit KeyPadSpy(QWidget* parent);

    std::vector<LPARAM> highlights;
    std::vector<WPARAM> highlightWParams;
    std::vector<WPARAM> states;
    std::function<void(LPARAM)> onHighlight;

protected:
    void customEvent(QEvent* event) override;
};
