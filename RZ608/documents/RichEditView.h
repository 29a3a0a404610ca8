#pragma once

// A view that is a rich-edit control: a QTextEdit with the RichEdit adapter on it.
#include "RichEdit.h"
#include "View.h"

#include <QTextEdit>

class RichEditView : public QTextEdit, public View {
    Q_OBJECT
public:
    explicit RichEditView(QWidget* parent = nullptr);
    ~RichEditView() override;

    QWidget* Widget() override { return this; }
    RichEdit& GetRichEditCtrl() { return m_richEdit; }
    const RichEdit& GetRichEditCtrl() const { return m_richEdit; }

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, View* activated, View* deactivated) override;

private:
    RichEdit m_richEdit;
};
