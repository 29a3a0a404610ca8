#include "CTestKeyLogFrame.h"

#include "KeyLogHost.h"
#include "RZDevice.h"

CTestKeyLogFrame::CTestKeyLogFrame(QWidget* parent) : DocFrame(parent)
{
    KeyLogHost* host = KeyLogHostOf();
    if (CRZDevice* device = host ? host->GetDevice() : nullptr) {
        const QIcon icon = device->GetDocIcon();
        if (!icon.isNull())
            setWindowIcon(icon);
    }
}

CTestKeyLogFrame::~CTestKeyLogFrame() = default;
