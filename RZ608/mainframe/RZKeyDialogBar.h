#pragma once

// The key-pad bar: the device builds its window and key buttons; the program reports its
// size changes to the main window and offers the size menu. After its first size change
// it takes only the sizes of its bitmaps.
#include "RZDialogBar.h"

#include <QPointer>

class CommandRouter;

class CRZKeyDialogBar : public CRZDialogBar {
    Q_OBJECT
public:
    explicit CRZKeyDialogBar(QWidget* parent = nullptr);
    ~CRZKeyDialogBar() override;

    void SetCommandRouter(CommandRouter* router) { m_router = router; }

protected:
    void OnSize() override;
    bool OnContentEvent(QEvent* event) override;

private:
    QPointer<CommandRouter> m_router;
};
