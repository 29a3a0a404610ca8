/*
 * Shows the failure text as an OK box with the exclamation icon; place 617 gives "Parvel(617)".
 */
#include "MessageBoxes.h"
#include "ParvelInternal.h"

namespace Parvel {

void ShowFailure(int place)
{
    MessageBoxRequest request;
    request.text = QString::asprintf("%s(%d)", "Parvel", place);
    request.style = MB_OK | MB_ICONEXCLAMATION;
    request.code = -1;
    ShowMessageBox(request);
}

} // namespace Parvel
