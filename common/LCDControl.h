#pragma once

// The screen control of the screen bar (control id 1404): the window into which the
// engine paints the calculator screen. It registers in the handle table for its whole
// life, since the engine addresses windows by handle id; the program's screen window
// takes it over (event filter, geometry) once the engine runs. It paints nothing of its
// own, so the bar's skin shows until then.
#include <QWidget>
#include <cstdint>

class CLCDControl : public QWidget {
    Q_OBJECT
public:
    explicit CLCDControl(QWidget* parent = nullptr);
    ~CLCDControl() override;

    uint32_t HandleId() const { return m_handleId; }

private:
    uint32_t m_handleId;
};
