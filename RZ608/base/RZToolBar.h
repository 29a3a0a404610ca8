#pragma once

// The tool-bar base of the main window's tool bars (standard, key-log play) and of the
// key-log edit and picture bars. The style draws the gripper and the borders.
#include <QToolBar>
#include <cstdint>

class CommandRouter;

class CRZToolBar : public QToolBar {
    Q_OBJECT
public:
    CRZToolBar(uint32_t controlId, const QString& title, QWidget* parent = nullptr);
    ~CRZToolBar() override;

    uint32_t GetControlId() const { return m_controlId; }
    // A button for the router's action of the command, with the image drawn for it and
    // the tip of its string.
    void AddCommandButton(CommandRouter& router, uint32_t commandId);

protected:
    // For bars that take their id when they are created rather than constructed.
    void SetBarId(uint32_t controlId);

private:
    uint32_t m_controlId;
};
