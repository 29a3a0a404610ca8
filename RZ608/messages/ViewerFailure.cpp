/*
 * Makes the callback for a desktop open request that shows the given message, naming the target,
 * only when opening failed.
 */
#include "messages/ViewerFailure.h"

#include "messages/CpxMessageBox.h"

OpenDone ReportViewerFailure(int code, const QString& name)
{
    return [code, name](bool opened) {
        if (!opened)
            CpxMessageBox::ShowMessage(code, name.toUtf8().constData());
    };
}
