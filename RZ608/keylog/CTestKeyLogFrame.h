#pragma once

// The key-log document's MDI child window, with the device's document icon.
#include "documents/DocFrame.h"

class CTestKeyLogFrame : public DocFrame {
    Q_OBJECT
public:
    explicit CTestKeyLogFrame(QWidget* parent = nullptr);
    ~CTestKeyLogFrame() override;
};
